// The exact faces every fixture builds are geometrically sound: each surface
// faces the way its mesh faces, the mesh's uv pairs are the surface's own
// parameters, and every trim loop closes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/sample_assembly.h"
#include "platform/toolkit/fixtures_nurbs.h"
#include "platform/toolkit/toolkit.h"
#include "tests/fixtures/scratch.h"
#include "tests/host/exact_face_checks.h"

namespace {

using exact_face_checks::exactFaceFaults;
using standin::toolkit::session;
namespace fx = standin::toolkit::fixtures;

// Both the constructor and the destructor reset the shared session, so a test starts with no
// models left from another test and leaves none behind for the next one.
class FixtureGeometry : public ::testing::Test {
protected:
    FixtureGeometry() { session().reset(); }
    ~FixtureGeometry() override { session().reset(); }

    // Faults of every model, and how many exact faces were looked at.
    std::vector<std::string> faultsOf(const std::vector<ProMdl>& models, int& exactFaces) {
        std::vector<std::string> faults;
        // exactFaces is an out parameter, so it is zeroed here and then summed over all the given
        // models rather than just the last one.
        exactFaces = 0;
        for (ProMdl model : models) {
            const pro_model& record = *session().findModel(model);
            // Only surfaces with a B-spline are counted, since those are the faces
            // meshAgainstSurface checks; trim loops are checked on every surface whether counted
            // or not.
            record.surfaces.forEach([&](const pro_surface& s) { exactFaces += s.bspline ? 1 : 0; });
            const std::vector<std::string> more = exactFaceFaults(record);
            faults.insert(faults.end(), more.begin(), more.end());
        }
        return faults;
    }
    // Gives one fault per line, so a failing expectation prints every fault and not just the
    // first.
    static std::string joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    // The temporary folder the sample assembly is built into.
    testing_support::ScratchDir scratch_;
};

TEST_F(FixtureGeometry, TheSampleAssemblysFacesFaceOutAlongTheirMeshesAndCloseTheirLoops) {
    const host::BuiltModels built = host::buildSampleAssembly(session(), {scratch_.path()});
    int exactFaces = 0;
    const std::vector<std::string> faults = faultsOf(built.models, exactFaces);
    EXPECT_TRUE(faults.empty()) << joined(faults);
    // The total spans every model built, so a model that lost or gained an exact face changes it.
    EXPECT_EQ(exactFaces, 13) << "six cube faces, six plate faces, the washer";
}

// Only the edited model is checked, after editModel has changed it, so its mesh and uv pairs must
// still match the surface.
TEST_F(FixtureGeometry, AnEditedSampleFaceStillCarriesItsMesh) {
    const host::BuiltModels built = host::buildSampleAssembly(session(), {scratch_.path()});
    host::editModel(session(), built.models[1]);
    int exactFaces = 0;
    const std::vector<std::string> faults = faultsOf({built.models[1]}, exactFaces);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST_F(FixtureGeometry, TheNurbsFixturesCloseEveryLoop) {
    const std::vector<std::pair<const char*, std::function<ProMdl()>>> fixtures = {
        {"unit cube", [] { return fx::addUnitCubePart(session()); }},
        {"plate with hole", [] { return fx::addPlateWithHole(session()); }},
        {"split surface", [] { return fx::addSplitSurfacePart(session()); }},
        {"loop without gap", [] { return fx::addLoopWithGap(session(), 0); }},
    };
    for (const auto& [name, build] : fixtures) {
        // Each fixture needs a session of its own; the constructor's reset only clears the session
        // before the first one.
        session().reset();
        int exactFaces = 0;
        const std::vector<std::string> faults = faultsOf({build()}, exactFaces);
        EXPECT_TRUE(faults.empty()) << name << ":\n" << joined(faults);
        // Guards against a pass with nothing to check: with no exact faces, an empty fault list
        // would prove nothing about meshes.
        EXPECT_GT(exactFaces, 0) << name;
    }
}

// The 1e-3 gap is far above kJoinTolerance, so exactly two joints fail, listed in loop order;
// comparing the whole list also rules out any mesh fault.
TEST_F(FixtureGeometry, TheLoopWithAGapIsTheOneOpenLoopAndItsGapIsFound) {
    int exactFaces = 0;
    const std::vector<std::string> faults = faultsOf({fx::addLoopWithGap(session(), 1e-3)}, exactFaces);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "GAP surface 1 contour 1: edge 1 ends away from the start of edge 2 (an open loop)",
                          "GAP surface 1 contour 1: edge 2 ends away from the start of edge 3 (an open loop)"}));
}

TEST_F(FixtureGeometry, TheLargeModelsPartsAreExactFacesWithClosedLoops) {
    const host::BuiltModels built = host::buildLargeAssembly(session(), 8, 3, 2);
    ASSERT_EQ(built.models.size(), 5u);
    for (std::size_t p = 0; p < 4; ++p) {
        const pro_model& part = *session().findModel(built.models[p]);
        ASSERT_EQ(part.surfaces.size(), 3u);
        part.surfaces.forEach([&](const pro_surface& s) {
            EXPECT_TRUE(s.bspline.has_value()) << exact_face_checks::faceName(part, s.id);
            EXPECT_EQ(s.contours.size(), 1u) << exact_face_checks::faceName(part, s.id);
        });
    }
    int exactFaces = 0;
    const std::vector<std::string> faults = faultsOf(built.models, exactFaces);
    EXPECT_TRUE(faults.empty()) << joined(faults);
    // Four parts of three exact faces each give 12; the fifth model adds none.
    EXPECT_EQ(exactFaces, 12);
}

}  // namespace
