#pragma once
// One camera: a camera section with its projection, a captured environment
// for reflections, its position and orientation and, when set, a transform.

#include "noxSceneapi_oo.h"

#include <string>

struct noxScene_block;

namespace nox {

class LightCamera : public LightNode {
public:
    static constexpr int ORTHOGRAPHIC = 1;  // any other projection is perspective

    explicit LightCamera(std::string name);

    void visit(noxSceneapi_oo* wrapper) override;
    void hook_1() override;
    bool query_flag_2() override;
    ~LightCamera() override;
    // The environment shader, captured into a block that the interface owns.
    virtual noxScene_block* build_environment(noxSceneapi_oo* wrapper);

    // Stored as given: nothing is normalised or range-checked.
    void set_position(float x, float y, float z);
    void set_direction(float x, float y, float z);
    void set_up(float x, float y, float z);
    void set_fov(float degrees) { fov_ = degrees; }
    void set_projection(int projection) { projection_ = projection; }
    void set_transform(const double* m);

private:
    std::string name_;
    double position_[3] = {0.0, 0.0, 0.0};
    double direction_[3] = {0.0, 0.0, -1.0};
    double up_[3] = {0.0, 1.0, 0.0};
    float fov_ = 60.0f;
    // Nothing sets the window, yet every orthographic camera sends it; all
    // zeros is the one value no renderer can take for a real extent.
    float window_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool has_transform_ = false;
    Matrix4 transform_ = {};
    int projection_ = 0;
};

}  // namespace nox
