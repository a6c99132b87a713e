/*
 * Checks how the plug-in turns a part's surfaces into shared mesh arrays: the chord height taken
 * from the quality setting and the outline's diagonal, the ladder of retries when
 * ProSurfaceTessellationGet fails, the shifting of indices as several surfaces are appended, and
 * what is kept of incomplete tessellations. The fixture builds part PLATE with a one-unit
 * diagonal, and each test adds surfaces whose results are scripted in the session. tessellate()
 * runs one surface as a mesh job does, making the input, retrying, appending and freeing the
 * input; heights tried are read back from the session's call log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/SurfaceTessellation.h"
#include "creo_plugin/TessellationInput.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/solid_fixtures.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

class SurfaceTessellation : public testing_support::PluginTest {
protected:
    SurfaceTessellation() {
        part_ = session().addPart(L"PLATE", L"mm");
        session().addFeature(part_, 1);
        // A box diagonal of one unit, so chord heights read as fractions of it.
        session().setOutline(part_, {0, 0, 0}, {1, 0, 0});
    }
    ~SurfaceTessellation() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }

    // Adds the surface to part_ and scripts what ProSurfaceTessellationGet returns for it; the
    // reference is valid until the session is reset.
    pro_surface& surface(int id, TessScript script) {
        pro_surface& made = session().addSurface(part_, id, 1);
        session().setTessellation(made, std::move(script));
        return made;
    }

    // Tessellates like one surface of a mesh job: the job's input first.
    void tessellate(pro_surface& s, int& offset) {
        // The input is made from the quality in the settings at each call, so tests set the
        // quality first. Only a returned tessellation is appended, and offset grows by its vertex
        // count, 4 for square(); the input is freed either way. The tessellation is not freed
        // here, yet the tests expect no live allocation afterwards.
        ProSurfaceTessellationInput input = makeTessellationInput(state(), part_, state().settings.tessellationQuality);
        if (ProTessellation t = tessellateWithRetries(state(), &s, part_, input)) appendTessellation(state(), t, offset);
        ProSurfacetessellationinputFree(input);
    }

    // The chord height of every ProSurfaceTessellationGet, as logged.
    std::vector<std::string> chordHeightsTried() const {
        std::vector<std::string> heights;
        for (const CallRecord& call : session().callsOf("ProSurfaceTessellationGet")) {
            // The height is the text after the last ", " of each logged call, kept as a string so
            // the ladders compare all seventeen digits.
            heights.push_back(call.arguments.substr(call.arguments.rfind(", ") + 2));
        }
        return heights;
    }

    PluginState& state() { return *getPluginState(); }
    MeshBuffers& mesh() { return state().meshBuffers; }

    ProMdl part_ = nullptr;
};

// Four vertices, two facets, every array present.
Mesh square(double z = 0) { return gridMesh(1, 1, z); }

TEST_F(SurfaceTessellation, ChordHeightFollowsTheQualityAndTheSolidsSize) {
    struct Case {
        double quality;
        double perDiagonal;
    };
    // The table fits height per diagonal 5e-4 - (1 + 0.2 ln q)(5e-4 - 1e-7): quality 0.05 gives 1
    // + 0.2 ln 0.05 ≈ 0.4009 and 5e-4 - 0.4009 × 4.999e-4 ≈ 2.9961e-4; quality 1 gives 1e-7.
    // Qualities 0 and 5e-7, below 1e-6, give the coarsest 5e-4.
    const Case cases[] = {{0, 5e-4},       {5e-7, 5e-4},      {0.05, 2.9961e-4}, {0.1, 2.3031e-4},
                          {0.2, 1.6101e-4}, {0.5, 6.9401e-5}, {0.8, 2.241e-5},   {1.0, 1e-7}};
    for (const Case& c : cases) {
        EXPECT_NEAR(chordHeightFor(250.0, c.quality) / 250.0, c.perDiagonal, c.perDiagonal * 1e-4) << c.quality;
    }
    // At 2e-6 the factor is about 1 + 0.2 × (-13.12) = -1.62, so the height passes 1.3e-3; it
    // turns negative once 0.2 ln q exceeds 1e-7 / 4.999e-4, near q = 1.001.
    EXPECT_GT(chordHeightFor(1.0, 2e-6), 1.3e-3) << "just above 1e-6 the formula gives a coarser height";
    EXPECT_LT(chordHeightFor(1.0, 1.002), 0.0) << "above about 1.001 the height is negative";

    // The outline's diagonal scales it; without an outline the solid is one unit across.
    session().setOutline(part_, {1, 2, 3}, {4, 6, 3});
    ProSurfaceTessellationInput input = makeTessellationInput(state(), part_, 0.2);
    // BARE has no outline, so its height is scaled by a one-unit diagonal.
    ProMdl bare = session().addPart(L"BARE");
    ProSurfaceTessellationInput unitInput = makeTessellationInput(state(), bare, 0.2);
    const auto set = session().callsOf("ProSurfacetessellationinputChordheightSet");
    ASSERT_EQ(set.size(), 2u);
    // Diagonal 5 (the corners are 3 and 4 apart): a = 0.05, c = 0.0025,
    // b = 1 + 0.2 ln 0.2 = 0.67811241751318; c - b (c - 5e-7) = 8.0505801242580710e-4.
    EXPECT_DOUBLE_EQ(std::stod(set[0].arguments), 8.0505801242580710e-4);
    // Diagonal 1: a = 0.01, c = 5e-4, the same b: 1.6101160248516134e-4.
    EXPECT_DOUBLE_EQ(std::stod(set[1].arguments), 1.6101160248516134e-4);
    const auto projection = session().callsOf("ProSurfacetessellationinputUvprojectionSet");
    ASSERT_EQ(projection.size(), 2u);
    EXPECT_EQ(projection[0].arguments, "0, no data");
    // Both inputs are freed here so the destructor finds no live allocation.
    ProSurfacetessellationinputFree(input);
    ProSurfacetessellationinputFree(unitInput);
}

TEST_F(SurfaceTessellation, FailingInputAllocationGivesNoInputAndTriesStillEnd) {
    pro_surface& plate = surface(1, TessScript::failure(PRO_TK_GENERAL_ERROR));
    session().failCall("ProSurfacetessellationinputAlloc", -1);
    EXPECT_EQ(makeTessellationInput(state(), part_, 0.2), nullptr);
    // With no input the retries still run: 13 tries, as many as the ladder for 0.2 below, and no
    // input is freed because none was allocated.
    EXPECT_EQ(tessellateWithRetries(state(), &plate, part_, nullptr), nullptr);
    EXPECT_EQ(session().callCount("ProSurfaceTessellationGet"), 13u);
    EXPECT_EQ(session().callCount("ProSurfacetessellationinputFree"), 0u);
}

// The retries of a surface that never tessellates, for the qualities the
// settings file gives (read as doubles) and those the settings dialog sets
// (single precision, widened): the ladders differ.
TEST_F(SurfaceTessellation, RetryLadderTriesTheSumsOfItsSteps) {
    struct Case {
        const char* name;
        double quality;
        std::vector<std::string> heights;
    };
    // The ladder tries q, then adds 0.1 while the sum stays below 1, then goes down from q + 0.1
    // subtracting 0.1 while the sum is not negative; sums below 1e-6 give 5e-4. Because steps are
    // summed, 0.6 reached two ways differs in the last digits: ...735e-05 for 0.2, ...681e-05 for
    // 0.9.
    const std::vector<Case> cases = {
        // 0.2, then up 0.30000000000000004 ... 0.9999999999999999 (8 tries), then down
        // 0.30000000000000004, 0.20000000000000004, 0.10000000000000003, 2.7755575615628914e-17.
        {"0.2 from the file",
         0.2,
         {"0.00016101160248516134", "0.00012047320097650699", "9.1710747372778032e-05", "6.9400855112383307e-05",
          "5.1172345864123735e-05", "3.5760360894994414e-05", "2.2409892260394674e-05", "1.0633944355469384e-05",
          "9.9999999999948221e-08", "0.00012047320097650699", "0.00016101160248516134", "0.00023031245759754464",
          "0.00050000000000000001"}},
        // 0.20000000298023224: up to 0.9000000029802321 (7 tries; the eighth sum is above 1),
        // down to 2.9802321999117254e-09, which is below 1e-6.
        {"0.2 from the dialog",
         double(0.2f),
         {"0.00016101160099534325", "0.00012047319998329502", "9.1710746627868961e-05", "6.9400854516456082e-05",
          "5.117234536751767e-05", "3.5760360469332141e-05", "2.2409891887940165e-05", "1.063394402439871e-05",
          "0.00012047319998329502", "0.00016101160099534325", "0.00023031245461790857", "0.00050000000000000001"}},
        // 0.9 + 0.1 is 1.0: no upward try; down from 1.0 to 1.3877787807814457e-16 (11 tries).
        {"0.9 from the file",
         0.9,
         {"1.0633944355469384e-05", "9.9999999999948221e-08", "1.0633944355469384e-05", "2.2409892260394674e-05",
          "3.5760360894994414e-05", "5.1172345864123681e-05", "6.9400855112383307e-05", "9.1710747372777978e-05",
          "0.00012047320097650699", "0.00016101160248516123", "0.00023031245759754448", "0.00050000000000000001"}},
        // 0.8999999761581421: one upward try at 0.9999999761581421, then down
        // from there to 0.09999997615814221 (10 tries; the next sum is negative).
        {"0.9 from the dialog",
         double(0.9f),
         {"1.0633947004034887e-05", "1.0000238370895531e-07", "1.0000238370895531e-07", "1.0633947004034887e-05",
          "2.2409895240030906e-05", "3.5760364300292972e-05", "5.117234983697199e-05", "6.9400859879801321e-05",
          "9.171075333205055e-05", "0.00012047320892220382", "0.00016101161440370675", "0.00023031248143463693"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session gives a call log with only this case's tries; the part is rebuilt with a
        // one-unit diagonal.
        session().reset();
        releasePluginState();
        part_ = session().addPart(L"PLATE", L"mm");
        session().addFeature(part_, 1);
        session().setOutline(part_, {0, 0, 0}, {1, 0, 0});
        if (std::string(c.name).find("dialog") != std::string::npos) {
            // The dialog's float is widened when stored, so 0.2f is kept as 0.20000000298023224
            // and gets a ladder of its own.
            state().setTessellationQuality(static_cast<float>(c.quality));
        } else {
            state().settings.tessellationQuality = c.quality;
        }
        EXPECT_EQ(state().settings.tessellationQuality, c.quality);
        int offset = 0;
        tessellate(surface(1, TessScript::failure(PRO_TK_GENERAL_ERROR)), offset);
        EXPECT_EQ(chordHeightsTried(), c.heights);
        EXPECT_EQ(offset, 0);
        EXPECT_TRUE(mesh().meshVertices.empty());
        EXPECT_EQ(session().live(Allocation::TessellationInput), 0u) << "every retry input is freed";
    }
}

TEST_F(SurfaceTessellation, SuccessWithoutATessellationEndsTheTries) {
    // A success without a tessellation ends the tries. The second surface fails twice and then
    // succeeds without one on its third try, so its scripted square is never reached: 1 + 3 calls.
    pro_surface& empty = surface(1, TessScript::withoutTessellation());
    pro_surface& later = surface(2, TessScript::bySequence({{PRO_TK_GENERAL_ERROR, std::nullopt},
                                                             {PRO_TK_E_NOT_FOUND, std::nullopt},
                                                             {PRO_TK_NO_ERROR, std::nullopt},
                                                             {PRO_TK_NO_ERROR, square()}}));
    int offset = 0;
    tessellate(empty, offset);
    EXPECT_EQ(session().callCount("ProSurfaceTessellationGet"), 1u);
    tessellate(later, offset);
    EXPECT_EQ(session().callCount("ProSurfaceTessellationGet"), 4u) << "the third try of the second surface ends it";
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(mesh().meshTriangles.empty());
}

TEST_F(SurfaceTessellation, RetryFindsTheMeshInsideItsWindowAndSkipsNegativeHeights) {
    // Quality 0.95: the first downward try is at 1.05, a negative chord height.
    state().settings.tessellationQuality = 0.95;
    const double coarse = chordHeightFor(1.0, 0.65);
    // The ±0.1% window absorbs the rounding of the summed steps; only the try at 0.65 returns the
    // square.
    pro_surface& windowed = surface(1, TessScript::insideWindow(coarse * 0.999, coarse * 1.001, square()));
    int offset = 0;
    tessellate(windowed, offset);
    const std::vector<std::string> tried = chordHeightsTried();
    ASSERT_EQ(tried.size(), 6u) << "0.95, then no upward try and 1.05, 0.95, 0.85, 0.75, 0.65";
    // The negative try is logged but does not end the ladder.
    EXPECT_LT(std::stod(tried[1]), 0.0);
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(mesh().meshTriangles.size(), 6u);
}

TEST_F(SurfaceTessellation, GeneratedPatchGetsFinerAsQualityRises) {
    // A diagonal of 100 gives the chord heights 5e-2, 1.6101e-2, 6.9401e-3
    // and 2.241e-3; an arc of radius 10 and angle 3 then needs
    // ceil(3 / (2 acos(1 - h / 10))) segments: 15, 27, 41 and 71.
    struct Case {
        double quality;
        std::size_t segments;
    };
    std::size_t previous = 0;
    // Quality 0: h = 0.05 and acos(1 - 0.005) ≈ 0.1, so 3 / 0.2 = 15 segments and two triangles
    // each, 30 triangles. Each quality gets a fresh session and plug-in state, with a diagonal of
    // 100.
    for (const Case c : {Case{0.0, 15}, Case{0.2, 27}, Case{0.5, 41}, Case{0.8, 71}}) {
        const double quality = c.quality;
        session().reset();
        releasePluginState();
        part_ = session().addPart(L"PIPE", L"mm");
        session().addFeature(part_, 1);
        session().setOutline(part_, {0, 0, 0}, {100, 0, 0});
        state().settings.tessellationQuality = quality;
        int offset = 0;
        tessellate(surface(1, curvedPatch(10, 3.0, 50)), offset);
        const std::size_t triangles = mesh().meshTriangles.size() / 3;
        EXPECT_GT(triangles, previous) << quality;
        EXPECT_EQ(triangles, 2u * c.segments);
        previous = triangles;
    }
}

TEST_F(SurfaceTessellation, SurfacesOfAGroupShiftTheirIndicesPastTheVerticesBefore) {
    Mesh six = gridMesh(2, 1);  // 6 vertices, 4 facets
    pro_surface& first = surface(1, TessScript::mesh(square()));
    pro_surface& failing = surface(2, TessScript::failure(PRO_TK_GENERAL_ERROR));
    pro_surface& third = surface(3, TessScript::mesh(six));
    // The failing surface adds nothing, so the third surface's indices are shifted by the square's
    // 4 vertices only: 0..5 become 4..9.
    int offset = 0;
    tessellate(first, offset);
    tessellate(failing, offset);
    tessellate(third, offset);
    EXPECT_EQ(offset, 10);
    // 4 + 6 vertices: 30 coordinates and normals, 20 uv values.
    EXPECT_EQ(mesh().meshVertices.size(), 30u);
    EXPECT_EQ(mesh().meshNormals.size(), 30u);
    EXPECT_EQ(mesh().meshUvs.size(), 20u);
    const std::vector<std::int32_t> expected = {0, 1, 3, 0, 3, 2, 4, 5, 8, 4, 8, 7, 5, 6, 9, 5, 9, 8};
    EXPECT_EQ(mesh().meshTriangles, expected);
    // Index 12 is the x of vertex 4; uv index 7 is the v of vertex 3.
    EXPECT_EQ(mesh().meshVertices[12], 0.0f);  // the third surface's first vertex, x
    EXPECT_EQ(mesh().meshUvs[7], 1.0f);         // the first surface's last v
}

// Tessellations with arrays missing, short or inconsistent: what is appended
// stays one vertex per three floats and no index leaves its surface.
TEST_F(SurfaceTessellation, BadTessellationsAppendConsistentData) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Mesh mesh;
        std::size_t vertexFloats, normalFloats, uvFloats;
        std::vector<std::int32_t> triangles;
        int offset;
    };
    Mesh noNormals = square();
    noNormals.normals.reset();
    Mesh shortNormals = square();
    shortNormals.normals->resize(2);
    Mesh noVertices = square();
    noVertices.vertices.reset();
    Mesh noFacets = square();
    noFacets.facets.reset();
    Mesh zeroVertices = square();
    zeroVertices.vertices->clear();
    Mesh outside = square();
    outside.facets->push_back({1, 4, 2});
    outside.facets->push_back({-1, 0, 1});
    Mesh nanVertex = square();
    (*nanVertex.vertices)[1] = {nan, 0, 0};
    Mesh emptyArrays;
    emptyArrays.vertices.emplace();
    emptyArrays.facets.emplace();
    std::vector<Case> cases;
    // Missing normals append none and short ones append as many as given, while vertices, uvs and
    // facets stay whole; without vertices or facets nothing is appended. Facets with an index
    // outside 0..3 are dropped, and a NaN coordinate is kept with its facets.
    cases.push_back({"no normals", noNormals, 12, 0, 8, {0, 1, 3, 0, 3, 2}, 4});
    cases.push_back({"two normals for four vertices", shortNormals, 12, 6, 8, {0, 1, 3, 0, 3, 2}, 4});
    cases.push_back({"no vertex array", noVertices, 0, 0, 0, {}, 0});
    cases.push_back({"no facet array", noFacets, 0, 0, 0, {}, 0});
    cases.push_back({"no vertices, facets left", zeroVertices, 0, 0, 0, {}, 0});
    cases.push_back({"facets past the vertices", outside, 12, 12, 8, {0, 1, 3, 0, 3, 2}, 4});
    cases.push_back({"a NaN coordinate", nanVertex, 12, 12, 8, {0, 1, 3, 0, 3, 2}, 4});
    cases.push_back({"empty arrays", emptyArrays, 0, 0, 0, {}, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plug-in state is not released between cases, so the arrays are emptied here; no
        // outline is set after the reset, so the part is one unit across.
        mesh().emptyMeshArrays();
        session().reset();
        part_ = session().addPart(L"PLATE", L"mm");
        session().addFeature(part_, 1);
        int offset = 0;
        tessellate(surface(1, TessScript::mesh(c.mesh)), offset);
        EXPECT_EQ(mesh().meshVertices.size(), c.vertexFloats);
        EXPECT_EQ(mesh().meshNormals.size(), c.normalFloats);
        EXPECT_EQ(mesh().meshUvs.size(), c.uvFloats);
        EXPECT_EQ(mesh().meshTriangles, c.triangles);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(session().liveAllocationCount(), 0u) << "arrays read and the tessellation are freed";
    }
}

}  // namespace
