#include "creo_plugin/Cameras.h"

#include "creo_plugin/AnsiCut.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/RigidTransform.h"
#include "importers/sceneapi/LightCamera.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

constexpr int kViewNameBytes = 128;

// Creo's view matrix maps the model into the view; the camera takes the
// inverse without its translation. A matrix that cannot be inverted, or
// one that could not be read, leaves the camera unturned.
Matrix4 cameraTransform(const ProMatrix view) {
    Matrix4 in;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) in[r][c] = view[r][c];
    }
    Matrix4 transform = identityMatrix4();
    invertRigidTransform(in, transform);
    transform[3][0] = 0.0;
    transform[3][1] = 0.0;
    transform[3][2] = 0.0;
    return transform;
}

void sendCamera(nox::noxSceneapi_oo& wrapper, const char* name, const ProMatrix view) {
    const Matrix4 transform = cameraTransform(view);
    nox::LightCamera camera(name);
    camera.set_position(0.0f, 0.0f, 2000.0f);
    camera.set_direction(0.0f, 0.0f, -1.0f);
    camera.set_up(0.0f, 1.0f, 0.0f);
    camera.set_fov(55.0f);
    camera.set_transform(&transform[0][0]);
    camera.set_projection(nox::LightCamera::ORTHOGRAPHIC);
    wrapper.visit(&camera);
}

void presetIdentity(ProMatrix matrix) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
    }
}

}  // namespace

void exportCameras(PluginState& state, ProMdl model) {
    if (state.sceneWrapper == nullptr) return;
    nox::noxSceneapi_oo& wrapper = *state.sceneWrapper;

    ProMatrix shown;
    presetIdentity(shown);
    ProViewMatrixGet(model, nullptr, shown);
    sendCamera(wrapper, "Current Creo camera", shown);

    ProLine* names = nullptr;
    int count = 0;
    if (ProViewNamesGet(model, &names, nullptr, &count) != PRO_TK_NO_ERROR) return;
    for (int i = 0; names != nullptr && i < count; ++i) {
        // A saved view that cannot be read gets no camera rather than
        // another view's orientation.
        ProView view = nullptr;
        ProMatrix matrix;
        presetIdentity(matrix);
        if (ProViewNameToView(model, names[i], &view) != PRO_TK_NO_ERROR ||
            ProViewMatrixGet(model, view, matrix) != PRO_TK_NO_ERROR) {
            continue;
        }
        names[i][PRO_LINE_SIZE - 1] = L'\0';
        char name[kViewNameBytes];
        wideToAnsiCut(names[i], name, kViewNameBytes);
        sendCamera(wrapper, name, matrix);
    }
    if (names != nullptr) {
        ProArray array = names;
        ProArrayFree(&array);
    }
}
