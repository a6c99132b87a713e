// Export end to end: the routes and the walk over the two-level fixture into
// a scene file, read back by the renderer's reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "route_test_support.h"

namespace {

using namespace standin::toolkit;
using route_test::animationsBelow;
using route_test::groupNames;
using route_test::modelGroup;
using route_test::readBack;
using route_test::trianglesBelow;

class ExportRoute : public route_test::RouteTest {};

using Names = std::vector<std::string>;

// Compares the whole exported byte stream of the car with the stored file, so any change to group
// order, naming or number formatting in the writer fails here before the finer cases below.
TEST_F(ExportRoute, TwoLevelAssemblyMatchesItsGoldenFile) {
    openCar();
    testing_support::expectMatchesGolden(exportScene(), "two_level_car.vlb");
}

TEST_F(ExportRoute, ComponentsBecomeNestedGroupsPlacedRelativeToTheirParents) {
    openCar();
    // readBack parses the exported bytes with the renderer's reader, so every check in this case
    // is made on what a renderer would actually load.
    const renderer::Scene scene = readBack(exportScene());
    ASSERT_EQ(scene.root.groups.size(), 1u);
    const renderer::Group& car = modelGroup(scene);
    EXPECT_EQ(car.name, "CAR");
    // The lamp's layer hides it; the spare is sent without geometry; the
    // axle's own geometry follows its group; the top model's comes last.
    EXPECT_EQ(groupNames(car), (Names{"BRACKET", "BRACKET", "AXLE", "AXLE", "SPARE", "CAR"}));
    EXPECT_GT(trianglesBelow(car.groups[0]), 0u);
    EXPECT_EQ(trianglesBelow(car.groups[0]), trianglesBelow(car.groups[1]));
    EXPECT_EQ(trianglesBelow(car.groups[4]), 0u);
    // Entry 12 of a transform carries the placement the cases check: the brackets stand at 10 and
    // 20 and the axle at 30.
    EXPECT_EQ(car.groups[0].transform[12], 10.0);
    EXPECT_EQ(car.groups[1].transform[12], 20.0);

    const renderer::Group& axle = car.groups[2];
    EXPECT_EQ(axle.flags, 0x8000u);
    EXPECT_EQ(axle.transform[12], 30.0);
    ASSERT_EQ(groupNames(axle), (Names{"WHEEL"}));
    // The wheel is placed inside the axle's group, so its entry 12 is 0 and not the axle's 30; its
    // offset of 5 shows in entry 13 instead.
    EXPECT_EQ(axle.groups[0].transform[12], 0.0) << "relative to the axle, not to the car";
    EXPECT_EQ(axle.groups[0].transform[13], 5.0);
    EXPECT_GT(trianglesBelow(axle.groups[0]), 0u);
    EXPECT_EQ(car.groups[3].transform[12], 30.0) << "the axle's own geometry stands where the axle does";
    EXPECT_GT(trianglesBelow(car.groups[3]), 0u);
    // For the car's "mm" unit the meter scale is 1000, the same value the unit cases further down
    // expect for "mm".
    EXPECT_EQ(scene.meterScale(), 1000.0);
}

TEST_F(ExportRoute, APartExportsAloneWithTheIdentity) {
    ProMdl part = addGridSolid(L"PLATE", 1, 1, 1, 1);
    session().setCurrent(part);
    const renderer::Scene scene = readBack(exportScene());
    const renderer::Group& plate = modelGroup(scene);
    ASSERT_EQ(groupNames(plate), (Names{"PLATE"}));
    // A lone part gets one group for its own geometry, and that group's transform is exactly the
    // identity matrix.
    EXPECT_EQ(plate.groups[0].transform, renderer::identityMatrix());
    EXPECT_GT(trianglesBelow(plate), 0u);
    // No feature visit is made for a part, because a part has no components to walk.
    EXPECT_EQ(session().callCount("ProSolidFeatVisit"), 0u);
}

// Model names hold up to 31 characters; a component's group keeps them all.
TEST_F(ExportRoute, AComponentGroupKeepsAllThirtyOneCharactersOfItsModelsName) {
    // One less than PRO_NAME_SIZE is the longest name the comment above allows; the model name is
    // all 'W' so the narrowed name can be compared char for char.
    const std::wstring longest(PRO_NAME_SIZE - 1, L'W');
    ProMdl top = session().addAssembly(L"TOP", L"mm");
    session().addComponent(top, 11, addGridSolid(longest, 1, 1, 1, 1));
    session().setCurrent(top);
    const renderer::Scene scene = readBack(exportScene());
    // The component's group comes first, then the top model's own geometry group, as in the car
    // case.
    EXPECT_EQ(groupNames(modelGroup(scene)), (Names{std::string(PRO_NAME_SIZE - 1, 'W'), "TOP"}));
}

TEST_F(ExportRoute, AModeThatIsNeitherPartNorAssemblySendsOnlyTheRootGroup) {
    TwoLevelAssembly car = openCar();
    // Mode 3 is neither the part nor the assembly mode, so the walk adds nothing beneath the root
    // group.
    session().setCurrent(car.car, 3);
    const renderer::Scene scene = readBack(exportScene());
    EXPECT_EQ(modelGroup(scene).name, "CAR");
    EXPECT_TRUE(modelGroup(scene).groups.empty());
}

TEST_F(ExportRoute, LayersHideAComponentWithEverythingBelowIt) {
    TwoLevelAssembly car = openCar();
    // The axle on a shown and a hidden layer: gone with its wheel.
    session().addLayer(car.car, L"HALF", 2, {LayerItem{kItemFeature, 13}});
    // An item status other than 1 hides the second bracket.
    session().setLayerItemStatus(car.car, kItemFeature, 12, 0);
    const renderer::Scene scene = readBack(exportScene());
    // Both AXLE groups (the component and its own geometry) are gone along with the wheel, and the
    // second bracket has gone too; only the first bracket, the spare and the car remain.
    EXPECT_EQ(groupNames(modelGroup(scene)), (Names{"BRACKET", "SPARE", "CAR"}));
    // The layer arrays read while deciding visibility must all be released by the time the export
    // returns.
    EXPECT_EQ(session().liveArrayCount(), 0u) << "every layer array is freed";
}

TEST_F(ExportRoute, AnUnreadableLayerStatusHidesNothing) {
    TwoLevelAssembly car = openCar();
    session().addLayer(car.car, L"UNKNOWN", std::nullopt, {LayerItem{kItemFeature, 11}});
    session().setLayerItemStatus(car.car, kItemFeature, 12, std::nullopt);
    const renderer::Scene scene = readBack(exportScene());
    // A status that cannot be read leaves each component shown, so the names match the car case
    // exactly.
    EXPECT_EQ(groupNames(modelGroup(scene)), (Names{"BRACKET", "BRACKET", "AXLE", "AXLE", "SPARE", "CAR"}));
}

// Without its layer item a component is hidden by no layer, and no layer
// query is made with an item that was not made.
TEST_F(ExportRoute, AComponentWhoseLayerItemCannotBeMadeIsShown) {
    TwoLevelAssembly car = openCar();
    session().addLayer(car.car, L"HALF", 2, {LayerItem{kItemFeature, 13}});
    session().setLayerItemStatus(car.car, kItemFeature, 12, 0);
    session().failCall("ProLayerItemInit", -1);
    const renderer::Scene scene = readBack(exportScene());
    // LAMP reappears here, since its hiding layer is no longer consulted once the item cannot be
    // made.
    EXPECT_EQ(groupNames(modelGroup(scene)), (Names{"BRACKET", "BRACKET", "AXLE", "AXLE", "LAMP", "SPARE", "CAR"}))
        << "the lamp's hidden layer, the item status of the second bracket and the axle's hidden layer hide nothing";
    EXPECT_GT(session().callCount("ProLayerItemInit"), 0u);
    // Because no item exists, neither layer query runs at all, not even once with an item that
    // failed.
    EXPECT_EQ(session().callCount("ProLayeritemStatusGet"), 0u);
    EXPECT_EQ(session().callCount("ProLayeritemLayersGet"), 0u);
}

TEST_F(ExportRoute, SuppressedAndUnreadableComponentsAreSkipped) {
    TwoLevelAssembly car = openCar();
    // Feature 11, the first bracket, gets status 2, which counts as suppressed; feature 12, the
    // second bracket, loses its model and cannot be read. Both brackets then drop out.
    session().findModel(car.car)->features.find(11)->status = 2;
    session().findModel(car.car)->features.find(12)->componentModel = nullptr;
    const renderer::Scene scene = readBack(exportScene());
    EXPECT_EQ(groupNames(modelGroup(scene)), (Names{"AXLE", "AXLE", "SPARE", "CAR"}));
}

TEST_F(ExportRoute, ActionsOfTheRepresentationUnderAnotherDefault) {
    TwoLevelAssembly car = openCar();
    // Default 0: the root's own visibility decides (the id is not -1, so
    // hidden); action 1 inverts it, 3 hides, any other shows.
    session().findModel(car.car)->simpreps.find(4)->defaultAction = 0;
    auto& items = session().findModel(car.car)->simpreps.find(4)->items;
    SimprepItem invert;
    // A path of one id addresses the first bracket directly under the root.
    invert.pathIds = {11};
    invert.pathSize = 1;
    invert.action.type = 1;
    // The copy keeps pathSize 1 and gets a new id and action: id 13 is the axle, and action 7 is
    // one of the "any other" actions that show.
    SimprepItem show = invert;
    show.pathIds = {13};
    show.action.type = 7;
    items.push_back(invert);
    items.push_back(show);
    const renderer::Scene scene = readBack(exportScene());
    const renderer::Group& top = modelGroup(scene);
    ASSERT_EQ(groupNames(top), (Names{"BRACKET", "BRACKET", "AXLE", "AXLE", "SPARE", "CAR"}));
    EXPECT_GT(trianglesBelow(top.groups[0]), 0u) << "inverted from hidden";
    // Bracket 12 has no item, so it takes the root's hidden state under default 0.
    EXPECT_EQ(trianglesBelow(top.groups[1]), 0u) << "inherits the hidden root";
    EXPECT_GT(trianglesBelow(top.groups[2]), 0u) << "shown, and its wheel with it";
    EXPECT_EQ(trianglesBelow(top.groups[4]), 0u);
}

struct RepCase {
    const char* what;
    int representations;
    std::optional<int> choice;  // scripted answer; -3 cancels
    // Whether the export produces any bytes at all; a cancelled choice must write nothing.
    bool written;
    // Whether the spare's group has triangles: it does with no representation or the master (id
    // -1), and not with the fixture's representation 4.
    bool spareHasGeometry;
};

class ExportRepresentations : public ExportRoute, public ::testing::WithParamInterface<RepCase> {};

TEST_P(ExportRepresentations, ChooseOrCancel) {
    const RepCase& c = GetParam();
    TwoLevelAssembly car = openCar();
    // Zero clears the car's table, one leaves the fixture's single representation, and two adds a
    // MASTER with id -1 so the choice is asked.
    if (c.representations == 0) session().findModel(car.car)->simpreps = IdTable<SimpRep>();
    if (c.representations == 2) session().addSimprep(car.car, -1, L"MASTER", 2, {});
    // Without a scripted choice, nothing is answered; this holds only for the cases with zero or
    // one representation.
    if (c.choice) {
        if (*c.choice == PRO_TK_USER_ABORT) {
            session().answerSimprep(PRO_TK_USER_ABORT);
        } else {
            session().answerSimprep(PRO_TK_NO_ERROR, *c.choice);
        }
    }
    state().versionStamps.clear();
    const std::string bytes = exportScene();
    // Only the cancelled case expects empty bytes; it returns early because there is no scene to
    // read back.
    ASSERT_EQ(!bytes.empty(), c.written) << c.what;
    if (!c.written) return;
    const renderer::Scene scene = readBack(bytes);
    const renderer::Group& top = modelGroup(scene);
    ASSERT_EQ(groupNames(top), (Names{"BRACKET", "BRACKET", "AXLE", "AXLE", "SPARE", "CAR"}));
    // For example, choosing 4 hides the spare's geometry, so its group is kept by name but holds 0
    // triangles.
    EXPECT_EQ(trianglesBelow(top.groups[4]) > 0, c.spareHasGeometry) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportRepresentations,
                         ::testing::Values(RepCase{"none", 0, std::nullopt, true, true},
                                           RepCase{"one, used without asking", 1, std::nullopt, true, false},
                                           RepCase{"several, the master chosen", 2, -1, true, true},
                                           RepCase{"several, the first chosen", 2, 4, true, false},
                                           RepCase{"several, cancelled", 2, PRO_TK_USER_ABORT, false, false}));

struct UnitCase {
    const wchar_t* unit;
    double scale;
};

class ExportUnits : public ExportRoute, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(ExportUnits, MeterScaleFollowsTheLengthUnit) {
    TwoLevelAssembly car = openCar();
    // The unit string is set as given; "MM" in capitals is not read as millimetres and falls back
    // to a scale of 1.
    session().setUnit(car.car, std::wstring(GetParam().unit));
    // The writer keeps six digits of a float.
    EXPECT_NEAR(readBack(exportScene()).meterScale(), GetParam().scale, GetParam().scale * 1e-6);
}

// The tolerance is relative: for inches it is about 3.9e-5 around 39.370079.
INSTANTIATE_TEST_SUITE_P(Units, ExportUnits,
                         ::testing::Values(UnitCase{L"mm", 1000.0}, UnitCase{L"in", 39.370079},
                                           UnitCase{L"m", 1.0}, UnitCase{L"MM", 1.0}));

TEST_F(ExportRoute, FramesOfThePromptAnimateTwoComponentsWhileTheirModelIsCurrent) {
    const TwoLevelAssembly first = openCar();
    promptForFrames();
    const renderer::Scene scene = readBack(exportScene());
    const renderer::Group& top = modelGroup(scene);
    ASSERT_EQ(groupNames(top).size(), 6u);
    EXPECT_EQ(animationsBelow(top.groups[0]), 1u) << "the first bracket moves";
    EXPECT_EQ(animationsBelow(top.groups[1]), 0u);
    EXPECT_EQ(animationsBelow(top.groups[2]), 1u) << "the wheel in the axle moves";
    // Exactly two animations in the whole tree: one on the first bracket and one on the wheel,
    // none elsewhere.
    EXPECT_EQ(animationsBelow(top), 2u);

    // With the prompt off, the frames of the earlier prompt go on serving
    // their model, and only it: another model with the same component ids
    // gets none, nor does the first one afterwards.
    state().settings.promptForMechanism = false;
    EXPECT_EQ(animationsBelow(modelGroup(readBack(exportScene()))), 2u);
    // Opening the car again makes a second model with the same component ids the current one.
    openCar();
    EXPECT_EQ(animationsBelow(modelGroup(readBack(exportScene()))), 0u) << "another model";
    session().setCurrent(first.car);
    // Going back to the first model does not bring its frames back, since they were dropped when
    // the other model was exported.
    EXPECT_EQ(animationsBelow(modelGroup(readBack(exportScene()))), 0u) << "dropped, not set aside";
}

// Records with numbers that are not finite are left out of the frames, so
// the scene holds only numbers a renderer reads.
TEST_F(ExportRoute, FrameRecordsThatAreNotFiniteLeaveTheSceneOut) {
    openCar();
    // Each of the three extra records holds one number that is not finite: nan, -inf, or 1e999,
    // which overflows to infinity when parsed. All three are left out, leaving the fixture's
    // records.
    promptForFrames(standin::toolkit::twoLevelFrameFile() + "MaFrame 4\n" +
                    "Part: 1 (11) nan 0 0 0 1 0 0 0 1 13 0 0\n" + "Part: 1 (11) 1 0 0 0 1 0 0 0 1 -inf 0 0\n" +
                    "Part: 2 (13 21) 1 0 0 0 1 0 0 0 1 30 1e999 0\n");
    const renderer::Scene scene = readBack(exportScene());
    const renderer::Group& top = modelGroup(scene);
    ASSERT_EQ(groupNames(top).size(), 6u);
    // The first bracket and the wheel inside the axle are the two components the records move.
    for (const renderer::Group* moved : {&top.groups[0], &top.groups[2].groups[0]}) {
        ASSERT_EQ(moved->animations.size(), 1u) << moved->name;
        const renderer::Animation& animation = moved->animations.front();
        EXPECT_EQ(animation.matrices.size(), 3u) << moved->name << ": the fixture's three records only";
        for (const renderer::Matrix& matrix : animation.matrices) {
            for (const double number : matrix) EXPECT_TRUE(std::isfinite(number)) << moved->name;
        }
    }
}

TEST_F(ExportRoute, NoPathNoModelOrACancelledPromptWriteNothing) {
    TwoLevelAssembly car = openCar();
    // With an empty export path the route stops before it even asks for the current model.
    state().setExportPath(std::wstring());
    exportToSceneFile(state());
    EXPECT_EQ(session().callCount("ProMdlCurrentGet"), 0u);

    session().setCurrent(nullptr);
    EXPECT_EQ(exportScene(), "");

    session().setCurrent(car.car);
    state().settings.promptForMechanism = true;
    // Cancelling the animation prompt ends the route before any representation data is read, as
    // the zero count below checks.
    session().user().press("Vellora_Animation", "Vellora_Animation_Cancel");
    EXPECT_EQ(exportScene(), "");
    EXPECT_EQ(session().callCount("ProSimprepdataGet"), 0u);
}

TEST_F(ExportRoute, AFileThatCannotBeOpenedEndsTheRouteCleanly) {
    openCar();
    // Only marks an entry so the test can see it survive: a failed open must leave the stamps map
    // as it was.
    const ProVerstamp kept = reinterpret_cast<ProVerstamp>(0x1);
    ComponentPath key{};
    state().versionStamps[key] = kept;
    // The folder "missing" does not exist, so opening the file fails; the message goes to stderr
    // and nothing is thrown.
    state().setExportPath(testing_support::widen((folder_.path() / "missing" / "scene.vlb").string()));
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(exportToSceneFile(state()));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("could not open file"), std::string::npos) << told;
    ASSERT_EQ(state().versionStamps.size(), 1u);
    EXPECT_EQ(state().versionStamps.begin()->second, kept);
}

// A path of the working folder of exactly `bytes` UTF-8 bytes, through
// folders named with 'u' umlauts (two bytes each, one in the ANSI code page);
// the folders exist, the file does not.
std::string pathOfUtf8Bytes(const std::filesystem::path& folder, std::size_t bytes) {
    std::string path = folder.u8string();
    std::string name;
    for (int i = 0; i < 100; ++i) name += "\xC3\xBC";
    while (bytes - path.size() > 1 + name.size() + 1 + 20) path += "/" + name;
    std::filesystem::create_directories(testing_support::fsPath(path));
    // Fills the rest with 'x' before ".vlb". In the trace above that gives 1023 - 844 - 1 - 4 =
    // 174 x's, for exactly 1023 bytes.
    return path + "/" + std::string(bytes - path.size() - 1 - 4, 'x') + ".vlb";
}

// The file factory takes the path as UTF-8 with its terminator in 1024
// bytes: 1023 bytes are written, 1024 refused rather than cut.
TEST_F(ExportRoute, ExportPathsFitInto1023Utf8Bytes) {
#ifdef _WIN32
    GTEST_SKIP() << "the folders exceed what Windows paths hold without long-path support";
#endif
    openCar();
    const std::string fits = pathOfUtf8Bytes(folder_.path(), 1023);
    ASSERT_EQ(fits.size(), 1023u);
    state().setExportPath(testing_support::widen(fits));
    EXPECT_EQ(exportToSceneFile(state()).kind, nox::FileEnding::Written);
    // rfind at position 0 checks that the written file starts with the scene header.
    EXPECT_EQ(testing_support::readBytes(testing_support::fsPath(fits)).rfind("//---corvan:dal:7---", 0), 0u);

    const std::string tooLong = pathOfUtf8Bytes(folder_.path(), 1024);
    ASSERT_EQ(tooLong.size(), 1024u);
    // The 1024-byte path runs through the same folders as the 1023-byte one, so removing the
    // written file leaves that folder empty before the refused export.
    const std::filesystem::path folder = testing_support::fsPath(tooLong).parent_path();
    std::filesystem::remove(testing_support::fsPath(fits));
    state().setExportPath(testing_support::widen(tooLong));
    testing::internal::CaptureStderr();
    const nox::FileEnding ending = exportToSceneFile(state());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ending.kind, nox::FileEnding::NotWritten);
    EXPECT_NE(told.find("the file name is too long"), std::string::npos) << told;
    // If the name had been shortened instead of refused, a file would appear in this folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no file under a shortened name";
}

TEST_F(ExportRoute, ExportLeavesTheStampsOfTheLastLiveSendAlone) {
    TwoLevelAssembly car = openCar();
    ComponentPath bracket{};
    const int ids[] = {11};
    ProAsmcomppathInit(car.car, ids, 1, &bracket);
    ProVerstamp old = nullptr;
    ProMdlVerstampGet(car.bracket, &old);
    state().versionStamps[bracket] = old;
    // Touching the bracket gives it a new version stamp, so an export that updated the map would
    // replace the stored one.
    session().touch(car.bracket);
    EXPECT_FALSE(exportScene().empty());
    ASSERT_EQ(state().versionStamps.size(), 1u);
    EXPECT_EQ(state().versionStamps.begin()->second, old);
}

TEST_F(ExportRoute, TwoExportsInARowWriteTheSameFile) {
    openCar();
    const std::string first = exportScene();
    // A second export of the unchanged model must give identical bytes, so nothing in the output
    // may depend on earlier exports.
    EXPECT_EQ(exportScene(), first);
}

}  // namespace
