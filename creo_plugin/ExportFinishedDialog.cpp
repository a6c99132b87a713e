#include "creo_plugin/ExportFinishedDialog.h"

#include "creo_plugin/DialogSupport.h"

namespace {

const char* const kDialog = "ExportFinished";

}  // namespace

void showExportFinishedDialog(bool written) {
    ProUIDialogCreate(kDialog, nullptr);

    ProUIGridopts grid = gridAt(0, 0);
    ProUIDialogLabelAdd(kDialog, "ExportFinishedLabel", &grid);
    setMessageText(kDialog, "ExportFinishedLabel", ProUILabelTextSet,
                   written ? "velloraPluginExportFinishedLabel" : "velloraPluginExportNotWrittenLabel");

    grid = gridAt(1, 0);
    ProUIDialogPushbuttonAdd(kDialog, "ExportOk", &grid);
    setMessageText(kDialog, "ExportOk", ProUIPushbuttonTextSet, "velloraPluginOK");
    ProUIPushbuttonActivateActionSet(kDialog, "ExportOk", onExportFinishedOk, nullptr);

    ProUIDialogActivate(kDialog, nullptr);
    ProUIDialogDestroy(kDialog);
}

void onExportFinishedOk(char*, char*, ProAppData) { ProUIDialogExit(kDialog, PRO_TK_NO_ERROR); }
