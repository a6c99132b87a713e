#pragma once
// Import options travel as the option block of a loadable module: one typed
// parameter per option, inside a load block named after the module.

#include "noxSceneapi_oo.h"

#include <string>

namespace nox {

class LightModule : public LightNode {
public:
    explicit LightModule(std::string name);

    // Writes the load block: the module's name around its options.
    void visit(noxSceneapi_oo* wrapper) override;
    void hook_1() override;
    bool query_flag_2() override;
    ~LightModule() override;
    virtual void write_options(noxSceneapi_oo* wrapper) = 0;

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// The renderer's import options, with their defaults. Every option is sent
// on every visit, in a fixed order, whatever was set.
class DefaultRTModule : public LightModule {
public:
    DefaultRTModule();

    void write_options(noxSceneapi_oo* wrapper) override;

    void set_import_mode(bool value) { import_mode_ = value; }
    void set_import_merge_groups(bool value) { import_merge_groups_ = value; }
    void set_import_merge_objects(bool value) { import_merge_objects_ = value; }
    void set_import_up_vector(int value) { import_up_vector_ = value; }
    void set_meter_scale(float value) { meter_scale_ = value; }
    void set_import_keep_original(bool value) { import_keep_original_ = value; }
    void set_import_snap_to_ground(bool value) { import_snap_to_ground_ = value; }
    void set_import_adjust_camera(bool value) { import_adjust_camera_ = value; }
    void set_import_adjust_environment(bool value) { import_adjust_environment_ = value; }
    void set_ext(bool value) { ext_ = value; }

private:
    bool import_mode_ = true;
    bool import_merge_groups_ = true;
    bool import_merge_objects_ = true;
    int import_up_vector_ = 0;
    float meter_scale_ = 1.0f;
    bool import_keep_original_ = false;
    bool import_center_geometry_ = true;  // no setter: always sent as true
    bool import_snap_to_ground_ = false;
    bool import_adjust_camera_ = true;
    bool import_adjust_environment_ = true;
    bool ext_ = true;
};

}  // namespace nox
