#include "creo_plugin/ExportFinishedDialog.h"

#include "creo_plugin/DialogSupport.h"

namespace {

const char* const kDialog = "ExportFinished";

}  // namespace

void showExportFinishedDialog() {
    ProUIDialogCreate(kDialog, nullptr);
    ProLine line;

    ProUIGridopts grid = gridAt(0, 0);
    ProUIDialogLabelAdd(kDialog, "ExportFinishedLabel", &grid);
    messageText("velloraPluginExportFinishedLabel", line);
    ProUILabelTextSet(kDialog, "ExportFinishedLabel", line);

    grid = gridAt(1, 0);
    ProUIDialogPushbuttonAdd(kDialog, "ExportOk", &grid);
    messageText("velloraPluginOK", line);
    ProUIPushbuttonTextSet(kDialog, "ExportOk", line);
    ProUIPushbuttonActivateActionSet(kDialog, "ExportOk", onExportFinishedOk, nullptr);

    ProUIDialogActivate(kDialog, nullptr);
    ProUIDialogDestroy(kDialog);
}

void onExportFinishedOk(char*, char*, ProAppData) { ProUIDialogExit(kDialog, PRO_TK_NO_ERROR); }
