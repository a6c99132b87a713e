#pragma once
// Small scenes for the renderer's tests, written by the system's own scene
// writer so that the reader sees exactly what an export produces.

#include <array>
#include <string>
#include <vector>

#include "noxScene_api_file.h"
#include "platform/renderer/scene_model.h"
#include "tests/sceneapi/writer_test_support.h"

namespace renderer_test {

namespace vt = noxScene_value_type;

struct Options {
    float meterScale = 1;
    int upAxis = 1;
    bool adjustCamera = true;
};

// The import-options block as an export sends it.
inline void importOptions(noxScene_api& w, const Options& o) {
    w.begin_load("noxrtopt.so");
    int up = o.upAxis;
    int adjust = o.adjustCamera ? 1 : 0;
    w.set_parameter("import_up_vector", vt::INT, &up);
    w.set_parameter("meter_scale", vt::FLOAT, &o.meterScale);
    w.set_parameter("import_adjust_camera", vt::BOOL, &adjust);
    w.end_load();
}

struct CameraSpec {
    bool orthographic = true;
    std::array<double, 3> position{{0, 0, 0}};
    std::array<double, 3> direction{{0, 0, -1}};
    std::array<double, 3> up{{0, 1, 0}};
    float fov = 60;
};

inline void camera(noxScene_api& w, const char* name, const CameraSpec& c) {
    w.begin_camera(name);
    w.set_parameter("projection", vt::STRING, c.orthographic ? "orthographic" : "perspective");
    if (c.orthographic) {
        const float window[4] = {0, 0, 0, 0};
        w.set_parameter("window", vt::FLOAT4_B, window);
    } else {
        w.set_parameter("fov", vt::FLOAT, &c.fov);
    }
    w.set_parameter("position", vt::DOUBLE3, c.position.data());
    w.set_parameter("direction", vt::DOUBLE3, c.direction.data());
    w.set_parameter("up", vt::DOUBLE3, c.up.data());
    w.end_camera();
}

// A material as the plug-in sends it: a captured "nox_diffuse" shader.
inline void diffuseMaterial(noxScene_api& w, const char* name, std::array<float, 3> rgb) {
    w.begin_material(name, true);
    w.begin_shader(nullptr, "nox_diffuse");
    w.set_parameter("diffuse", vt::FLOAT3, rgb.data());
    noxScene_block* block = w.current_block();
    w.end_shader();
    w.attach_shader_block(noxScene_shader_kind::SURFACE, block);
    w.end_material();
}

// An axis-aligned box from `low` with sides `size`, as one mesh object.
inline void box(noxScene_api& w, const char* name, std::array<float, 3> low, float size,
                std::array<float, 3> rgb = {{1, 0, 0}}) {
    std::vector<float> v;
    for (int i = 0; i < 8; ++i) {
        v.push_back(low[0] + ((i & 1) ? size : 0));
        v.push_back(low[1] + ((i & 2) ? size : 0));
        v.push_back(low[2] + ((i & 4) ? size : 0));
    }
    const std::vector<int> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    w.begin_object(name, true);
    w.begin_geometry("triangles");
    const noxScene_array vertices{v.data(), 8};
    const noxScene_array triangles{t.data(), static_cast<int32_t>(t.size())};
    w.set_parameter("vertices", vt::ARRAY | vt::FLOAT3, &vertices);
    w.set_parameter("triangles", vt::ARRAY | vt::INT, &triangles);
    w.end_geometry();
    diffuseMaterial(w, "paint", rgb);
    w.end_object();
}

inline void translated(noxScene_api& w, double x, double y, double z) {
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    w.transform(m);
}

// The bytes of a scene written as an export writes it: binary arrays and
// indentation on.
inline std::string exported(const writer_test::Operations& operations) {
    return writer_test::written(operations, {true, true});
}

inline renderer::Scene read(const std::string& bytes) {
    renderer::Scene scene;
    renderer::ReadError error;
    EXPECT_TRUE(renderer::readScene(bytes.data(), bytes.size(), scene, error)) << error.message();
    return scene;
}

}  // namespace renderer_test
