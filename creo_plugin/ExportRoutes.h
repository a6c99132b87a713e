#pragma once
// The three ways the model open in Creo becomes a scene: a scene file
// (Export), a live send to a renderer (Render), and a live resend of what
// changed or was picked (Update). Each runs once per command, to its end,
// on the thread that called the command, and never lets an exception out.

#include "importers/sceneapi/FileEnding.h"
#include "platform/toolkit/toolkit.h"

class PluginState;
struct TraversalFrame;

// Writes the current model into the scene file named by settings.exportPath;
// tells what the file's name holds afterwards (NotWritten when the export
// ended before a file was opened).
nox::FileEnding exportToSceneFile(PluginState& state);
// Sends the current model to a renderer with an empty scene, started when
// none runs; prints "Failed" when none can be reached.
void renderLive(PluginState& state);
// Resends the current model to the renderer that shows it (or any running
// one); unchanged, unpicked components go without their meshes.
void updateLive(PluginState& state);

// Model length units per metre, from the name of the model's length unit.
float computeUnitScale(ProMdl model);
// Reads the simplified representation into the root frame and the action map
// its simprepActionsRef points at; false only when the user cancelled the
// choice.
bool chooseSimplifiedRep(ProMdl model, TraversalFrame& root);
