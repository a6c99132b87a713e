/*
 * Shows a modal dialog that reports how an export ended: a line chosen by the ending's kind, two
 * extra lines naming the kept files when the scene was kept beside an earlier one, and an OK
 * button that closes it.
 */
#include "creo_plugin/ExportFinishedDialog.h"

#include "creo_plugin/DialogSupport.h"

#include <string>

namespace {

const char* const kDialog = "ExportFinished";

// Any kind without its own case, including ones added later, reads as not written.
const char* lineKey(nox::FileEnding::Kind kind) {
    switch (kind) {
    case nox::FileEnding::Written:
        return "velloraPluginExportFinishedLabel";
    case nox::FileEnding::Incomplete:
        return "velloraPluginExportIncompleteLabel";
    case nox::FileEnding::KeptBeside:
        return "velloraPluginExportKeptBesideLabel";
    default:
        return "velloraPluginExportNotWrittenLabel";
    }
}

// The name of a file in the folder the user chose.
std::wstring fileNameOf(const std::wstring& path) {
    // Either slash counts: "C:\\scenes\\car.vlb" gives "car.vlb", and a path without one is
    // returned whole.
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A label of the key's text followed by a file's name.
void addNamingLabel(int row, const char* component, const char* key, const std::wstring& path) {
    ProUIGridopts grid = gridAt(row, 0);
    ProUIDialogLabelAdd(kDialog, component, &grid);
    ProLine line;
    messageText(key, line);
    ProUILabelTextSet(kDialog, component, (std::wstring(line) + L" " + fileNameOf(path)).c_str());
}

}  // namespace

void showExportFinishedDialog(const nox::FileEnding& ending) {
    ProUIDialogCreate(kDialog, nullptr);

    ProUIGridopts grid = gridAt(0, 0);
    ProUIDialogLabelAdd(kDialog, "ExportFinishedLabel", &grid);
    setMessageText(kDialog, "ExportFinishedLabel", ProUILabelTextSet, lineKey(ending.kind));
    int row = 1;
    // The two extra labels take rows 1 and 2, moving OK from row 1 to row 3.
    if (ending.kind == nox::FileEnding::KeptBeside) {
        addNamingLabel(row++, "ExportKeptSceneLabel", "velloraPluginExportKeptSceneLabel", ending.keptScene);
        addNamingLabel(row++, "ExportKeptEarlierLabel", "velloraPluginExportKeptEarlierLabel", ending.keptEarlier);
    }

    grid = gridAt(row, 0);
    ProUIDialogPushbuttonAdd(kDialog, "ExportOk", &grid);
    setMessageText(kDialog, "ExportOk", ProUIPushbuttonTextSet, "velloraPluginOK");
    ProUIPushbuttonActivateActionSet(kDialog, "ExportOk", onExportFinishedOk, nullptr);

    // Activation returns once OK calls ProUIDialogExit; the dialog is then destroyed so the name
    // can be created again next time.
    ProUIDialogActivate(kDialog, nullptr);
    ProUIDialogDestroy(kDialog);
}

void onExportFinishedOk(char*, char*, ProAppData) { ProUIDialogExit(kDialog, PRO_TK_NO_ERROR); }
