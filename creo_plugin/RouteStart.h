#pragma once
// What the three export routes share: the start every route runs first, the
// import options each sends, and the slots of the plug-in state a route
// fills only while it runs.

#include <string>

#include "creo_plugin/ComponentPath.h"
#include "creo_plugin/TraversalFrame.h"
#include "platform/toolkit/toolkit.h"

class PluginState;

namespace nox {
class DefaultRTModule;
class noxSceneapi_oo;
}  // namespace nox

enum class RouteKind { Export, Render, Update };

// What a route holds once its start went through.
struct RouteStart {
    RouteStart() { root.simprepActionsRef = &simprepActions; }
    RouteStart(const RouteStart&) = delete;
    RouteStart& operator=(const RouteStart&) = delete;

    ProMdl model = nullptr;
    int mode = 0;
    std::string modelName;  // ANSI
    SimprepActionMap simprepActions;
    TraversalFrame root;
};

// The animation prompt, the current model, its name, mode and unit scale,
// Update's manual pick and the simplified representation. False ends the
// route: no model, a cancelled prompt or choice, or no file to export to.
bool startRoute(PluginState& state, RouteKind kind, RouteStart& start);

// The import options of the route; `modelSetFound` tells whether the
// renderer reached already shows the model (live routes only).
void setImportOptions(nox::DefaultRTModule& module, const PluginState& state, RouteKind kind, bool modelSetFound);

// Sends the import options and the root group around the whole model.
void sendModel(PluginState& state, nox::noxSceneapi_oo& wrapper, nox::DefaultRTModule& module, RouteStart& start,
               RouteKind kind);

// Points the plug-in state at the route's wrapper for as long as it lives.
class SceneWrapperSlot {
public:
    SceneWrapperSlot(PluginState& state, nox::noxSceneapi_oo* wrapper);
    ~SceneWrapperSlot();
    SceneWrapperSlot(const SceneWrapperSlot&) = delete;
    SceneWrapperSlot& operator=(const SceneWrapperSlot&) = delete;

private:
    PluginState& state_;
};
