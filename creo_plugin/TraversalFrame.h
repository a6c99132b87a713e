#pragma once
// What one level of the assembly walk hands to the visits of its components.

#include <cstdint>

#include "creo_plugin/ComponentPath.h"
#include "importers/sceneapi/Matrix4.h"
#include "platform/toolkit/toolkit.h"

struct TraversalFrame {
    ComponentPath path{};  // of this level; no ids for the top model
    ProMdl model = nullptr;  // the top model, or the component's model
    VersionStampMap* versionStampMapRef = nullptr;  // the plug-in state's
    bool visible = true;   // under the simplified representation
    bool selected = false; // covered by Update's manual pick
    std::int32_t simprepDefaultAction = 2;  // 2: no representation
    SimprepActionMap* simprepActionsRef = nullptr;  // the export's
    Matrix4 transform = identityMatrix4();  // inverse of this level's transform into the top model
};
