/*
 * Registers the plug-in's Creo commands and handles their actions, each reaching the single
 * PluginState through getPluginState. Command names carry the major version, the selection
 * commands show the current mode through their icons, and Export asks for a file, exports and
 * reports the outcome. Every change to the selection mode or export path is written to the
 * settings file at once.
 */
#include "creo_plugin/Commands.h"

#include <cstdio>
#include <string>

#include "creo_plugin/DialogSupport.h"
#include "creo_plugin/ExportFinishedDialog.h"
#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/PresetPath.h"
#include "creo_plugin/SettingsDialog.h"
#include "creo_plugin/SettingsFile.h"
#include "creo_plugin/VelloraVersion.h"
#include "platform/windows/win_services.h"

namespace {

constexpr uiCmdPriority kPriority = 2;

// The major version fills the format: with version 3, "VL%d_Plugin_Export" becomes
// "VL3_Plugin_Export"; snprintf cuts a name longer than 63 characters.
std::string commandName(const char* format) {
    char name[64];
    std::snprintf(name, sizeof name, format, kVelloraMajorVersion);
    return name;
}

// The id stays null when ProCmdActionAdd fails.
uiCmdCmdId addCommand(const char* format, uiCmdCmdActFn action) {
    uiCmdCmdId id = nullptr;
    ProCmdActionAdd(commandName(format).c_str(), action, kPriority, onCommandAccessQuery, PRO_B_TRUE, PRO_B_FALSE,
                    &id);
    return id;
}

void designate(uiCmdCmdId id, const char* labelKey, const char* helpKey, const char* description) {
    ProCmdDesignate(id, labelKey, helpKey, description, kMessageFile);
}

// Stores the mode, writes the settings, then ticks one icon: mode 1 ticks Manual, and any other
// value ticks Automatic.
void showSelectionMode(PluginState& state, int mode) {
    state.setSelectionMode(mode);
    writeSettings(state);
    const bool manual = mode == 1;
    ProCmdIconSet(state.manualSelectionCommandId, manual ? "checked.png" : "unchecked.png");
    ProCmdIconSet(state.automaticSelectionCommandId, manual ? "unchecked.png" : "checked.png");
}

}  // namespace

void registerCommands(PluginState& state) {
    state.manualSelectionCommandId = addCommand("VL%d_Manual_Selection", onManualSelectionCommand);
    designate(state.manualSelectionCommandId, "velloraPluginSettingsManual", "velloraPluginSettingsManualHelp",
              "velloraPluginSettingsManualHelp");
    state.automaticSelectionCommandId = addCommand("VL%d_Automatic_Selection", onAutomaticSelectionCommand);
    designate(state.automaticSelectionCommandId, "velloraPluginSettingsAutomatic",
              "velloraPluginSettingsAutomaticHelp", "velloraPluginSettingsAutomaticHelp");
    // The stored mode, shown on the icons of the two commands.
    state.setSelectionMode(state.settings.selectionMode);

    // Ids are stored in state before any icon or label is set, since every later call takes them
    // from there.
    state.settingsCommandId = addCommand("VL%d_Plugin_Settings", onSettingsCommand);
    ProCmdIconSet(state.settingsCommandId, "vl_settings.png");
    state.renderCommandId = addCommand("VL%d_Plugin_Render", onRenderCommand);
    ProCmdIconSet(state.renderCommandId, "vl_render.png");
    state.exportCommandId = addCommand("VL%d_Plugin_Export", onExportCommand);
    ProCmdIconSet(state.exportCommandId, "vl_export.png");
    state.updateCommandId = addCommand("VL%d_Plugin_Update", onUpdateCommand);
    ProCmdIconSet(state.updateCommandId, "vl_update.png");

    designate(state.settingsCommandId, "velloraPluginSettings", "velloraPluginSettingsHelp",
              "Vellora Plugin Settings");
    designate(state.renderCommandId, "velloraPluginRender", "velloraPluginRenderHelp", "Vellora Plugin Render");
    designate(state.exportCommandId, "velloraPluginExport", "velloraPluginExportHelp", "Vellora Plugin Export");
    designate(state.updateCommandId, "velloraPluginUpdate", "velloraPluginUpdateHelp", "Vellora Plugin Update");
}

uiCmdAccessState onCommandAccessQuery(uiCmdAccessMode) { return ACCESS_AVAILABLE; }

int onSettingsCommand(uiCmdCmdId, uiCmdValue*, void*) {
    showSettingsDialog(*getPluginState());
    return 0;
}

int onRenderCommand(uiCmdCmdId, uiCmdValue*, void*) {
    renderLive(*getPluginState());
    return 0;
}

int onUpdateCommand(uiCmdCmdId, uiCmdValue*, void*) {
    updateLive(*getPluginState());
    return 0;
}

int onExportCommand(uiCmdCmdId, uiCmdValue*, void*) {
    PluginState& state = *getPluginState();
    wchar_t folder[kPresetFolderSize] = L"";
    wchar_t name[kPresetNameSize] = L"";
    // The stored path seeds the save dialog's folder and name; with none stored both start empty.
    if (!state.settings.exportPath.empty()) splitPresetPath(state.settings.exportPath, folder, name);
    ProPath chosen;
    chosen[0] = L'\0';
    // A cancel ends Export. Any other answer is an attempt and gets the
    // finished dialog; what a failed dialog left behind is no file the user
    // named, so it is neither written nor stored, and the stored path stays.
    const ProError result = ProFileSave(L"Save as vlb", L"*.vlb", nullptr, nullptr, folder, name, chosen);
    if (result == PRO_TK_USER_ABORT) return 0;
    // A success that returns an empty path counts as no file chosen.
    const bool fileChosen = result == PRO_TK_NO_ERROR && chosen[0] != L'\0';
    if (fileChosen) state.setExportPath(chosen);
    // Without a chosen file nothing is exported, and a default FileEnding is reported.
    showExportFinishedDialog(fileChosen ? exportToSceneFile(state) : nox::FileEnding());
    // Settings are written after every attempt except a cancel, keeping any newly chosen path.
    writeSettings(state);
    return 0;
}

int onManualSelectionCommand(uiCmdCmdId, uiCmdValue*, void*) {
    showSelectionMode(*getPluginState(), 1);
    return 0;
}

int onAutomaticSelectionCommand(uiCmdCmdId, uiCmdValue*, void*) {
    showSelectionMode(*getPluginState(), 0);
    return 0;
}
