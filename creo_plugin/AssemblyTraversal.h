#pragma once
// The walk over the model of one export, from the top down: one scene group
// per sub-assembly, the geometry of every part and of every assembly's own
// surfaces, each component placed relative to the group around it.

#include <string>

#include "creo_plugin/TraversalFrame.h"
#include "platform/toolkit/toolkit.h"

class PluginState;

// Completes the root frame (whose visible, selected, simprepDefaultAction and
// simprepActionsRef the route set) and sends the cameras, the components (mode
// 5) and the top model's own geometry (modes 1, 2 and 5).
void exportModelTree(PluginState& state, ProMdl model, int mode, TraversalFrame& root, std::string modelName);

// 0 for an active component feature whose model can be read and whose layers
// all show it; PRO_TK_CONTINUE skips it with everything below it.
ProError filterComponentFeature(ProFeature* feature, TraversalFrame* frame);
// Sends one component (a group for an assembly, a solid for a part); 0, or
// non-zero to end the walk once the scene no longer reaches the renderer.
ProError visitComponent(ProFeature* feature, ProError status, TraversalFrame* frame);
