#pragma once
// A material with its shaders, sent into the scene object that is open.

#include "creo_plugin/MaterialRecord.h"

class PluginState;

// Sends one complete material block through state.sceneWrapper; the model
// name is part of the material's name when the settings keep materials of
// different models apart.
void emitMaterial(PluginState& state, const char* modelName, MaterialRecord record);
