/*
 * Checks how a DefaultRTModule is written when a noxSceneapi_oo wrapper visits it: one load block
 * named after the module, carrying its import options as typed parameters in a fixed order.
 * recordVisit captures the block as text lines from a RecordingFactory, while the golden tests
 * compare whole scene files made by scene_test::writeScene. The setter tests start from the
 * default recording and expect each case to change one line of it. Setter order, repeated visits,
 * a factory without an interface and unusual module names are each checked against that same block
 * shape.
 */
#include "scene_test_support.h"

#include "LightModule.h"
#include "noxSceneapi_oo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using scene_test::RecordingFactory;

// What the Export route sets: a model in inches, z up.
void setExportOptions(nox::DefaultRTModule& module) {
    module.set_import_mode(true);
    module.set_import_merge_groups(false);
    module.set_import_merge_objects(false);
    module.set_import_adjust_environment(true);
    module.set_import_adjust_camera(true);
    module.set_import_keep_original(true);
    module.set_import_up_vector(2);
    // These values go into the golden file import_export.vlb, so any change here must be matched
    // in that file.
    module.set_meter_scale(39.370079f);
    module.set_import_snap_to_ground(true);
    module.set_ext(false);
}

std::vector<std::string> recordVisit(nox::LightNode& node) {
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    // The wrapper is built before this, so anything the factory recorded until now is dropped and
    // only the visit's own calls come back.
    factory.scene.calls.clear();
    wrapper.visit(&node);
    return factory.scene.calls;
}

TEST(ImportModule, DefaultsReachTheSceneFile) {
    scene_test::expectGolden(scene_test::writeScene([](nox::noxSceneapi_oo& w) {
                                 nox::DefaultRTModule module;
                                 w.visit(&module);
                             }),
                             "import_defaults.vlb");
}

TEST(ImportModule, ExportOptionsReachTheSceneFile) {
    scene_test::expectGolden(scene_test::writeScene([](nox::noxSceneapi_oo& w) {
                                 nox::DefaultRTModule module;
                                 setExportOptions(module);
                                 w.visit(&module);
                             }),
                             "import_export.vlb");
}

TEST(ImportModule, DefaultsInOrderWithTheirValueCodes) {
    nox::DefaultRTModule module;
    EXPECT_EQ(module.name(), "noxrtopt.so");
    EXPECT_THAT(recordVisit(module),
                ElementsAre("begin_load 'noxrtopt.so'",
                            "set_parameter 'import_mode' 7 bool 1",
                            "set_parameter 'import_merge_groups' 7 bool 1",
                            "set_parameter 'import_merge_objects' 7 bool 1",
                            "set_parameter 'import_up_vector' 6 int 0",
                            "set_parameter 'meter_scale' 3 float 1",
                            "set_parameter 'import_keep_original' 7 bool 0",
                            "set_parameter 'import_center_geometry' 7 bool 1",
                            "set_parameter 'import_snap_to_ground' 7 bool 0",
                            "set_parameter 'import_adjust_camera' 7 bool 1",
                            "set_parameter 'import_adjust_environment' 7 bool 1",
                            "set_parameter 'ext' 7 bool 1",
                            "end_load"));
}

// Each setter changes its own option and nothing else, whatever the order
// of the calls; the options always leave in the same order.
TEST(ImportModule, EverySetterChangesOnlyItsOption) {
    // One setter call, the index of the line it must change and that line's expected text.
    const struct {
        std::function<void(nox::DefaultRTModule&)> set;
        size_t line;  // in the recorded visit
        std::string sent;
    } cases[] = {
        {[](nox::DefaultRTModule& m) { m.set_import_mode(false); }, 1, "set_parameter 'import_mode' 7 bool 0"},
        {[](nox::DefaultRTModule& m) { m.set_import_merge_groups(false); }, 2, "set_parameter 'import_merge_groups' 7 bool 0"},
        {[](nox::DefaultRTModule& m) { m.set_import_merge_objects(false); }, 3, "set_parameter 'import_merge_objects' 7 bool 0"},
        {[](nox::DefaultRTModule& m) { m.set_import_up_vector(2); }, 4, "set_parameter 'import_up_vector' 6 int 2"},
        {[](nox::DefaultRTModule& m) { m.set_import_up_vector(-7); }, 4, "set_parameter 'import_up_vector' 6 int -7"},
        {[](nox::DefaultRTModule& m) { m.set_meter_scale(1000.0f); }, 5, "set_parameter 'meter_scale' 3 float 1000"},
        {[](nox::DefaultRTModule& m) { m.set_import_keep_original(true); }, 6, "set_parameter 'import_keep_original' 7 bool 1"},
        {[](nox::DefaultRTModule& m) { m.set_import_snap_to_ground(true); }, 8, "set_parameter 'import_snap_to_ground' 7 bool 1"},
        {[](nox::DefaultRTModule& m) { m.set_import_adjust_camera(false); }, 9, "set_parameter 'import_adjust_camera' 7 bool 0"},
        {[](nox::DefaultRTModule& m) { m.set_import_adjust_environment(false); }, 10, "set_parameter 'import_adjust_environment' 7 bool 0"},
        {[](nox::DefaultRTModule& m) { m.set_ext(false); }, 11, "set_parameter 'ext' 7 bool 0"},
    };
    nox::DefaultRTModule defaults;
    const std::vector<std::string> expectedDefaults = recordVisit(defaults);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // A fresh module per case, so an earlier case's setting cannot leak into the next
        // recording.
        nox::DefaultRTModule module;
        c.set(module);
        std::vector<std::string> expected = expectedDefaults;
        expected[c.line] = c.sent;
        EXPECT_THAT(recordVisit(module), ElementsAreArray(expected));
    }
}

// Applies the setExportOptions settings in reverse order. The recorded block must be identical,
// because options leave in the module's own order and not in the order they were set.
TEST(ImportModule, SetterOrderDoesNotChangeTheBlock) {
    nox::DefaultRTModule inOrder;
    setExportOptions(inOrder);
    nox::DefaultRTModule reversed;
    reversed.set_ext(false);
    reversed.set_import_snap_to_ground(true);
    reversed.set_meter_scale(39.370079f);
    reversed.set_import_up_vector(2);
    reversed.set_import_keep_original(true);
    reversed.set_import_adjust_camera(true);
    reversed.set_import_adjust_environment(true);
    reversed.set_import_merge_objects(false);
    reversed.set_import_merge_groups(false);
    reversed.set_import_mode(true);
    const auto calls = recordVisit(reversed);
    EXPECT_EQ(calls, recordVisit(inOrder));
    // ext goes out last among the options, right before end_load, even though it was set first
    // here.
    EXPECT_EQ(calls.at(calls.size() - 2), "set_parameter 'ext' 7 bool 0");
}

// One wrapper visits the same module twice, and the second block must equal the first, so visiting
// changes nothing that affects the output.
TEST(ImportModule, VisitingTwiceSendsTheSameBlockTwice) {
    nox::DefaultRTModule module;
    const auto once = recordVisit(module);
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    factory.scene.calls.clear();
    wrapper.visit(&module);
    wrapper.visit(&module);
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(factory.scene.calls, twice);
}

// A factory built with false offers no interface, so the wrapper's visit sends nothing. The
// module's own visit with a null wrapper must also return without recording anything.
TEST(ImportModule, NodeOperationsAndAWrapperWithoutInterface) {
    nox::DefaultRTModule module;
    module.hook_1();
    EXPECT_FALSE(module.query_flag_2());
    RecordingFactory factory(false);
    nox::noxSceneapi_oo wrapper(&factory);
    wrapper.visit(&module);  // nothing to send to, nothing sent
    module.visit(nullptr);
    EXPECT_TRUE(factory.scene.calls.empty());
}

// Any module name, quoted, non-ASCII or larger than the writer's buffers,
// gives a load block in a defined form.
TEST(ImportModule, ModuleNamesOfAnyFormLeaveADefinedBlock) {
    // Writes exactly one integer option, so every block ends with the same known tail whatever the
    // name.
    struct NamedModule : nox::LightModule {
        using nox::LightModule::LightModule;
        void write_options(nox::noxSceneapi_oo* w) override { w->set_int_param("n", 1); }
    };
    const std::string huge(2 * 1024 * 1024, 'm');
    // A plain name is written in quotes. A name holding a quote or a non-ASCII byte is written as
    // xX followed by its bytes in lowercase hex: "a\"b" gives 61 22 62, and the bytes C3 A9 give
    // c3a9. The 2 MiB name takes the hex form too.
    const scene_test::NameCase cases[] = {
        {"plain.so", "load \"plain.so\" {\n"},
        {"a\"b", "load xX612262 {\n"},
        {"\xC3\xA9", "load xXc3a9 {\n"},
        // Quoted, the name would not fit one print: it leaves in hex form.
        {huge, "load " + scene_test::hexName(huge) + " {\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        NamedModule module(c.name);
        const std::string scene = scene_test::writeScene([&](nox::noxSceneapi_oo& w) { w.visit(&module); });
        const std::string tail = "\"n\" 1,\n}\n";
        // Only the first load block is checked from its start. The tail check confirms the block
        // was closed even when the name is huge.
        const auto start = scene.find("load ");
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(scene.compare(start, c.expected.size(), c.expected), 0);
        EXPECT_EQ(scene.substr(scene.size() - tail.size()), tail);
    }
}

}  // namespace
