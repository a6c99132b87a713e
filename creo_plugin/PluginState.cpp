/*
 * Keeps the one PluginState in a function-local unique_ptr that getPluginState creates on demand
 * and releasePluginState destroys. Holds the setters that keep the settings and the selection
 * icons in step. The tessellation quality has a one-step undo: each set saves the value it
 * replaces, and revert restores it.
 */
#include "creo_plugin/PluginState.h"

#include <memory>

#include "creo_plugin/SettingsFile.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

const char* const kSelectionCheckedIcon = "vl_update_checked.png";
const char* const kSelectionUncheckedIcon = "vl_update_unchecked.png";

namespace {

// Construction, and with it the settings read, waits for the first getPluginState.
std::unique_ptr<PluginState>& singleton() {
    static std::unique_ptr<PluginState> state;
    return state;
}

}  // namespace

// Null whenever no route has set sceneWrapper, so callers test it before sending.
noxScene_api* PluginState::sceneApi() const { return sceneWrapper != nullptr ? sceneWrapper->get_api() : nullptr; }

PluginState::PluginState() {
    readSettings(*this);
    // Taken after the file is read, so a revert before any change keeps the file's value.
    previousTessellationQuality = settings.tessellationQuality;
}

// Example: starting at 0.2, setting 0.5 and then 0.7 leaves previous at 0.5, so one revert gives
// 0.5, not 0.2. The float parameter narrows the stored double.
void PluginState::setTessellationQuality(float quality) {
    previousTessellationQuality = settings.tessellationQuality;
    settings.tessellationQuality = static_cast<double>(quality);
}

void PluginState::revertTessellationQuality() { settings.tessellationQuality = previousTessellationQuality; }

void PluginState::setUpAxis(int axis) { settings.upAxis = axis; }

// Any mode other than 1 counts as automatic, and exactly one of the two icons shows checked.
void PluginState::setSelectionMode(int mode) {
    settings.selectionMode = mode;
    const bool manual = isManualSelectionMode();
    ProCmdIconSet(manualSelectionCommandId, manual ? kSelectionCheckedIcon : kSelectionUncheckedIcon);
    ProCmdIconSet(automaticSelectionCommandId, manual ? kSelectionUncheckedIcon : kSelectionCheckedIcon);
}

void PluginState::setIncludeNURBS(bool on) { settings.includeNURBS = on; }
void PluginState::setSeparateMaterials(bool on) { settings.separateMaterials = on; }
void PluginState::setUseAssemblyMaterials(bool on) { settings.useAssemblyMaterials = on; }
void PluginState::setPromptForMechanism(bool on) { settings.promptForMechanism = on; }
void PluginState::setExportPath(const wchar_t* path) { settings.exportPath = path != nullptr ? path : L""; }
void PluginState::setFraPath(const wchar_t* path) { settings.fraPath = path != nullptr ? path : L""; }

PluginState* getPluginState() {
    auto& state = singleton();
    if (!state) state = std::make_unique<PluginState>();
    return state.get();
}

void releasePluginState() { singleton().reset(); }
