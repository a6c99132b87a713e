/*
 * Writes a module's import options into the scene as a load block: visit opens the block under the
 * module's name, lets the subclass send its options through the wrapper, then ends the block.
 * DefaultRTModule sends its eleven options as typed parameters, one call each, in a fixed order.
 */
#include "LightModule.h"

#include "noxScene_api.h"

#include <utility>

namespace nox {

LightModule::LightModule(std::string name) : name_(std::move(name)) {}

LightModule::~LightModule() {}

void LightModule::visit(noxSceneapi_oo* wrapper) {
    // Without a wrapper or an interface nothing is written, so write_options is never handed a
    // null wrapper from here.
    noxScene_api* api = wrapper != nullptr ? wrapper->get_api() : nullptr;
    if (api == nullptr) return;
    api->begin_load(name_.c_str());
    write_options(wrapper);
    api->end_load();
}

void LightModule::hook_1() {}

bool LightModule::query_flag_2() { return false; }

DefaultRTModule::DefaultRTModule() : LightModule("noxrtopt.so") {}

void DefaultRTModule::write_options(noxSceneapi_oo* wrapper) {
    wrapper->set_bool_param("import_mode", import_mode_);
    wrapper->set_bool_param("import_merge_groups", import_merge_groups_);
    wrapper->set_bool_param("import_merge_objects", import_merge_objects_);
    wrapper->set_int_param("import_up_vector", import_up_vector_);
    wrapper->set_float_param("meter_scale", meter_scale_);
    wrapper->set_bool_param("import_keep_original", import_keep_original_);
    wrapper->set_bool_param("import_center_geometry", import_center_geometry_);
    wrapper->set_bool_param("import_snap_to_ground", import_snap_to_ground_);
    wrapper->set_bool_param("import_adjust_camera", import_adjust_camera_);
    wrapper->set_bool_param("import_adjust_environment", import_adjust_environment_);
    wrapper->set_bool_param("ext", ext_);
}

}  // namespace nox
