// The host's models: the sample shows every kind of data the plug-in reads,
// the generated assembly grows to any size, and an edit gives Update
// something to send.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/sample_assembly.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "tests/fixtures/scratch.h"

namespace {

using standin::toolkit::session;

// The session is reset on both construction and destruction, so models and textures from one test
// never reach another.
class SampleAssembly : public ::testing::Test {
protected:
    SampleAssembly() { session().reset(); }
    ~SampleAssembly() override { session().reset(); }
    testing_support::ScratchDir scratch_;
};

TEST_F(SampleAssembly, HoldsEveryKindOfDataThePlugInReads) {
    // The scratch path is passed as the folder where the sample writes its files; sample_wood.png
    // and sample.fra are checked there below.
    const host::BuiltModels built = host::buildSampleAssembly(session(), {scratch_.path()});
    ASSERT_EQ(built.models.size(), 4u);
    const pro_model& sample = *session().findModel(built.top);
    EXPECT_EQ(sample.name, L"SAMPLE");
    EXPECT_EQ(sample.features.size(), 5u) << "four components and a feature of its own";
    EXPECT_EQ(sample.simpreps.size(), 1u);
    EXPECT_EQ(sample.savedViewsByName.size(), 2u);

    // models[1] is taken to be the cube; its name is checked first so a different order fails
    // here, not in the counts after it.
    const pro_model& cube = *session().findModel(built.models[1]);
    EXPECT_EQ(cube.name, L"CUBE");
    EXPECT_EQ(cube.surfaces.size(), 6u);
    EXPECT_EQ(cube.bodies.size(), 2u);
    EXPECT_EQ(cube.layers.size(), 1u);
    EXPECT_EQ(cube.edges.size(), 24u);
    // Every face carries a B-spline, one contour and an always-present mesh of 32 facets.
    for (std::size_t i = 0; i < cube.surfaces.size(); ++i) {
        const pro_surface& surface = cube.surfaces.at(i);
        EXPECT_TRUE(surface.bspline.has_value());
        EXPECT_EQ(surface.contours.size(), 1u);
        ASSERT_TRUE(static_cast<bool>(surface.tessellation.always.mesh));
        EXPECT_EQ(surface.tessellation.always.mesh->facets->size(), 32u) << "4 x 4 cells, two triangles each";
    }
    // Only surface 2 is checked for a texture; the texture file must also be registered with the
    // session and written to disk.
    EXPECT_TRUE(cube.surfaces.find(2)->texture.has_value());
    EXPECT_NE(session().findTextureFile(L"sample_wood.png"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(scratch_.path() + "/sample_wood.png"));
    EXPECT_TRUE(std::filesystem::exists(scratch_.path() + "/sample.fra"));
    // rfind with start position 0 can match only at offset 0, so this checks that the file begins
    // with the expected lines.
    EXPECT_EQ(testing_support::readFile(scratch_.path() + "/sample.fra")
                  .rfind(testing_support::textModeBytes("parts: 1\nframes: 25\nMaFrame 1\n"), 0),
              0u);
}

TEST_F(SampleAssembly, TheLargeAssemblyPlacesAsManyComponentsAsAsked) {
    // The top model must hold exactly as many features as the count asked for, here 10000, while
    // the number of models stays at five.
    const host::BuiltModels built = host::buildLargeAssembly(session(), 10000, 2, 1);
    EXPECT_EQ(session().findModel(built.top)->features.size(), 10000u);
    EXPECT_EQ(built.models.size(), 5u) << "four parts and the assembly";
    EXPECT_EQ(session().findModel(built.models[0])->surfaces.size(), 2u);
}

TEST_F(SampleAssembly, AnEditMovesTheFacesAndChangesTheStamp) {
    const host::BuiltModels built = host::buildSampleAssembly(session(), {scratch_.path()});
    ProMdl cube = built.models[1];
    ProVerstamp before = nullptr;
    ASSERT_EQ(ProMdlVerstampGet(cube, &before), PRO_TK_NO_ERROR);
    // face is a reference taken before editModel, so the checks below read the same surface
    // object. That holds only if the edit changes it in place.
    const pro_surface& face = session().findModel(cube)->surfaces.at(0);
    const double z = face.tessellation.always.mesh->vertices->at(0)[2];
    host::editModel(session(), cube);
    ProVerstamp after = nullptr;
    ASSERT_EQ(ProMdlVerstampGet(cube, &after), PRO_TK_NO_ERROR);
    // A result of 0 from ProVerstampEqual is taken to mean the stamps differ, so the edit must
    // give Update a new stamp.
    EXPECT_EQ(ProVerstampEqual(before, after), 0);
    // The edit moves the first mesh vertex and the first B-spline control point up by exactly 1 in
    // z.
    EXPECT_EQ(face.tessellation.always.mesh->vertices->at(0)[2], z + 1);
    EXPECT_EQ(face.bspline->points[0][2], z + 1);
}

}  // namespace
