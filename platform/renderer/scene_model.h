#pragma once
// What the renderer makes of a scene file: groups with their transforms,
// objects with meshes or NURBS surfaces and their trims, materials with
// their shaders, cameras, animations, import options and the document-level
// statements. Matrices are row-major with the translation in the last row
// (points are row vectors: p' = p M).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/renderer/scene_syntax.h"

namespace renderer {

using Matrix = std::array<double, 16>;
Matrix identityMatrix();
// a then b: the matrix that applies a to a point first.
Matrix multiply(const Matrix& a, const Matrix& b);

struct Shader;

// A named value: the items after the name, or a captured shader block.
struct Parameter {
    std::string name;
    size_t offset = 0;
    std::vector<Item> value;
    std::vector<Shader> shader;  // one entry when the value is a shader block

    // Every number of the value, arrays and runs flattened; texts skipped.
    std::vector<double> numbers() const;
    // The first text of the value, or "".
    std::string text() const;
};

struct Shader {
    std::string type;
    size_t offset = 0;
    std::vector<Parameter> parameters;
    const Parameter* find(const std::string& name) const;
};

// A block the renderer keeps as it came: options, image, light, accel,
// output, matrix and shader definitions, load modules.
struct Section {
    std::string keyword;            // "options", "light", "shader"...
    std::vector<std::string> labels;  // the names and words after the keyword
    size_t offset = 0;
    std::vector<Parameter> parameters;
    std::vector<Section> sections;
    const Parameter* find(const std::string& name) const;
};

struct Material {
    std::string name;
    size_t offset = 0;
    bool definition = false;  // "#define material"
    // Shader slots by kind word ("surface", "shadow", "volume", "reflection map"):
    // a captured shader or the id of a defined one.
    struct Slot {
        std::string kind;
        bool byId = false;
        int id = 0;
        Shader shader;
    };
    std::vector<Slot> slots;
    std::vector<Parameter> parameters;
    // The surface shader's "diffuse" colour, when it has one.
    bool hasBaseColour = false;
    std::array<float, 3> baseColour{{0.8f, 0.8f, 0.8f}};
};

struct Mesh {
    std::vector<float> vertices;  // x, y, z
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<int32_t> triangles;  // three vertex indices each
};

struct NurbsSurface {
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    int uorder = 0, vorder = 0;
    std::vector<double> uknot, vknot, pw;  // pw: x, y, z, w per control point, u fastest
    // Trim loops: one "trim_nedges" and "trim_inside" entry per loop, one
    // edge entry per curve, knots and u, v, w control points curve after curve.
    std::vector<int32_t> trimNedges, trimInside, edgeOrder, edgeNknots;
    std::vector<double> edgeMin, edgeMax, edgeKnot, edgeUvw;
};

struct Object {
    std::string name;
    size_t offset = 0;
    bool definition = false;
    std::string geometryKind;  // "triangles", "nurbs", or what the scene says
    size_t geometryOffset = 0;
    Mesh mesh;
    NurbsSurface nurbs;
    std::vector<Parameter> geometryParameters;
    std::vector<Material> materials;      // inline materials
    std::vector<std::string> materialRefs;  // "material <name>" statements
    std::vector<Parameter> parameters;
    Matrix transform = identityMatrix();
    bool hasId = false, hasFlags = false;
    uint32_t id = 0, flags = 0;
};

struct Animation {
    std::string type;
    std::string name;
    size_t offset = 0;
    std::vector<Parameter> parameters;
    int startTime = 0;
    double duration = 0;
    std::string folder;
    std::vector<Matrix> matrices;
    std::vector<int32_t> timestamps;
};

struct Camera {
    std::string name;
    size_t offset = 0;
    bool modify = false;  // "#modify camera"
    std::string projection;  // "perspective", "orthographic" or ""
    double fov = 60;
    std::array<double, 4> window{{0, 0, 0, 0}};
    std::array<double, 3> position{{0, 0, 0}};
    std::array<double, 3> direction{{0, 0, -1}};
    std::array<double, 3> up{{0, 1, 0}};
    bool hasTransform = false;
    Matrix transform = identityMatrix();
    std::vector<Parameter> parameters;
};

struct Group {
    std::string name;
    size_t offset = 0;
    bool definition = false;  // "#define group"
    Matrix transform = identityMatrix();
    bool hasId = false, hasFlags = false;
    uint32_t id = 0, flags = 0;
    std::vector<Group> groups;
    std::vector<Object> objects;
    std::vector<Animation> animations;
    std::vector<Material> materials;
    std::vector<std::string> materialRefs;
    std::vector<Section> sections;
    std::vector<Parameter> parameters;
};

struct Scene {
    int version = 0;
    std::vector<std::string> messages;  // #print
    std::vector<std::string> errors;    // #error
    std::vector<std::string> progress;
    std::vector<std::string> icons;     // decoded bytes
    std::vector<std::pair<std::string, std::string>> attributes;
    bool render = false;
    Group root;                    // top-level statements; its name is empty
    std::vector<Camera> cameras;   // every camera, in the order of the file
    std::vector<Material> materials;  // "#define material" definitions
    Section importOptions;         // the "noxrtopt.so" load block, when there is one
    bool hasImportOptions = false;

    // Units of the scene per metre ("meter_scale"), 1 when not given.
    double meterScale() const;
    // The up axis 0 to 5 (x, y, z, -x, -y, -z) of "import_up_vector"; 1 when not given.
    int upAxis() const;
    bool adjustCamera() const;  // "import_adjust_camera", on when not given
};

// Reads the scene file's bytes; false with the first error, the scene then
// holding what was read before it.
bool readScene(const char* data, size_t size, Scene& scene, ReadError& error);
// The same from a file, read one statement at a time: beside the scene it
// builds, it holds the read form of one statement, never the whole file's.
bool readSceneFile(const std::string& path, Scene& scene, ReadError& error);
// The same from statements already read, as a StatementReader hands them out.
bool readScene(const std::vector<Statement>& statements, Scene& scene, ReadError& error);
// Whether a statement read up to its "{" opens a group ("group" or "#define group").
bool opensGroup(const Statement& head);

}  // namespace renderer
