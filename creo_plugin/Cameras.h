#pragma once
// The cameras of an export: the view Creo shows, then every saved view.

#include "platform/toolkit/toolkit.h"

class PluginState;

// Sends the cameras of `model` through state.sceneWrapper, before any
// geometry.
void exportCameras(PluginState& state, ProMdl model);
