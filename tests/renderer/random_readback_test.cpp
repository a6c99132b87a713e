// Random scenes written through the system's writer, as its callers use it,
// read back by the renderer: the structure read equals the structure
// written, with text and binary arrays, indented or not.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/renderer/scene_builders.h"

namespace {

namespace vt = noxScene_value_type;

// Formats with 17 significant digits, enough to give each double back unchanged. The generator and
// the reader's side both go through it, so equal values give equal text: 0.25 prints as 0.25 and
// 12 prints as 12.
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Writes a random well-formed scene and, beside it, the outline that the
// reader must give back for it.
class SceneGenerator {
public:
    // Each seed gives one fixed sequence of picks, so a failing seed rebuilds the same scene when
    // rerun.
    explicit SceneGenerator(uint32_t seed) : rng_(seed) {}

    // Text that the reader's result must match. scene() appends to it, and group() swaps it out
    // while it collects each member's text by kind.
    std::string outline;

    // The scene is cameras first, then exactly one top-level group, and the test relies on that
    // single group. About half the scenes also set format flags 2 or 0 before anything else is
    // written.
    void scene(noxScene_api_file& w) {
        if (pick(2) == 0) w.set_format_flags(pick(2) == 0 ? 2 : 0);
        w.version(9);
        for (int i = pick(3); i > 0; --i) camera(w);
        group(w, 0);
    }

private:
    // Returns 0 to n - 1 from the next 32-bit draw, so n must be positive.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    // Values exact in "%g": quarters below 1000.
    float value() { return static_cast<float>(pick(8000) - 4000) / 4.0f; }

    // Names with blanks, quotes, line ends and high bytes, so that both the
    // quoted and the hex form occur.
    std::string name() {
        // The size less one drops the terminating zero, so that zero byte is never picked.
        static const char alphabet[] = "abcXYZ 09_-.{}[],!\"\n\x80\xe9";
        std::string out;
        // pick(10) yields 0 to 9 and the loop runs while i >= 0, so a name has 1 to 10 characters
        // and is never empty.
        for (int i = pick(10); i >= 0; --i) out += alphabet[pick(sizeof alphabet - 1)];
        return out;
    }

    void camera(noxScene_api_file& w) {
        const std::string cameraName = name();
        // About one camera in three is written without a name, and its outline name is then empty.
        const bool named = pick(3) != 0;
        w.begin_camera(named ? cameraName.c_str() : nullptr);
        const double position[3] = {value(), value(), value()};
        w.set_parameter("position", vt::DOUBLE3, position);
        const float fov = value();
        w.set_parameter("fov", vt::FLOAT, &fov);
        w.begin_shader(nullptr, "nox_envmap");
        w.set_parameter("texture", vt::STRING, "startup.hdr");
        // The block is taken before end_shader closes it and passed as a BLOCK value afterwards.
        // The test expects it as the camera's last parameter, with shader type nox_envmap.
        noxScene_block* block = w.current_block();
        w.end_shader();
        w.set_parameter("reflection map", vt::BLOCK, &block);
        w.end_camera();
        outline += "camera " + (named ? cameraName : std::string()) + " at " + number(position[0]) + "," +
                   number(position[1]) + "," + number(position[2]) + " fov " + number(fov) + "\n";
    }

    // The reader lists a group's members by kind: parameters, objects,
    // animations, groups; the outline follows that order.
    void group(noxScene_api_file& w, int depth) {
        const std::string groupName = name();
        w.begin_group(groupName.c_str(), true);
        std::string head = "group " + groupName + " {\n";
        // The whole 32-bit draw is used as flags, so any unsigned value can appear.
        const unsigned flags = rng_();
        w.set_flags(flags);
        head += "flags " + std::to_string(flags) + "\n";
        std::string members[4];
        // Saved so that each member builds its own text in a cleared outline. A nested group
        // called from here starts from an empty outline and so hands back only its own text.
        const std::string kept = outline;
        for (int i = pick(4); i > 0; --i) {
            // Groups nest at most three levels below the top one, because at depth 3 the pick
            // leaves out kind 4, the nested group.
            const int kind = pick(depth < 3 ? 5 : 4);
            outline.clear();
            switch (kind) {
            case 0: mesh(w); break;
            case 1: nurbs(w); break;
            case 2: animation(w); break;
            case 3: parameter(w); break;
            default: group(w, depth + 1); break;
            }
            // Maps a member kind to its slot in the reader's order. Parameter (3) goes to 0, mesh
            // and nurbs (0, 1) go to objects at 1, animation (2) goes to 2 and group (4) goes to
            // 3.
            static const int order[5] = {1, 1, 2, 0, 3};
            members[order[kind]] += outline;
        }
        // An identity matrix with a random translation in elements 12 to 14. Below, one random
        // value is shared by the first two diagonal elements.
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, value(), value(), value(), 1};
        m[0] = m[5] = value();
        w.transform(m);
        // The transform is written after all members, and the outline puts it last in the group,
        // where outlineOf also prints it.
        outline = kept + head + members[0] + members[1] + members[2] + members[3] + "transform";
        for (double v : m) outline += " " + number(v);
        outline += "\n}\n";
        w.end_group();
    }

    void parameter(noxScene_api_file& w) {
        // Keys come from 100 names, so a group may get the same key twice; the outline lists every
        // one written.
        const int n = pick(100000);
        const std::string key = "p" + std::to_string(pick(100));
        w.set_parameter(key.c_str(), vt::INT, &n);
        outline += "parameter " + key + " " + std::to_string(n) + "\n";
    }

    // Between 3 and 22 vertices and 0 to 11 triangles, with every index below the vertex count.
    void mesh(noxScene_api_file& w) {
        const std::string objectName = name();
        const int vertices = 3 + pick(20), triangles = pick(12);
        std::vector<float> v;
        for (int i = 0; i < 3 * vertices; ++i) v.push_back(value());
        std::vector<int> t;
        for (int i = 0; i < 3 * triangles; ++i) t.push_back(pick(vertices));
        w.begin_object(objectName.c_str(), true);
        w.begin_geometry("triangles");
        // The vertex array counts triples (vertices), while the triangle array counts single ints,
        // three per triangle.
        const noxScene_array va{v.data(), vertices}, ta{t.data(), static_cast<int32_t>(t.size())};
        w.set_parameter("vertices", vt::ARRAY | vt::FLOAT3, &va);
        w.set_parameter("triangles", vt::ARRAY | vt::INT, &ta);
        w.end_geometry();
        const std::array<float, 3> rgb{{value(), value(), value()}};
        // This colour is what the reader reports as the base colour of the object's first
        // material.
        renderer_test::diffuseMaterial(w, name().c_str(), rgb);
        w.end_object();
        outline += "object " + objectName + " triangles";
        for (float x : v) outline += " " + number(x);
        outline += " /";
        for (int i : t) outline += " " + std::to_string(i);
        outline += " colour " + number(rgb[0]) + "," + number(rgb[1]) + "," + number(rgb[2]) + "\n";
    }

    void nurbs(noxScene_api_file& w) {
        const std::string objectName = name();
        w.begin_object(objectName.c_str(), true);
        w.begin_geometry("nurbs");
        // Order is 2 or 3, with order to order + 2 control points per direction. For order 2 and 3
        // points, the knots are 0 to 4 and Pw holds 4 * 3 * 3 = 36 values.
        const int order = 2 + pick(2), points = order + pick(3);
        std::vector<double> knots;
        for (int i = 0; i < order + points; ++i) knots.push_back(i);
        std::vector<double> pw;
        // Four values per control point, times points in u times points in v, which is the count
        // the reader checks against knots less order.
        for (int i = 0; i < 4 * points * points; ++i) pw.push_back(value());
        const noxScene_array k{knots.data(), static_cast<int32_t>(knots.size())};
        const noxScene_array p{pw.data(), static_cast<int32_t>(pw.size())};
        w.set_parameter("uorder", vt::INT, &order);
        w.set_parameter("vorder", vt::INT, &order);
        w.set_parameter("uknot", vt::ARRAY | vt::DOUBLE, &k);
        w.set_parameter("vknot", vt::ARRAY | vt::DOUBLE, &k);
        w.set_parameter("Pw", vt::ARRAY | vt::DOUBLE, &p);
        // One loop of `curves` straight trim curves of two knots and order 1.
        const int curves = pick(4);
        // The braces make nedges one entry holding curves and inside one entry holding 1, so there
        // is a single loop. orders and nknots get one entry per curve.
        std::vector<int> nedges{curves}, inside{1}, orders(curves, 1), nknots(curves, 2);
        // edge_knot holds two knots per curve and edge_uvw three values per curve. With curves at
        // 0, every edge array is empty and the loop has no edges.
        std::vector<double> mins(curves, 0), maxs(curves, 1), edgeKnots(2 * curves, 0.5), uvw;
        for (int i = 0; i < 3 * curves; ++i) uvw.push_back(value());
        auto ints = [&](const char* key, std::vector<int>& a) {
            const noxScene_array array{a.data(), static_cast<int32_t>(a.size())};
            w.set_parameter(key, vt::ARRAY | vt::INT, &array);
        };
        auto doubles = [&](const char* key, std::vector<double>& a) {
            const noxScene_array array{a.data(), static_cast<int32_t>(a.size())};
            w.set_parameter(key, vt::ARRAY | vt::DOUBLE, &array);
        };
        ints("trim_nedges", nedges);
        ints("trim_inside", inside);
        ints("edge_order", orders);
        ints("edge_nknots", nknots);
        doubles("edge_min", mins);
        doubles("edge_max", maxs);
        doubles("edge_knot", edgeKnots);
        doubles("edge_uvw", uvw);
        w.end_geometry();
        w.end_object();
        // Only the order, the Pw count and the trim values are compared; knots and control point
        // values stay out of the outline.
        outline += "object " + objectName + " nurbs " + std::to_string(order) + " " + std::to_string(pw.size());
        for (double x : uvw) outline += " " + number(x);
        outline += "\n";
    }

    void animation(noxScene_api_file& w) {
        const std::string animationName = name();
        w.begin_animation("fbx_animation", animationName.c_str());
        // frames is 0 to 4; with 0, both arrays are written empty.
        const int frames = pick(5);
        const float duration = static_cast<float>(frames) * 0.04f;
        const int zero = 0;
        w.set_parameter("start_time", vt::INT, &zero);
        w.set_parameter("duration", vt::FLOAT, &duration);
        w.set_parameter("folder", vt::STRING, "Creo animation");
        outline += "animation " + animationName;
        w.begin_array("matrices");
        // Each frame is an identity matrix with a random translation, added as one MATRIX element
        // of the streamed array.
        for (int f = 0; f < frames; ++f) {
            double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, value(), value(), value(), 1};
            w.add_array_element(vt::MATRIX, m);
            for (double v : m) outline += " " + number(v);
        }
        w.end_array();
        w.begin_array("timestamps");
        for (int f = 0; f < frames; ++f) {
            // Timestamps go 0, 40, 80 and so on, one per matrix.
            const int t = 40 * f;
            w.add_array_element(vt::INT, &t);
            outline += " @" + std::to_string(t);
        }
        w.end_array();
        w.end_animation();
        outline += "\n";
    }

    std::mt19937 rng_;
};

// The same outline, from what the reader made of the file.
void outlineOf(const renderer::Group& g, std::string& out) {
    // Mirrors the generator line by line: parameters, objects, animations, child groups, then the
    // transform. Any difference in order or value therefore shows in the compared text.
    out += "group " + g.name + " {\n";
    out += "flags " + std::to_string(g.flags) + "\n";
    for (const renderer::Parameter& p : g.parameters) {
        const std::vector<double> n = p.numbers();
        // A parameter with other than exactly one number prints ?, which never matches a generator
        // line.
        out += "parameter " + p.name + " " + (n.size() == 1 ? number(n[0]) : std::string("?")) + "\n";
    }
    for (const renderer::Object& o : g.objects) {
        out += "object " + o.name + " " + o.geometryKind;
        if (o.geometryKind == "triangles") {
            for (float x : o.mesh.vertices) out += " " + number(x);
            out += " /";
            for (int i : o.mesh.triangles) out += " " + std::to_string(i);
            // An object read without materials prints colour 0,0,0.
            const std::array<float, 3> c = o.materials.empty() ? std::array<float, 3>{} : o.materials[0].baseColour;
            out += " colour " + number(c[0]) + "," + number(c[1]) + "," + number(c[2]);
        } else {
            // Any geometry kind other than triangles is printed as nurbs data.
            out += " " + std::to_string(o.nurbs.uorder) + " " + std::to_string(o.nurbs.pw.size());
            for (double x : o.nurbs.edgeUvw) out += " " + number(x);
        }
        out += "\n";
    }
    for (const renderer::Animation& a : g.animations) {
        out += "animation " + a.name;
        for (const renderer::Matrix& m : a.matrices) {
            for (double v : m) out += " " + number(v);
        }
        for (int t : a.timestamps) out += " @" + std::to_string(t);
        out += "\n";
    }
    // Recursion places each child group's full text, its transform included, before this group's
    // own transform.
    for (const renderer::Group& child : g.groups) outlineOf(child, out);
    out += "transform";
    for (double v : g.transform) out += " " + number(v);
    out += "\n}\n";
}

TEST(RandomReadback, StructureReadEqualsStructureWritten) {
    size_t outlined = 0;
    // Seeds 1 to 300 cover all four forms: seed 1 is neither binary nor indented, 2 is binary
    // only, 3 is indented only and 6 is both.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // A new generator for each seed, so its outline starts empty.
        SceneGenerator generator(seed);
        const bool binary = seed % 2 == 0;
        // The second option is indentation, matching exported() in scene_builders.h, which passes
        // {true, true} for binary arrays and indentation.
        const std::string bytes = writer_test::written([&](noxScene_api_file& w) { generator.scene(w); },
                                                       {binary, seed % 3 == 0});
        renderer::Scene scene;
        renderer::ReadError error;
        ASSERT_TRUE(renderer::readScene(bytes.data(), bytes.size(), scene, error))
            << "seed " << seed << ": " << error.message() << "\n"
            << writer_test::visible(bytes);
        std::string read;
        for (const renderer::Camera& c : scene.cameras) {
            // fov is looked up by name; a missing one prints ? and fails the comparison.
            const renderer::Parameter* fov = nullptr;
            for (const renderer::Parameter& p : c.parameters) {
                if (p.name == "fov") fov = &p;
            }
            read += "camera " + c.name + " at " + number(c.position[0]) + "," + number(c.position[1]) + "," +
                    number(c.position[2]) + " fov " + (fov ? number(fov->numbers().at(0)) : "?") + "\n";
            EXPECT_EQ(c.parameters.back().shader.at(0).type, "nox_envmap");
        }
        ASSERT_EQ(scene.root.groups.size(), 1u);
        // Camera lines come before the group outline in read, just as scene() writes cameras
        // before the group.
        outlineOf(scene.root.groups[0], read);
        EXPECT_EQ(read, generator.outline) << "seed " << seed;
        EXPECT_EQ(scene.version, 9);
        // The total outline size over all seeds feeds the size check after the loop.
        outlined += read.size();
    }
    EXPECT_GT(outlined, 100000u);  // the scenes are not trivially small
}

}  // namespace
