/*
 * Checks how the object wrapper turns its calls into calls on the scene interface.
 * RecordingFactory supplies an interface that records each call it gets as one text line, and each
 * test compares those lines. Other tests write a whole scene through the file writer and compare
 * it with a golden file. Tests that look only at later calls clear the record after construction,
 * because constructing a wrapper already sends the attach and banner calls.
 */
#include "scene_test_support.h"

#include "noxSceneapi_oo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using scene_test::RecordingFactory;

// Banner the wrapper prints through print_message once it is attached; the construction test
// expects it in quotes.
const char* const kBanner = "Vellora SceneApi oo 10.2.25  (built Mon Nov 11 11:29:17 2019)";

// A setter call and the one call it must send to the interface.
struct SetterCase {
    // Runs one setter and returns its result, which must be true for the case to pass.
    std::function<bool()> call;
    // The recorded line the setter must produce, and the only line expected after it.
    std::string sent;
};

// N is deduced from the array of cases, so each test can pass a plain array.
template <size_t N>
void expectEachSendsOneCall(RecordingFactory& factory, const SetterCase (&cases)[N]) {
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.sent);
        // Clearing before each case means only the lines of the current call are compared.
        factory.scene.calls.clear();
        EXPECT_TRUE(c.call());
        // ElementsAre with a single entry also fails when the setter sends no call or more than
        // one.
        EXPECT_THAT(factory.scene.calls, ElementsAre(c.sent));
    }
}

// The lambda does nothing, so the golden file holds only what construction writes.
TEST(Wrapper, NewWrapperWritesHeaderBannerAndVersion) {
    scene_test::expectGolden(scene_test::writeScene([](nox::noxSceneapi_oo&) {}),
                             "wrapper_header.vlb");
}

// Construction asks the factory once for an interface, calls on_attach with the wrapper, and then
// sends the banner and version 9, in that order.
TEST(Wrapper, ConstructionAttachesThenAnnounces) {
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    EXPECT_EQ(wrapper.get_api(), &factory.scene);
    EXPECT_EQ(factory.create_calls, 1);
    EXPECT_EQ(factory.attach_calls, 1);
    EXPECT_EQ(factory.attached_wrapper, &wrapper);
    EXPECT_EQ(factory.release_calls, 0);
    // The on_attach line is recorded first, so the attach happens before anything is announced.
    EXPECT_THAT(factory.scene.calls,
                ElementsAre("on_attach", "print_message '" + std::string(kBanner) + "'", "version 9"));
}

// RecordingFactory(false) gives a factory that creates no interface, so on_attach is never called.
TEST(Wrapper, FactoryWithoutInterfaceLeavesAnEmptyWrapper) {
    RecordingFactory factory(false);
    nox::noxSceneapi_oo wrapper(&factory);
    EXPECT_EQ(wrapper.get_api(), nullptr);
    EXPECT_EQ(factory.create_calls, 1);
    EXPECT_EQ(factory.attach_calls, 0);

    // Every operation stays safe and sends nothing.
    const float f3[3] = {1, 2, 3};
    const double d3[3] = {1, 2, 3};
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(wrapper.begin_group("g"));
    EXPECT_FALSE(wrapper.set_string_param("s", "v"));
    EXPECT_FALSE(wrapper.set_float3_param("f3", f3));
    EXPECT_FALSE(wrapper.set_double3_param("d3", d3));
    EXPECT_FALSE(wrapper.set_int_array_param("ia", {1, 2}));
    // The id counters still run without an interface: next_id and begin_shader both return 1 here.
    EXPECT_EQ(wrapper.next_id(), 1);
    EXPECT_EQ(wrapper.begin_shader("t"), 1);
    wrapper.end_shader();
    wrapper.end_group();
    wrapper.transform(m);
    wrapper.set_flags(1);
    wrapper.progress("p", 0.5f);
    EXPECT_TRUE(factory.scene.calls.empty());
}

// A null factory is accepted and leaves the wrapper without an interface.
TEST(Wrapper, NullFactoryLeavesAnEmptyWrapper) {
    nox::noxSceneapi_oo wrapper(nullptr);
    EXPECT_EQ(wrapper.get_api(), nullptr);
}

// Plain ids and shader ids have separate counters that both start at 1; begin_shader sends
// begin_shader_with_id with the shader counter.
TEST(Wrapper, IdsAndShaderIdsAreNumberedSeparatelyFromOne) {
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    factory.scene.calls.clear();
    EXPECT_EQ(wrapper.next_id(), 1);
    EXPECT_EQ(wrapper.next_id(), 2);
    EXPECT_EQ(wrapper.begin_shader("nox_diffuse"), 1);
    wrapper.end_shader();
    EXPECT_EQ(wrapper.begin_shader("nox_advanced"), 2);
    EXPECT_EQ(wrapper.next_id(), 3);
    EXPECT_THAT(factory.scene.calls,
                ElementsAre("set_id 1", "set_id 2", "begin_shader_with_id 'nox_diffuse' 1", "end_shader",
                            "begin_shader_with_id 'nox_advanced' 2", "set_id 3"));

    // Attaching again restarts both counters.
    wrapper.attach_api(&factory.scene);
    EXPECT_EQ(wrapper.next_id(), 1);
    EXPECT_EQ(wrapper.begin_shader("x"), 1);
}

// Floats are printed with 17 significant digits after widening, so 0.1f shows as
// 0.10000000149011612 and 0.1 as 0.10000000000000001.
TEST(Wrapper, TypedSettersSendTheirValueCodes) {
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    const float f3[3] = {0.5f, -1.0f, 0.1f};
    const double d3[3] = {0.1, 2.0, -3.5};
    const SetterCase cases[] = {
        {[&] { return wrapper.set_string_param("texture", "a b.png"); }, "set_parameter 'texture' 10 string 'a b.png'"},
        {[&] { return wrapper.set_float3_param("diffuse", f3); }, "set_parameter 'diffuse' 1 float3 0.5 -1 0.10000000149011612"},
        {[&] { return wrapper.set_double3_param("p", d3); }, "set_parameter 'p' 5 double3 0.10000000000000001 2 -3.5"},
        {[&] { return wrapper.set_double_param("d", 0.1); }, "set_parameter 'd' 4 double 0.10000000000000001"},
        {[&] { return wrapper.set_float_param("f", 0.1f); }, "set_parameter 'f' 3 float 0.10000000149011612"},
        {[&] { return wrapper.set_int_param("i", -7); }, "set_parameter 'i' 6 int -7"},
        {[&] { return wrapper.set_bool_param("on", true); }, "set_parameter 'on' 7 bool 1"},
        {[&] { return wrapper.set_bool_param("off", false); }, "set_parameter 'off' 7 bool 0"},
    };
    expectEachSendsOneCall(factory, cases);
}

// Each array code is the scalar code of its element plus 32768: int 6 becomes 32774 and float 3
// becomes 32771.
TEST(Wrapper, ArraySettersSendCodeAndElementCount) {
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    const std::vector<float> sevenFloats = {1, 2, 3, 4, 5, 6, 7};
    const SetterCase cases[] = {
        {[&] { return wrapper.set_matrix_array_param("m", {Matrix4{}, Matrix4{}}); }, "set_parameter 'm' 32777 array count=2"},
        {[&] { return wrapper.set_matrix_array_param("m", {}); }, "set_parameter 'm' 32777 array count=0"},
        {[&] { return wrapper.set_int_array_param("i", {1, 2, 3}); }, "set_parameter 'i' 32774 array count=3"},
        {[&] { return wrapper.set_float_array_param("f", sevenFloats); }, "set_parameter 'f' 32771 array count=7"},
        {[&] { return wrapper.set_double_array_param("d", {1.0}); }, "set_parameter 'd' 32772 array count=1"},
        {[&] { return wrapper.set_float3_array_param("p", sevenFloats); }, "set_parameter 'p' 32769 array count=2"},
        {[&] { return wrapper.set_float3_array_param("p", {1, 2}); }, "set_parameter 'p' 32769 array count=0"},
    };
    expectEachSendsOneCall(factory, cases);
}

// set_cstring_param throws std::invalid_argument with this exact text and sends no call first.
TEST(Wrapper, CStringSetterThrowsBeforeSendingAnything) {
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    factory.scene.calls.clear();
    try {
        wrapper.set_cstring_param("name", "value");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "const char * are deprecated");
    }
    EXPECT_TRUE(factory.scene.calls.empty());
}

// transform and apply_transform(m, false) both send transform; apply_transform(m, true) sends
// set_transform instead; transform(nullptr) sends nothing, which is why only three lines are
// expected.
TEST(Wrapper, TransformAppliesAndApplyTransformCanReplace) {
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    factory.scene.calls.clear();
    wrapper.transform(m);
    wrapper.apply_transform(m, false);
    wrapper.apply_transform(m, true);
    wrapper.transform(nullptr);
    const std::string values = "1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1";
    EXPECT_THAT(factory.scene.calls,
                ElementsAre("transform " + values, "transform " + values, "set_transform " + values));
}

TEST(Wrapper, GroupsFlagsProgressAndNodes) {
    // A node's visit gets the wrapper itself, and calls it makes are recorded in line with the
    // wrapper's own calls.
    struct CountingNode : nox::LightNode {
        void visit(nox::noxSceneapi_oo* w) override {
            visited = w;
            w->set_int_param("n", 1);
        }
        void hook_1() override {}
        bool query_flag_2() override { return false; }
        nox::noxSceneapi_oo* visited = nullptr;
    } node;
    RecordingFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    factory.scene.calls.clear();
    // begin_group sends its name together with a second argument of true.
    EXPECT_TRUE(wrapper.begin_group("part 1"));
    wrapper.set_flags(0x8000);
    wrapper.visit(&node);
    // A null node is skipped: no line appears for it.
    wrapper.visit(nullptr);
    wrapper.progress("half", 0.5f);
    wrapper.end_group();
    EXPECT_EQ(node.visited, &wrapper);
    EXPECT_THAT(factory.scene.calls,
                ElementsAre("begin_group 'part 1' true", "set_flags 32768", "set_parameter 'n' 6 int 1",
                            "progress 'half' 0.5", "end_group"));
}

// Every operation of the wrapper once, through the file writer, with the
// binary arrays the file factory switches on.
TEST(Wrapper, StatementsReachTheSceneFile) {
    // Calls every operation once; golden-file comparison pins the exact text and binary output.
    const std::string scene = scene_test::writeScene([](nox::noxSceneapi_oo& w) {
        // Sets format flags 2 on the file writer, the same value the file factory sets, so the
        // arrays below are written as binary runs.
        w.get_api()->set_format_flags(2);
        const float colour[3] = {0.8f, 0.5f, 0.25f};
        const double point[3] = {1.5, -2, 3};
        Matrix4 shift = {};
        // An identity matrix whose last row is then replaced by a translation of 10, 20, 30.
        for (int i = 0; i < 4; ++i) shift[i][i] = 1;
        shift[3] = {10, 20, 30, 1};
        // The group name holds bytes outside ASCII, so the golden file also fixes how such names
        // are written.
        w.begin_group("model \xC3\xA9");
        w.next_id();
        w.set_flags(0x8000);
        // &shift[0][0] passes the 16 values in row order, as the double pointer of transform
        // expects.
        w.transform(&shift[0][0]);
        w.apply_transform(&shift[0][0], true);
        w.begin_shader("nox_diffuse");
        w.set_string_param("texture", "wood \"oak\".png");
        w.set_float3_param("diffuse", colour);
        w.set_double3_param("point", point);
        w.set_double_param("double", 0.125);
        w.set_float_param("float", 2.5f);
        w.set_int_param("int", 42);
        w.set_bool_param("bool", true);
        w.set_int_array_param("ints", {1, -2, 3});
        w.set_float_array_param("floats", {0.5f, 1.5f});
        w.set_double_array_param("doubles", {0.25});
        // Seven floats make two whole triples; the seventh float is left out.
        w.set_float3_array_param("points", {1, 2, 3, 4, 5, 6, 7});
        w.set_matrix_array_param("matrices", {shift});
        w.end_shader();
        w.progress("done", 1.0f);
        w.end_group();
    });
    scene_test::expectGolden(scene, "wrapper_statements.vlb");
}

}  // namespace
