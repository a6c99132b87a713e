#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "LightFactory.h"
#include "noxSceneapi_oo.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SolidExport.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/solid_fixtures.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

// Exports into a scene file of the working folder, as the file route does,
// and reads the file back once the factory has closed it.
class SolidExport : public testing_support::PluginTest {
protected:
    SolidExport() { getPluginState()->settings.includeNURBS = false; }
    ~SolidExport() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }

    std::string exportScene(ProMdl model, bool exportGeometry = true) {
        const std::string path = (folder_.path() / "scene.vlb").string();
        {
            nox::LightFileFactory factory(path);
            nox::noxSceneapi_oo wrapper(&factory);
            PluginState& state = *getPluginState();
            state.sceneWrapper = &wrapper;
            ComponentPath top{};
            ProAsmcomppathInit(model, nullptr, 0, &top);
            Matrix4 placement = identityMatrix4();
            placement[3][0] = 10;
            exportSolid(state, model, top, top, "occurrence", placement, exportGeometry);
            state.sceneWrapper = nullptr;
            factory.release();
        }
        return testing_support::readBytes(path);
    }

    // A unit square at height z, as a mesh and as an exact bilinear patch.
    pro_surface& meshSurface(ProMdl model, int id, int feature, double z) {
        pro_surface& surface = session().addSurface(model, id, feature);
        session().setTessellation(surface, TessScript::mesh(gridMesh(1, 1, z)));
        BsplineSurface patch;
        patch.uDegree = patch.vDegree = 1;
        patch.uKnots = patch.vKnots = {0, 0, 1, 1};
        patch.points = {{0, 0, z}, {0, 1, z}, {1, 0, z}, {1, 1, z}};
        surface.bspline = patch;
        return surface;
    }
};

Appearance look(const wchar_t* label, double r, double g, double b) { return Appearance{label, label, 0.1, 1.0, {r, g, b}}; }

// A binary run as the scene file carries it: the name in quotes, "[ ", a
// kind word (three marker bytes, then 'c' for float triples, 'f' for single
// floats or 'i' for 32-bit integers), a little-endian count word of values,
// the values, then "] ,\n".
template <typename T>
struct BinaryRun {
    char kind = 0;
    std::vector<T> values;
    std::size_t begin = 0;  // where its name starts
    std::size_t end = 0;    // just past it
};

// The first run named `name` at or after `from`, nothing when the file has
// none. A run of another kind than T's, or whose count reaches past its
// bytes, fails the test and gives nothing, never a read past the file.
template <typename T>
std::optional<BinaryRun<T>> findBinaryRun(const std::string& file, const std::string& name, std::size_t from = 0) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::int32_t>, "runs hold floats or integers");
    const std::string head = "\"" + name + "\" [ \x01\x02\x03";
    const std::string kinds = std::is_same_v<T, float> ? "cf" : "i";
    const std::string tail = "] ,\n";
    const std::size_t at = file.find(head, from);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t data = at + head.size() + 1 + 4;
    if (data > file.size()) {
        ADD_FAILURE() << "the run \"" << name << "\" ends inside its kind or count word";
        return std::nullopt;
    }
    const char kind = file[at + head.size()];
    if (kinds.find(kind) == std::string::npos) {
        ADD_FAILURE() << "the run \"" << name << "\" is of kind '" << kind << "', not of '" << kinds << "'";
        return std::nullopt;
    }
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i) {
        count |= std::uint32_t(static_cast<unsigned char>(file[data - 4 + i])) << (8 * i);
    }
    if (count > (file.size() - data) / sizeof(T) || file.compare(data + count * sizeof(T), tail.size(), tail) != 0) {
        ADD_FAILURE() << "the run \"" << name << "\" counts " << count << " values, which its bytes do not hold";
        return std::nullopt;
    }
    BinaryRun<T> run;
    run.kind = kind;
    run.values.resize(count);
    std::memcpy(run.values.data(), file.data() + data, count * sizeof(T));
    run.begin = at;
    run.end = data + count * sizeof(T) + tail.size();
    return run;
}

// The values of the first run named `name`; a missing run fails the test.
template <typename T>
std::vector<T> binaryRun(const std::string& file, const std::string& name) {
    const auto run = findBinaryRun<T>(file, name);
    if (!run) {
        ADD_FAILURE() << "no readable run \"" << name << "\"";
        return {};
    }
    return run->values;
}

// The number of values of the first float run named `name`; -1 when the
// file has none.
long floatCount(const std::string& file, const std::string& name) {
    const auto run = findBinaryRun<float>(file, name);
    return run ? static_cast<long>(run->values.size()) : -1L;
}

// True when the file holds the mesh runs "vertices" and "normals" of float
// triples and "triangles", one right after the other, with these values.
bool holdsMeshRuns(const std::string& file, const std::vector<float>& vertices, const std::vector<float>& normals,
                   const std::vector<std::int32_t>& triangles) {
    for (auto first = findBinaryRun<float>(file, "vertices"); first;
         first = findBinaryRun<float>(file, "vertices", first->end)) {
        const auto second = findBinaryRun<float>(file, "normals", first->end);
        const auto third = second ? findBinaryRun<std::int32_t>(file, "triangles", second->end) : std::nullopt;
        const bool adjoining = third && second->begin == first->end && third->begin == second->end;
        if (adjoining && first->kind == 'c' && second->kind == 'c' && first->values == vertices &&
            second->values == normals && third->values == triangles) {
            return true;
        }
    }
    return false;
}

std::size_t occurrences(const std::string& file, const std::string& text) {
    std::size_t found = 0;
    for (std::size_t at = file.find(text); at != std::string::npos; at = file.find(text, at + 1)) ++found;
    return found;
}

// A part with every kind of geometry the export tells apart: named, unnamed,
// empty and unreadably named bodies; loose surfaces of two materials and
// filtered ones; a quilt for each reason to leave it out and one sent, which
// also delivers a body's surface and a loose one; two facets.
ProMdl addShowcase(SolidExport& test, std::function<pro_surface&(ProMdl, int, int, double)> meshSurface) {
    auto& s = session();
    ProMdl part = s.addPart(L"SHOWCASE", L"mm");
    s.setOutline(part, {0, 0, 0}, {10, 10, 10});
    s.addFeature(part, 1);
    s.addFeature(part, 2, kFeatureOrdinary, 3);  // suppressed
    s.addFeature(part, 3, kFeatureSkipped);
    Feature& hiddenFeature = s.addFeature(part, 4);
    hiddenFeature.hidden = true;
    s.addFeature(part, 5);  // on a layer that hides it
    s.setLayerItemStatus(part, kItemFeature, 5, 0);
    for (int id = 11; id <= 14; ++id) meshSurface(part, id, 1, id);
    s.addBody(part, 7, L"Main", {11});
    s.addBody(part, 8, L"", {12});
    s.addBody(part, 9, L"Ghost", {});
    s.addBody(part, 10, std::nullopt, {13});
    // Loose: 14 and 15 grey, 16 red, 20 blue; 17 inactive, 18 suppressed, 19 of a
    // feature never sent.
    meshSurface(part, 15, 1, 15);
    s.setAppearance(meshSurface(part, 16, 1, 16), look(L"Red", 1, 0, 0));
    // 20 blue, never tessellating: a material group without a mesh.
    pro_surface& untessellated = meshSurface(part, 20, 1, 20);
    s.setAppearance(untessellated, look(L"Blue", 0, 0, 1));
    s.setTessellation(untessellated, TessScript::failure(PRO_TK_GENERAL_ERROR));
    meshSurface(part, 17, 1, 17).inactive = true;
    meshSurface(part, 18, 2, 18);
    meshSurface(part, 19, 3, 19);
    // Quilt surfaces, reached only through their quilts.
    for (int id = 30; id <= 38; ++id) meshSurface(part, id, 1, id);
    s.setSolidSurfaceOrder(part, {11, 14, 15, 16, 20, 17, 18, 19});
    s.addQuilt(part, 40, 1, {30, 11, 14});           // sent: 30 only, the others went already
    s.addQuilt(part, 41, 1, {31}).inactive = true;
    s.addQuilt(part, 42, 1, {32}).hidden = true;
    s.addQuilt(part, 43, 4, {33});                   // its feature is hidden
    s.addQuilt(part, 44, 1, {34}).backupGeometry = true;
    s.addQuilt(part, 45, 1, {35});
    s.setLayerItemStatus(part, kItemQuilt, 45, 0);
    s.addQuilt(part, 46, 5, {36});                   // its feature's layer status is 0
    s.addQuilt(part, 47, 2, {37});                   // suppressed feature
    s.addQuilt(part, 48, 3, {38});                   // feature never sent
    s.addQuilt(part, 49, 1, {});                     // no surfaces
    const Facet facet{{Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}}, Point3{0, 0, 1}};
    const Facet tilted{{Point3{0, 0, 1}, Point3{1, 0, 2}, Point3{0, 1, 1}}, Point3{0, 0.6, 0.8}};
    s.addFacetSet(part, 60, {facet});
    s.addFacetSet(part, 61, {tilted});
    (void)test;
    return part;
}

TEST_F(SolidExport, BodiesLooseSurfacesQuiltsAndFacetSets) {
    ProMdl part = addShowcase(*this, [this](ProMdl m, int id, int f, double z) -> pro_surface& {
        return meshSurface(m, id, f, z);
    });
    testing_support::expectMatchesGolden(exportScene(part), "solid_showcase.vlb");
}

// The same with NURBS: each group in a group of its own holding the exact
// surfaces of its surfaces (also of the one that never tessellates) before
// its mesh.
TEST_F(SolidExport, BodiesLooseSurfacesQuiltsAndFacetSetsWithNurbs) {
    getPluginState()->settings.includeNURBS = true;
    ProMdl part = addShowcase(*this, [this](ProMdl m, int id, int f, double z) -> pro_surface& {
        return meshSurface(m, id, f, z);
    });
    testing_support::expectMatchesGolden(exportScene(part), "solid_showcase_nurbs.vlb");
    EXPECT_EQ(session().live(Allocation::InterfaceData), 0u);
}

TEST_F(SolidExport, WithoutGeometryOnlyGroupsFlagsAndTransformGo) {
    ProMdl part = addShowcase(*this, [this](ProMdl m, int id, int f, double z) -> pro_surface& {
        return meshSurface(m, id, f, z);
    });
    testing_support::expectMatchesGolden(exportScene(part, false), "solid_showcase_no_geometry.vlb");
    EXPECT_EQ(session().callCount("ProSurfaceTessellationGet"), 0u);
}

TEST_F(SolidExport, BodiesTakingEverySurfaceLeaveNoLooseMesh) {
    auto& s = session();
    ProMdl part = s.addPart(L"BODIES", L"mm");
    s.addFeature(part, 1);
    meshSurface(part, 1, 1, 1);
    meshSurface(part, 2, 1, 2);
    s.addQuilt(part, 3, 1, {2});
    s.addBody(part, 4, L"", {1, 2});
    const std::string file = exportScene(part);
    EXPECT_NE(file.find("group \"Body 1\" {\nflags 1025\nobject"), std::string::npos);
    EXPECT_NE(file.find("}\nflags 33793\ntransform"), std::string::npos) << "the solid's flags follow the body groups";
    EXPECT_EQ(occurrences(file, "object \""), 1u);
}

// A body array whose size cannot be read gives no body group; its surfaces
// go with the loose ones, and the array is still given back (the ledger
// check at the end).
TEST_F(SolidExport, NoBodyGroupWhenTheBodyCountCannotBeRead) {
    auto& s = session();
    ProMdl part = s.addPart(L"UNCOUNTED", L"mm");
    s.addFeature(part, 1);
    meshSurface(part, 1, 1, 1);
    meshSurface(part, 2, 1, 2);
    s.addBody(part, 7, L"Main", {1});
    s.failCall("ProArraySizeGet");
    const std::string file = exportScene(part);
    EXPECT_EQ(file.find("group \"Main\""), std::string::npos);
    EXPECT_EQ(s.callCount("ProSolidBodySurfaceVisit"), 0u);
    EXPECT_EQ(binaryRun<float>(file, "vertices").size(), 24u) << "both surfaces in the loose mesh";
}

// When a query of the surface filter fails: without the surface's feature
// the surface is left out; a status that cannot be read lets it through.
TEST_F(SolidExport, FailedFeatureQueriesOfTheSurfaceFilter) {
    struct Case {
        const char* call;
        std::vector<float> heights;  // z of the first vertex of each sent surface
    };
    const Case cases[] = {
        {"ProGeomitemFeatureGet", {2}},
        {"ProFeatureStatusGet", {1, 2}},
    };
    for (const Case& c : cases) {
        session().reset();
        auto& s = session();
        ProMdl part = s.addPart(L"FILTERED", L"mm");
        s.addFeature(part, 1);
        meshSurface(part, 1, 1, 1);
        meshSurface(part, 2, 1, 2);
        s.failCall(c.call);  // the query about surface 1
        const std::vector<float> vertices = binaryRun<float>(exportScene(part), "vertices");
        std::vector<float> heights;
        for (std::size_t at = 2; at < vertices.size(); at += 12) heights.push_back(vertices[at]);
        EXPECT_EQ(heights, c.heights) << c.call;
        EXPECT_EQ(session().liveAllocationCount(), 0u) << c.call;
    }
}

// Of two facets, the one whose vertices cannot be read gives no vertex at
// all: the mesh holds the other's three, indexed from 0.
TEST_F(SolidExport, AFacetWhoseVerticesCannotBeReadLeavesOutItsThreeVertices) {
    auto& s = session();
    ProMdl part = s.addPart(L"FACETS", L"mm");
    const Facet low{{Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}}, Point3{0, 0, 1}};
    const Facet high{{Point3{0, 0, 5}, Point3{1, 0, 5}, Point3{0, 1, 5}}, Point3{0, 0, 1}};
    s.addFacetSet(part, 60, {low, high});
    s.failCall("ProFacetVerticesGet");
    const std::string file = exportScene(part);
    EXPECT_EQ(binaryRun<float>(file, "vertices"), (std::vector<float>{0, 0, 5, 1, 0, 5, 0, 1, 5}));
    EXPECT_EQ(binaryRun<float>(file, "normals"), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(binaryRun<std::int32_t>(file, "triangles"), (std::vector<std::int32_t>{0, 1, 2}));
}

// A surface without an appearance of its own takes the model's appearance
// and the model's texture; a surface with its own look takes neither.
TEST_F(SolidExport, TheModelsTextureReachesSurfacesWithoutALookOfTheirOwn) {
    auto& s = session();
    ProMdl part = s.addPart(L"TEXTURED", L"mm");
    s.addFeature(part, 1);
    meshSurface(part, 1, 1, 1);
    s.setAppearance(meshSurface(part, 2, 1, 2), look(L"Red", 1, 0, 0));
    s.setAppearance(part, look(L"Oak", 0.6, 0.4, 0.2));
    s.setTexture(part, std::string("grain.bmp"));
    s.addTextureFile(L"grain.bmp", L"C:\\tex\\grain.bmp");
    const std::string file = exportScene(part);
    EXPECT_EQ(occurrences(file, "\"texture\" \"C:\\tex\\grain.bmp\""), 1u);
    const std::size_t oak = file.find("material \"textured:oak:153:102:51\" {\nsurface \"nox_advanced\"");
    EXPECT_NE(oak, std::string::npos) << file;
    EXPECT_NE(file.find("material \"textured:red:255:0:0\" {\nsurface \"nox_diffuse\""), std::string::npos);
}

TEST_F(SolidExport, AnimationFollowsTheGeometryAndPrecedesTheTransform) {
    auto& s = session();
    ProMdl part = s.addPart(L"MOVING", L"mm");
    s.addFeature(part, 1);
    meshSurface(part, 1, 1, 0);
    PluginState& state = *getPluginState();
    ComponentPath top{};
    ProAsmcomppathInit(part, nullptr, 0, &top);
    Matrix4 moved = identityMatrix4();
    moved[3][2] = 5;
    state.animationFrames[top] = {identityMatrix4(), moved};
    state.frameCount = 2;
    const std::string file = exportScene(part);
    const std::size_t animation = file.find("animation \"fbx_animation\" \"occurrence\"");
    ASSERT_NE(animation, std::string::npos);
    EXPECT_LT(file.find("material"), animation);
    EXPECT_LT(animation, file.find("transform 1 0 0 0"));
}

TEST_F(SolidExport, UnreadableFacetsAreLeftOutAndTheirVerticesFreed) {
    auto& s = session();
    ProMdl part = s.addPart(L"FACETS", L"mm");
    const Facet facet{{Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}}, Point3{0, 0, 1}};
    s.addFacetSet(part, 60, {facet, facet, facet, facet});
    // The first facet's vertices, the second's normal and the third's first
    // corner cannot be read: only the fourth is sent.
    s.failCall("ProFacetVerticesGet");
    s.failCall("ProFacetNormalGet");
    s.failCall("ProFacetvertexPointGet");
    const std::string file = exportScene(part);
    EXPECT_EQ(s.callCount("ProFacetverticesFree"), 3u) << "every vertex array handed out is freed";
    EXPECT_TRUE(holdsMeshRuns(file, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2}));
    EXPECT_EQ(s.callCount("ProFacetvertexPointGet"), 4u);
}

// Normals and uv pairs go as the surfaces give them, short or not, unless a
// surface would put its values on an earlier surface's vertices.
TEST_F(SolidExport, NormalsAndUvPairsGoUnlessTheyWouldLandOnAnotherSurface) {
    Mesh bare = gridMesh(1, 1);  // 4 vertices
    bare.normals.reset();
    bare.params.reset();
    Mesh shortened = gridMesh(1, 1);
    shortened.normals->resize(3);
    shortened.params->resize(2);
    struct Case {
        const char* what;
        std::vector<Mesh> surfaces;
        long normals, uvs;  // floats sent, -1 for none
    };
    const std::vector<Case> cases = {
        {"without, then with: nothing", {bare, gridMesh(1, 1)}, -1, -1},
        {"short, then with: nothing", {shortened, gridMesh(1, 1)}, -1, -1},
        {"one short surface: what it has", {shortened}, 9, 4},
        {"with, then without: the first surface's", {gridMesh(1, 1), bare}, 12, 8},
        {"with, then short: all of them", {gridMesh(1, 1), shortened}, 21, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session().reset();
        releasePluginState();
        getPluginState()->settings.includeNURBS = false;
        ProMdl part = session().addPart(L"MIXED", L"mm");
        session().addFeature(part, 1);
        for (std::size_t i = 0; i < c.surfaces.size(); ++i) {
            session().setTessellation(session().addSurface(part, static_cast<int>(i) + 1, 1),
                                      TessScript::mesh(c.surfaces[i]));
        }
        const std::string file = exportScene(part);
        EXPECT_EQ(floatCount(file, "vertices"), 12L * static_cast<long>(c.surfaces.size()));
        EXPECT_EQ(floatCount(file, "normals"), c.normals);
        EXPECT_EQ(floatCount(file, "uv_tex"), c.uvs);
    }
}

// A quilt whose layer item cannot be made is not hidden by a layer: its
// status is never asked with an item that was not made.
TEST_F(SolidExport, AQuiltWhoseLayerItemCannotBeMadeIsSent) {
    for (const bool initFails : {false, true}) {
        SCOPED_TRACE(initFails ? "layer item not made" : "layer item made");
        session().reset();
        releasePluginState();
        getPluginState()->settings.includeNURBS = false;
        auto& s = session();
        ProMdl part = s.addPart(L"LAYERED", L"mm");
        s.addFeature(part, 1);
        meshSurface(part, 30, 1, 7);
        s.setSolidSurfaceOrder(part, {});
        s.addQuilt(part, 40, 1, {30});
        s.setLayerItemStatus(part, kItemQuilt, 40, 0);
        if (initFails) s.failCall("ProLayerItemInit", -1);
        const std::string file = exportScene(part);
        EXPECT_EQ(file.find("\"vertices\"") != std::string::npos, initFails);
        EXPECT_EQ(s.callCount("ProLayeritemStatusGet"), initFails ? 0u : 1u);
    }
}

TEST_F(SolidExport, EmptyBodiesQuiltsAndBadMeshesSendNothingWrong) {
    auto& s = session();
    ProMdl part = s.addPart(L"SPARSE", L"mm");
    s.addFeature(part, 1);
    s.addBody(part, 1, L"Empty", {});
    s.addQuilt(part, 2, 1, {});
    Mesh broken = gridMesh(1, 1);
    (*broken.vertices)[0][0] = std::numeric_limits<double>::quiet_NaN();
    broken.facets->push_back({0, 9, 1});
    s.setTessellation(s.addSurface(part, 1, 1), TessScript::mesh(broken));
    s.setTessellation(s.addSurface(part, 2, 1), TessScript::failure(PRO_TK_GENERAL_ERROR));
    const std::string file = exportScene(part);
    EXPECT_EQ(file.find("Empty"), std::string::npos) << "a body without surfaces sends no group";
    EXPECT_EQ(binaryRun<std::int32_t>(file, "triangles"), (std::vector<std::int32_t>{0, 1, 3, 0, 3, 2}))
        << "the facet that reaches vertex 9 of four is left out";
    EXPECT_EQ(getPluginState()->meshBuffers.meshVertices.size(), 0u) << "the arrays are emptied at the end";
}

}  // namespace
