#pragma once
// The animation block of one component, from the frames a frame file gave
// its path.

#include "creo_plugin/ComponentPath.h"

class PluginState;

// Sends, through state.sceneWrapper, the frames stored under `key` relative
// to the component's placement along `placement`, with one timestamp per
// frame at state.fps; sends nothing when the key has no frames.
void emitAnimation(PluginState& state, const ComponentPath& key, const ComponentPath& placement, const char* name);
