/*
 * Emits one camera section through the scene interface: the projection and its parameter, an
 * environment shader captured as a block for the reflection map, the position, direction and up
 * vectors, and the transform when one was set. The setters only store values for visit to send.
 */
#include "LightCamera.h"

#include "noxScene_api.h"

#include <cstring>
#include <utility>

namespace nox {
namespace {

// Floats widen to doubles exactly, ready for the double3 parameters.
void storeVector(double (&target)[3], float x, float y, float z) {
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

}  // namespace

LightCamera::LightCamera(std::string name) : name_(std::move(name)) {}

LightCamera::~LightCamera() {}

void LightCamera::hook_1() {}

bool LightCamera::query_flag_2() { return false; }

void LightCamera::set_position(float x, float y, float z) { storeVector(position_, x, y, z); }

void LightCamera::set_direction(float x, float y, float z) { storeVector(direction_, x, y, z); }

void LightCamera::set_up(float x, float y, float z) { storeVector(up_, x, y, z); }

void LightCamera::set_transform(const double* m) {
    if (m == nullptr) return;
    // Copies the full size of transform_, so m must hold that many doubles.
    std::memcpy(transform_.data(), m, sizeof(transform_));
    has_transform_ = true;
}

void LightCamera::visit(noxSceneapi_oo* wrapper) {
    noxScene_api* api = wrapper != nullptr ? wrapper->get_api() : nullptr;
    // With no wrapper or no interface nothing is emitted, not even the camera section.
    if (api == nullptr) return;

    api->begin_camera(name_.c_str());
    if (projection_ == ORTHOGRAPHIC) {
        wrapper->set_string_param("projection", "orthographic");
        api->set_parameter("window", noxScene_value_type::FLOAT4_B, window_);
    } else {
        wrapper->set_string_param("projection", "perspective");
        wrapper->set_float_param("fov", fov_);
    }
    noxScene_block* environment = build_environment(wrapper);
    // An interface that captures no block gets no reflection map: in the
    // camera's statement block the name would stand without a value, and a
    // reader would take the next statement's name for it.
    if (environment != nullptr) {
        // The parameter is given the address of the block pointer, not the pointer itself.
        api->set_parameter("reflection map", noxScene_value_type::BLOCK, &environment);
    }
    wrapper->set_double3_param("position", position_);
    wrapper->set_double3_param("direction", direction_);
    wrapper->set_double3_param("up", up_);
    if (has_transform_) wrapper->transform(&transform_[0][0]);
    api->end_camera();
}

noxScene_block* LightCamera::build_environment(noxSceneapi_oo* wrapper) {
    noxScene_api* api = wrapper != nullptr ? wrapper->get_api() : nullptr;
    if (api == nullptr) return nullptr;

    api->begin_shader(nullptr, "nox_envmap");
    wrapper->set_string_param("texture", "startup.hdr");
    wrapper->set_int_param("format", 3);
    wrapper->set_float_param("radius", 25.0f);
    // The block is read while the shader section is still open, before end_shader closes it.
    noxScene_block* block = api->current_block();
    wrapper->end_shader();
    return block;
}

}  // namespace nox
