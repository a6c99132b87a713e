#pragma once
// The one object the plug-in keeps while Creo runs: the settings, the ids of
// its commands, the state of the export that runs, the animation frames and
// the reusable mesh arrays. Every command and the traversal reach it through
// getPluginState.

#include <cstdint>
#include <string>

#include "creo_plugin/ComponentPath.h"
#include "creo_plugin/MeshBuffers.h"
#include "creo_plugin/PluginSettings.h"
#include "platform/toolkit/toolkit.h"

namespace nox {
class noxSceneapi_oo;
}
class noxScene_api;

constexpr int kScratchPathSize = 1024;

class PluginState {
public:
    // Empty arrays and maps, null ids, the default settings, then those of
    // the settings file.
    PluginState();
    // Deletes neither the wrapper behind sceneWrapper nor the selection
    // array, which belong to the export route and to Creo.
    ~PluginState() = default;
    PluginState(const PluginState&) = delete;
    PluginState& operator=(const PluginState&) = delete;

    int getSelectionCount() const { return manualSelectionCount; }
    nox::noxSceneapi_oo* getSceneWrapper() const { return sceneWrapper; }
    // The scene interface of the export that runs; null when none runs.
    noxScene_api* sceneApi() const;
    ProSelection* getSelections() const { return manualSelections; }
    bool isUpdateInProgress() const { return updateInProgress; }
    bool isManualSelectionMode() const { return settings.selectionMode == 1; }

    // Keeps the quality it replaces for one revertTessellationQuality.
    void setTessellationQuality(float quality);
    void revertTessellationQuality();
    void setUpAxis(int axis);
    // Stores the mode and shows it on the icons of the two selection commands.
    void setSelectionMode(int mode);
    void setIncludeNURBS(bool on);
    void setSeparateMaterials(bool on);
    void setUseAssemblyMaterials(bool on);
    void setPromptForMechanism(bool on);
    // A null text stores an empty path.
    void setExportPath(const wchar_t* path);
    void setExportPath(const std::wstring& path) { settings.exportPath = path; }
    void setFraPath(const wchar_t* path);
    void setFraPath(const std::wstring& path) { settings.fraPath = path; }

    MeshBuffers meshBuffers;
    uiCmdCmdId renderCommandId = nullptr;
    uiCmdCmdId exportCommandId = nullptr;
    uiCmdCmdId settingsCommandId = nullptr;
    uiCmdCmdId updateCommandId = nullptr;
    uiCmdCmdId spareCommandId = nullptr;
    uiCmdCmdId manualSelectionCommandId = nullptr;
    uiCmdCmdId automaticSelectionCommandId = nullptr;
    VersionStampMap versionStamps;
    nox::noxSceneapi_oo* sceneWrapper = nullptr;  // set only while an export runs
    double previousTessellationQuality = 0.2;
    AnimationFrameMap animationFrames;
    ProMdl animationModel = nullptr;  // the current model when the frames were read
    std::int32_t frameCount = 0;
    bool updateInProgress = false;
    std::int32_t spareIndex = -1;
    ProSelection* manualSelections = nullptr;  // Creo's array of the last manual pick
    std::int32_t manualSelectionCount = 0;
    wchar_t scratchPathA[kScratchPathSize] = {};
    wchar_t scratchPathB[kScratchPathSize] = {};
    std::int32_t fps = 25;
    std::int32_t spareValue = -1;
    float unitScale = 1.0f;  // model length units per metre
    PluginSettings settings;
    std::int32_t spareCounter = 0;
};

// The state, created on first use (which reads the settings file).
PluginState* getPluginState();
// Destroys the state; the next getPluginState creates a new one.
void releasePluginState();

// Icons of the selection commands.
extern const char* const kSelectionCheckedIcon;    // "vl_update_checked.png"
extern const char* const kSelectionUncheckedIcon;  // "vl_update_unchecked.png"
