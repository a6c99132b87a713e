#include "creo_plugin/Animation.h"

#include "creo_plugin/PluginState.h"
#include "creo_plugin/RigidTransform.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

namespace vt = noxScene_value_type;

Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 out = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
            out[r][c] = sum;
        }
    }
    return out;
}

// The component's placement into its path's owner; the identity when Creo
// cannot give it, so that no frame is built from unset numbers.
Matrix4 placementOf(const ComponentPath& placement) {
    ProMatrix matrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ComponentPath path = placement;
    ProAsmcomppathTrfGet(&path, PRO_B_TRUE, matrix);
    Matrix4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out[r][c] = matrix[r][c];
    }
    return out;
}

}  // namespace

void emitAnimation(PluginState& state, const ComponentPath& key, const ComponentPath& placement, const char* name) {
    const auto found = state.animationFrames.lower_bound(key);
    if (!isComponentPathFound(state.animationFrames, found, key)) return;
    const std::vector<Matrix4>& frames = found->second;

    Matrix4 inverse = identityMatrix4();
    invertRigidTransform(placementOf(placement), inverse);

    noxScene_api* scene = state.sceneWrapper->get_api();
    const float secondsPerFrame = 1.0f / static_cast<float>(state.fps);
    scene->begin_animation("fbx_animation", name);
    const int startTime = 0;
    scene->set_parameter("start_time", vt::INT, &startTime);
    const float duration = static_cast<float>(state.frameCount) * secondsPerFrame;
    scene->set_parameter("duration", vt::FLOAT, &duration);
    scene->set_parameter("folder", vt::STRING, "Creo animation");

    scene->begin_array("matrices");
    for (const Matrix4& frame : frames) {
        const Matrix4 relative = product(frame, inverse);
        scene->add_array_element(vt::MATRIX, &relative[0][0]);
    }
    scene->end_array();

    // One timestamp per matrix sent: a reader pairs them.
    const float millisecondsPerFrame = secondsPerFrame * 1000.0f;
    scene->begin_array("timestamps");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int timestamp = static_cast<int>(static_cast<float>(i) * millisecondsPerFrame);
        scene->add_array_element(vt::INT, &timestamp);
    }
    scene->end_array();
    scene->end_animation();
}
