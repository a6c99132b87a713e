/*
 * Builds and runs the modal dialog that asks for the Mechanism frame file before an animated
 * export. showAnimationDialog builds the widgets, clears exportChosen, and blocks in
 * ProUIDialogActivate while the Browse, Export and Cancel actions run; it then destroys the
 * dialog. Export reads the chosen file into state.animationFrames, saves the settings and exits
 * with status 0. Only that status together with exportChosen counts as an export.
 */
#include "creo_plugin/AnimationDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "creo_plugin/DialogSupport.h"
#include "creo_plugin/FraFile.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/PresetPath.h"
#include "creo_plugin/SettingsFile.h"
#include "platform/windows/win_services.h"

namespace {

const char* const kDialog = "Vellora_Animation";
const char* const kLabel = "Vellora_Animation_Label";
const char* const kPathLayout = "Vellora_Animation_Layout";
const char* const kPanel = "Vellora_Animation_Inputpanel";
const char* const kBrowse = "Vellora_Animation_Browse";
const char* const kSeparator = "Vellora_OK_Separator";
const char* const kButtonLayout = "Vellora_Animation_OK_Layout";
const char* const kExport = "Vellora_Animation_Export";
const char* const kCancel = "Vellora_Animation_Cancel";

// The panel takes at most 260 characters; the stored path is copied through a larger buffer before
// it is put in the panel.
constexpr int kPanelMaxLength = 260;
constexpr std::size_t kPanelCopySize = 1024;

// Set by Export only. Creo may end the dialog with the preset status 0 when
// its window is closed, which must not count as Export.
bool exportChosen = false;

// Grid rows from the top are the label, the path layout holding panel and Browse, the separator,
// and the layout with Export and Cancel. Each action gets the state as its app data.
void buildDialog(PluginState& state) {
    ProUIDialogCreate(kDialog, nullptr);

    ProUIGridopts grid = gridAt(0, 0);
    ProUIDialogLabelAdd(kDialog, kLabel, &grid);
    setMessageText(kDialog, kLabel, ProUILabelTextSet, "velloraPluginAnimationLabel");
    ProUILabelUnattachLeft(kDialog, kLabel);
    ProUILabelUnattachRight(kDialog, kLabel);

    grid = gridAt(1, 0);
    ProUIDialogLayoutAdd(kDialog, kPathLayout, &grid);

    grid = gridAt(0, 0);
    ProUILayoutInputpanelAdd(kDialog, kPathLayout, kPanel, &grid);
    ProUIInputpanelInputtypeSet(kDialog, kPanel, 1);
    ProUIInputpanelMaxlenSet(kDialog, kPanel, kPanelMaxLength);

    grid = gridAt(0, 1);
    ProUILayoutPushbuttonAdd(kDialog, kPathLayout, kBrowse, &grid);
    setMessageText(kDialog, kBrowse, ProUIPushbuttonTextSet, "velloraPluginBrowse");
    ProUIPushbuttonActivateActionSet(kDialog, kBrowse, onBrowseFraFile, &state);

    grid = gridAt(2, 0);
    ProUIDialogSeparatorAdd(kDialog, kSeparator, &grid);

    grid = gridAt(3, 0);
    ProUIDialogLayoutAdd(kDialog, kButtonLayout, &grid);
    ProUILayoutUnattachLeft(kDialog, kButtonLayout);
    ProUILayoutUnattachRight(kDialog, kButtonLayout);

    grid = gridAt(0, 0);
    ProUILayoutPushbuttonAdd(kDialog, kButtonLayout, kExport, &grid);
    setMessageText(kDialog, kExport, ProUIPushbuttonTextSet, "velloraPluginOk");
    grid = gridAt(0, 1);
    ProUILayoutPushbuttonAdd(kDialog, kButtonLayout, kCancel, &grid);
    setMessageText(kDialog, kCancel, ProUIPushbuttonTextSet, "velloraPluginCancel");
    setMessageText(kDialog, kExport, ProUIPushbuttonHelptextSet, "velloraPluginAnimationExportHelp");
    setMessageText(kDialog, kCancel, ProUIPushbuttonHelptextSet, "velloraPluginCancel");
    ProUIPushbuttonActivateActionSet(kDialog, kExport, onAnimationExport, &state);
    ProUIPushbuttonActivateActionSet(kDialog, kCancel, onAnimationCancel, &state);

    ProUIDialogDisableResizing(kDialog);
    // A saved path prefills the panel, so Export can be pressed without browsing.
    if (!state.settings.fraPath.empty()) {
        wchar_t path[kPanelCopySize];
        copyBounded(state.settings.fraPath, path, kPanelCopySize);
        ProUIInputpanelValueSet(kDialog, kPanel, path);
    }
}

// Reads the chosen file; false when it does not open.
bool readFrameFile(PluginState& state, const wchar_t* path) {
    std::FILE* file = nullptr;
    // _wfopen_s takes the wide path, so names outside the ANSI code page open as well. The null
    // check covers a failure that still returns 0.
    if (_wfopen_s(&file, path, L"r") != 0 || file == nullptr) return false;
    parseFraFile(state, file);
    std::fclose(file);
    return true;
}

}  // namespace

bool showAnimationDialog(PluginState& state) {
    ProMdl model = nullptr;
    // The model is taken before the dialog runs and stored only on Export.
    if (ProMdlCurrentGet(&model) != PRO_TK_NO_ERROR) return false;
    buildDialog(state);
    int status = 0;
    // The flag lives across calls, so a previous run's Export is cleared before activating.
    exportChosen = false;
    ProUIDialogActivate(kDialog, &status);
    ProUIDialogDestroy(kDialog);
    const bool chosen = status == 0 && exportChosen;
    if (chosen) state.animationModel = model;
    return chosen;
}

void onBrowseFraFile(char*, char*, ProAppData) {
    PluginState* state = getPluginState();
    wchar_t folder[kPresetFolderSize];
    wchar_t name[kPresetNameSize];
    // The last saved path's folder and name seed the file browser.
    splitPresetPath(state->settings.fraPath, folder, name);
    ProPath chosen;
    chosen[0] = L'\0';
    // Only a choice changes the dialog; a failure chose no file either.
    if (ProFileOpen(L"Locate .fra animation", L"*.fra", nullptr, nullptr, folder, name, chosen) != PRO_TK_NO_ERROR) {
        return;
    }
    ProUIInputpanelValueSet(kDialog, kPanel, chosen);
    ProUIPushbuttonEnable(kDialog, kExport);
}

void onAnimationExport(char*, char*, ProAppData appData) {
    PluginState& state = *static_cast<PluginState*>(appData);
    wchar_t* path = nullptr;
    const bool pathRead = ProUIInputpanelWidestringGet(kDialog, kPanel, &path) == PRO_TK_NO_ERROR && path != nullptr;
    // A panel that cannot be read keeps the stored path unchanged.
    if (pathRead) state.setFraPath(path);
    // Frames of an earlier file are not the motion the user chose now.
    if (!pathRead || !readFrameFile(state, path)) state.animationFrames.clear();
    // The settings are written even when the file did not open, so the typed path is saved for the
    // next run.
    writeSettings(state);
    exportChosen = true;
    ProUIDialogExit(kDialog, PRO_TK_NO_ERROR);
    // The panel's string is freed only when it was obtained, after its last use in setFraPath and
    // readFrameFile.
    if (pathRead) ProWstringFree(path);
}

void onAnimationCancel(char*, char*, ProAppData) { ProUIDialogExit(kDialog, PRO_TK_USER_ABORT); }
