// Every operation of the scene interface, written by the system's writer in
// each of its forms, reads back into the renderer's model.

#include <gtest/gtest.h>

#include "tests/renderer/scene_builders.h"

namespace {

using namespace renderer_test;

// The two writer options each run uses: binary arrays and indentation.
struct Form {
    bool binary;
    bool indent;
};

class EveryStatement : public testing::TestWithParam<Form> {};

// Calls each writer operation at least once, with awkward values such as quotes, line ends, high
// and zero bytes and an unknown shader kind, which every form must carry through.
void everyOperation(noxScene_api_file& w) {
    w.write_text("//---corvan:dal:7---\n// This is a Vellora scene file\n");
    w.print_message("banner \"quoted\" text");
    // The test expects version 8 to read back from this -1.
    w.version(-1);
    const unsigned char bytes[] = {0x00, 0x7f, 0x80, 0xff};
    // The bytes include 0x00 and 0xff, and the icon must come back as exactly these four bytes.
    w.icon(bytes, 4);
    w.begin_options();
    int samples = 16;
    w.set_parameter("samples", vt::INT, &samples);
    w.end_options();
    w.begin_image();
    w.end_image();
    // modify_camera followed by end_camera gives one camera marked modify.
    w.modify_camera("front");
    w.end_camera();
    w.begin_group("root", true);
    w.set_id(7);
    // A false second argument marks a definition: this group and the object "defined object" below
    // both read back with definition set.
    w.begin_group("definition", false);
    w.end_group();
    // The light opened inside load reads back as a subsection of the load section.
    w.begin_load("import");
    w.begin_light("sun");
    w.end_light();
    w.end_load();
    w.begin_accel("bvh");
    w.end_accel();
    w.begin_output("a", "b c", "d\"e");
    w.end_output();
    w.begin_matrix("m");
    w.end_matrix();
    // This reads back as a shader section labelled named and nox_diffuse, whose first parameter is
    // the diffuse reference. begin_shader_with_id below gets the labels 12 and nox_advanced.
    w.begin_shader("named", "nox_diffuse");
    w.set_shader_reference("diffuse", 12);
    w.end_shader();
    w.begin_shader_with_id("nox_advanced", 12);
    w.end_shader();
    // Defined with false, this material lands in the scene's own materials, not the root group's.
    // Its second slot uses kind 9, which reads as surface.
    w.begin_material("defined", false);
    w.attach_shader_id(noxScene_shader_kind::SHADOW, 2);
    w.attach_shader_id(static_cast<noxScene_shader_kind>(9), 3);
    w.end_material();
    w.use_material("defined");
    w.attribute("key", "some value");
    w.set_binary("raw data", bytes, 4);
    // A textured material as the plug-in sends it: a block referenced from
    // a block, with the enclosing capture saved around the nested one.
    w.begin_shader(nullptr, "texture2_rgb");
    w.set_parameter("texture", vt::STRING, "wood \xe9.png");
    noxScene_block* texture = w.current_block();
    w.end_shader();
    // wood ends up in the root group's materials, with its base colour taken from the FLOAT3
    // diffuse. Its shader has two parameters, the second being the block reference to
    // texture2_rgb.
    w.begin_material("wood", true);
    w.begin_shader(nullptr, "nox_advanced");
    const float diffuse[3] = {0.25f, 0.5f, 0.75f};
    w.set_parameter("diffuse", vt::FLOAT3, diffuse);
    w.set_block_reference("diffuse", texture);
    noxScene_block* surface = w.current_block();
    w.end_shader();
    w.attach_shader_block(noxScene_shader_kind::SURFACE, surface);
    w.end_material();
    // The texture block captured earlier is used again here as a group parameter and twice in
    // blocks below.
    w.set_parameter("environment", vt::BLOCK, &texture);
    w.begin_object("values", true);
    w.begin_geometry("values");
    const float f4[4] = {1, 2, 3, 4.5f};
    const double d3[3] = {0.001, 2, 3};
    const int i4[4] = {1, 2, 3, 4};
    const double dbl = 0.1;
    const int on = 1;
    w.set_parameter("float4", vt::FLOAT4, f4);
    // Only the first two values of f4 are written, so it reads back as 1, 2.
    w.set_parameter("float2", vt::FLOAT2, f4);
    w.set_parameter("double", vt::DOUBLE, &dbl);
    w.set_parameter("double3", vt::DOUBLE3, d3);
    w.set_parameter("bool", vt::BOOL, &on);
    w.set_parameter("int4", vt::INT4, i4);
    // The test expects this parameter to read back with an empty value.
    w.set_parameter("no value", 8, i4);
    const char* text = "ref text";
    w.set_parameter("string ref", vt::STRING_REF, &text);
    const char* names[] = {"a", "b\nc", "", "d", "e", "f", "g", "h", "i", "j"};
    const noxScene_array strings{names, 10};
    w.set_parameter("strings", vt::ARRAY | vt::STRING, &strings);
    const int flags[3] = {1, 0, 5};
    const noxScene_array bools{flags, 3};
    // The nonzero 5 reads back as 1, so {1, 0, 5} becomes {1, 0, 1}.
    w.set_parameter("bools", vt::ARRAY | vt::BOOL, &bools);
    const double ds[6] = {1, 2, 3, 4, 5, 6};
    // The count is in triples: 2 covers all six doubles, just as count 6 does for doubles below.
    const noxScene_array doubles3{ds, 2};
    w.set_parameter("double3s", vt::ARRAY | vt::DOUBLE3, &doubles3);
    const noxScene_array doubles{ds, 6};
    w.set_parameter("doubles", vt::ARRAY | vt::DOUBLE, &doubles);
    const noxScene_array pairs{ds, 2};
    w.set_parameter("pairs", vt::ARRAY | vt::FLOAT2, &pairs);
    // A streamed array whose elements go partly as text, partly collected.
    w.begin_array("mixed");
    w.add_array_element(vt::DOUBLE, &dbl);
    const float half = 0.5f;
    w.add_array_element(vt::FLOAT, &half);
    w.add_array_element(vt::FLOAT, &half);
    // Expected back as 0.1, 0.5, 0.5, in element order across both element types.
    w.end_array();
    w.begin_array("blocks");
    w.add_array_element(vt::BLOCK, &texture);
    // The second element repeats the same block, and the test expects it to still carry a body.
    w.add_array_element(vt::BLOCK, &texture);
    w.end_array();
    w.end_geometry();
    w.end_object();
    w.begin_object("defined object", false);
    w.end_object();
    // Traced through the three calls: the origin moves to (10, 0, 0), turns 90 degrees about z to
    // (0, 10, 0), then scales y by 2 to (0, 20, 0), so elements 12 and 13 are 0 and 20. The x axis
    // ends as (0, 2, 0) and the y axis as (-1, 0, 0).
    w.scale(1, 2, 3);
    w.rotate(0, 0, 90);
    w.translate(10, 0, 0);
    w.set_flags(0x8000);
    w.progress("done", 1.0f);
    // The error text is checked by containment, not equality, and the percent sign must pass
    // through unchanged.
    w.error_message("failed: 100%");
    w.end_group();
    w.render();
}

// Returns the first parameter with that name, or nullptr if there is none.
const renderer::Parameter* find(const std::vector<renderer::Parameter>& parameters, const std::string& name) {
    for (const renderer::Parameter& p : parameters) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

TEST_P(EveryStatement, ReadsBackIntoTheModel) {
    // Each form writes the same operations, and the reader must build the same model from all
    // four.
    const std::string bytes = writer_test::written(everyOperation, {GetParam().binary, GetParam().indent});
    renderer::Scene scene;
    renderer::ReadError error;
    // On failure, the reader's message is printed along with the bytes in visible form.
    ASSERT_TRUE(renderer::readScene(bytes.data(), bytes.size(), scene, error))
        << error.message() << "\n" << writer_test::visible(bytes);
    EXPECT_EQ(scene.version, 8);
    EXPECT_EQ(scene.messages, std::vector<std::string>{"banner \"quoted\" text"});
    ASSERT_EQ(scene.errors.size(), 1u);
    EXPECT_NE(scene.errors[0].find("failed: 100%"), std::string::npos);
    EXPECT_EQ(scene.icons, std::vector<std::string>{std::string("\x00\x7f\x80\xff", 4)});
    EXPECT_TRUE(scene.render);
    EXPECT_EQ(scene.progress, std::vector<std::string>{"done"});
    ASSERT_EQ(scene.attributes.size(), 1u);
    EXPECT_EQ(scene.attributes[0].second, "some value");
    ASSERT_EQ(scene.cameras.size(), 1u);
    EXPECT_TRUE(scene.cameras[0].modify);
    // Options and image, written outside the group, become the scene root's two sections.
    ASSERT_EQ(scene.root.sections.size(), 2u);
    EXPECT_EQ(scene.root.sections[0].keyword, "options");
    EXPECT_EQ(scene.root.sections[0].find("samples")->numbers(), std::vector<double>{16});
    EXPECT_EQ(scene.root.sections[1].keyword, "image");

    ASSERT_EQ(scene.root.groups.size(), 1u);
    const renderer::Group& root = scene.root.groups[0];
    EXPECT_EQ(root.id, 7u);
    EXPECT_EQ(root.flags, 0x8000u);
    ASSERT_EQ(root.groups.size(), 1u);
    EXPECT_TRUE(root.groups[0].definition);
    std::vector<std::string> sections;
    for (const renderer::Section& s : root.sections) sections.push_back(s.keyword);
    // Sections keep their write order, and the group's materials, objects and parameters are not
    // among them.
    EXPECT_EQ(sections, (std::vector<std::string>{"load", "accel", "output", "matrix", "shader", "shader"}));
    EXPECT_EQ(root.sections[0].sections.at(0).keyword, "light");
    EXPECT_EQ(root.sections[2].labels, (std::vector<std::string>{"a", "b c", "d\"e"}));
    EXPECT_EQ(root.sections[4].labels, (std::vector<std::string>{"named", "nox_diffuse"}));
    EXPECT_EQ(root.sections[4].parameters.at(0).name, "diffuse");
    EXPECT_EQ(root.sections[5].labels, (std::vector<std::string>{"12", "nox_advanced"}));
    ASSERT_EQ(scene.materials.size(), 1u);
    const renderer::Material& defined = scene.materials[0];
    ASSERT_EQ(defined.slots.size(), 2u);
    EXPECT_EQ(defined.slots[0].kind, "shadow");
    EXPECT_EQ(defined.slots[0].id, 2);
    EXPECT_EQ(defined.slots[1].kind, "surface");  // an unknown kind is taken as surface
    EXPECT_EQ(root.materialRefs, std::vector<std::string>{"defined"});
    ASSERT_NE(find(root.parameters, "raw data"), nullptr);
    EXPECT_EQ(find(root.parameters, "raw data")->value.at(0).text, std::string("\x00\x7f\x80\xff", 4));
    ASSERT_EQ(root.materials.size(), 1u);
    const renderer::Material& wood = root.materials[0];
    EXPECT_TRUE(wood.hasBaseColour);
    EXPECT_EQ(wood.baseColour, (std::array<float, 3>{{0.25f, 0.5f, 0.75f}}));
    const renderer::Shader& advanced = wood.slots.at(0).shader;
    EXPECT_EQ(advanced.type, "nox_advanced");
    ASSERT_EQ(advanced.parameters.size(), 2u);
    EXPECT_EQ(advanced.parameters[1].shader.at(0).type, "texture2_rgb");
    EXPECT_EQ(advanced.parameters[1].shader.at(0).find("texture")->text(), "wood \xe9.png");
    // The block parameter reads back holding the texture2_rgb shader itself.
    EXPECT_EQ(find(root.parameters, "environment")->shader.at(0).type, "texture2_rgb");
    // A later statement applies to the points first: the translation, then
    // the rotation, then the scale.
    const renderer::Matrix& t = root.transform;
    EXPECT_NEAR(t[1], 2, 1e-12);
    EXPECT_NEAR(t[4], -1, 1e-12);
    EXPECT_NEAR(t[10], 3, 1e-12);
    EXPECT_NEAR(t[12], 0, 1e-12);
    EXPECT_NEAR(t[13], 20, 1e-12);

    // The group's two objects in write order: values, then the definition.
    ASSERT_EQ(root.objects.size(), 2u);
    EXPECT_TRUE(root.objects[1].definition);
    const std::vector<renderer::Parameter>& values = root.objects[0].geometryParameters;
    EXPECT_EQ(find(values, "float4")->numbers(), (std::vector<double>{1, 2, 3, 4.5}));
    EXPECT_EQ(find(values, "float2")->numbers(), (std::vector<double>{1, 2}));
    EXPECT_EQ(find(values, "double")->numbers(), std::vector<double>{0.1});
    EXPECT_EQ(find(values, "bool")->numbers(), std::vector<double>{1});
    EXPECT_EQ(find(values, "int4")->numbers(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(find(values, "no value")->value.empty());
    EXPECT_EQ(find(values, "string ref")->text(), "ref text");
    const renderer::Item& strings = find(values, "strings")->value.at(0);
    ASSERT_EQ(strings.elements.size(), 10u);
    EXPECT_EQ(strings.elements[1].items.at(0).text, "b\nc");
    EXPECT_EQ(strings.elements[2].items.at(0).text, "");
    EXPECT_EQ(find(values, "bools")->numbers(), (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(find(values, "double3s")->numbers(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(find(values, "doubles")->numbers(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(find(values, "pairs")->value.empty());
    EXPECT_EQ(find(values, "mixed")->numbers(), (std::vector<double>{0.1, 0.5, 0.5}));
    const renderer::Item& blocks = find(values, "blocks")->value.at(0);
    ASSERT_EQ(blocks.elements.size(), 2u);
    EXPECT_TRUE(blocks.elements[1].hasBody);
}

// All four combinations of binary and indent.
INSTANTIATE_TEST_SUITE_P(Forms, EveryStatement,
                         testing::Values(Form{false, false}, Form{false, true}, Form{true, false}, Form{true, true}));

}  // namespace
