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

// The view's matrix (the shown view's without a view); the identity when
// Creo cannot give it, so the camera stays unturned. A call that succeeds
// writes the whole matrix; whatever a failed one left is overwritten.
void readViewMatrix(ProMdl model, ProView view, ProMatrix matrix) {
    if (ProViewMatrixGet(model, view, matrix) != PRO_TK_NO_ERROR) presetIdentity(matrix);
}

}  // namespace

void exportCameras(PluginState& state, ProMdl model) {
    if (state.sceneWrapper == nullptr) return;
    nox::noxSceneapi_oo& wrapper = *state.sceneWrapper;

    ProMatrix shown;
    readViewMatrix(model, nullptr, shown);
    sendCamera(wrapper, "Current Creo camera", shown);

    ProLine* names = nullptr;
    int count = 0;
    if (ProViewNamesGet(model, &names, nullptr, &count) != PRO_TK_NO_ERROR) return;
    for (int i = 0; names != nullptr && i < count; ++i) {
        // A saved view that cannot be found keeps its camera, unturned: asked
        // without a view, Creo would give the shown view's matrix instead.
        ProView view = nullptr;
        ProMatrix matrix;
        if (ProViewNameToView(model, names[i], &view) == PRO_TK_NO_ERROR && view != nullptr) {
            readViewMatrix(model, view, matrix);
        } else {
            presetIdentity(matrix);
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
