// The "nurbs" objects of generated parts, written by the scene-file writer
// and compared byte for byte.

#include <memory>

#include "creo_plugin/MaterialEmit.h"
#include "creo_plugin/NurbsSurfaces.h"
#include "tests/creo_plugin/nurbs_test_support.h"

namespace {

namespace fx = standin::toolkit::fixtures;

class NurbsGoldenTest : public testing_support::PluginTest {
protected:
    void TearDown() override {
        auto& s = standin::toolkit::session();
        EXPECT_EQ(s.liveAllocationCount(), 0u);
        EXPECT_TRUE(s.misuses().empty());
    }

    // The scene file holding the NURBS objects of the surfaces `surfaceIds`
    // of `part`, sent as one mesh job of all its surfaces.
    std::string sceneOf(ProMdl part, const std::vector<int>& surfaceIds) {
        PluginState& state = *getPluginState();
        std::set<int> ids;
        std::vector<ProSurface> surfaces;
        // Every surface of the part goes into the job list and id set, not only the ones emitted,
        // so `collectNurbsSurfaces` sees the whole mesh job when it ties interface surfaces back
        // to model surfaces.
        part->surfaces.forEach([&](pro_surface& s) {
            surfaces.push_back(&s);
            ids.insert(s.id);
        });
        const std::string path = (folder_.path() / "nurbs.vlb").string();
        {
            nox::LightFileFactory factory(path);
            nox::noxSceneapi_oo wrapper(&factory);
            // The state points at a wrapper on the stack; it is reset to null before the block
            // ends so the state never keeps a pointer to a destroyed wrapper.
            state.sceneWrapper = &wrapper;
            EdgeIndexMap edges;
            NurbsSurfaceMap nurbs;
            ProIntfData intfData = collectNurbsSurfaces(state, part, ids, surfaces, edges, nurbs);
            for (int id : surfaceIds) {
                // An empty `MaterialRecord` is passed, so each golden file holds only the default
                // material block.
                emitSurfaceNurbs(state, part->surfaces.find(id), MaterialRecord{}, part, "PART", intfData, edges, ids,
                                 nurbs);
            }
            // The handle can be null when its allocation fails, and it is freed only after every
            // emit call has used it.
            if (intfData != nullptr) ProIntfDataFree(intfData);
            state.sceneWrapper = nullptr;
        }
        return testing_support::readBytes(path);
    }
};

TEST_F(NurbsGoldenTest, CubeFace) {
    // Only surface 2 of the unit cube is emitted, though all six were collected.
    testing_support::expectMatchesGolden(sceneOf(fx::addUnitCubePart(standin::toolkit::session()), {2}),
                                         "nurbs_cube_face.vlb");
}

TEST_F(NurbsGoldenTest, PlateWithHole) {
    testing_support::expectMatchesGolden(sceneOf(fx::addPlateWithHole(standin::toolkit::session()), {1}),
                                         "nurbs_plate_with_hole.vlb");
}

TEST_F(NurbsGoldenTest, SplitSurface) {
    // Both surfaces of the split part are emitted in id order, so the file holds the halves mapped
    // to surface 1 first.
    testing_support::expectMatchesGolden(sceneOf(fx::addSplitSurfacePart(standin::toolkit::session()), {1, 2}),
                                         "nurbs_split_surface.vlb");
}

}  // namespace
