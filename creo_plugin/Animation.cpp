/*
 * Writes one component's animation block. The frames stored under its path are made relative to
 * its placement and sent as matrices, followed by one timestamp per frame of the file. The caller
 * must have set state.sceneWrapper.
 */
#include "creo_plugin/Animation.h"

#include "creo_plugin/PluginState.h"
#include "creo_plugin/RigidTransform.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace vt = noxScene_value_type;

void emitAnimation(PluginState& state, const ComponentPath& key, const ComponentPath& placement, const char* name) {
    // lower_bound plus isComponentPathFound serves as an exact lookup; a path without frames sends
    // nothing, not even an empty block.
    const auto found = state.animationFrames.lower_bound(key);
    if (!isComponentPathFound(state.animationFrames, found, key)) return;
    const std::vector<Matrix4>& frames = found->second;

    Matrix4 inverse = identityMatrix4();
    invertRigidTransform(componentPathTransform(placement), inverse);

    noxScene_api* scene = state.sceneWrapper->get_api();
    const float secondsPerFrame = 1.0f / static_cast<float>(state.fps);
    scene->begin_animation("fbx_animation", name);
    const int startTime = 0;
    scene->set_parameter("start_time", vt::INT, &startTime);
    // Duration comes from the file's frame count, not this component's frames: 120 frames at 24
    // fps give 5 seconds.
    const float duration = static_cast<float>(state.frameCount) * secondsPerFrame;
    scene->set_parameter("duration", vt::FLOAT, &duration);
    scene->set_parameter("folder", vt::STRING, "Creo animation");

    scene->begin_array("matrices");
    for (const Matrix4& frame : frames) {
        const Matrix4 relative = multiplyTransforms(frame, inverse);
        scene->add_array_element(vt::MATRIX, &relative[0][0]);
    }
    scene->end_array();

    // One timestamp per frame of the file, whatever this component holds: a
    // renderer reads the block by that count.
    const float millisecondsPerFrame = secondsPerFrame * 1000.0f;
    scene->begin_array("timestamps");
    for (std::int32_t i = 0; i < state.frameCount; ++i) {
        // Truncated to whole milliseconds: at 30 fps, frame 1 gives 33 and frame 2 gives 66.
        const int timestamp = static_cast<int>(static_cast<float>(i) * millisecondsPerFrame);
        scene->add_array_element(vt::INT, &timestamp);
    }
    scene->end_array();
    scene->end_animation();
}
