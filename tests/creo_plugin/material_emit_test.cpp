// Materials as they reach the scene: names, integer channels, the diffuse
// and the textured shader; the order of material records and their groups.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "creo_plugin/MaterialEmit.h"
#include "creo_plugin/MaterialRecord.h"
#include "creo_plugin/PluginState.h"
#include "test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace {

using standin::toolkit::session;

// Builds a record field by field. The texture defaults to empty, which is the untextured case.
MaterialRecord record(std::string name, double r, double g, double b, float intensity, std::wstring texture = L"") {
    MaterialRecord m;
    m.name = std::move(name);
    m.r = r;
    m.g = g;
    m.b = b;
    m.intensity = intensity;
    m.texturePath = std::move(texture);
    return m;
}

class MaterialEmit : public testing_support::PluginTest {
protected:
    // Each test must end with no toolkit allocation still live and no misuse logged.
    ~MaterialEmit() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }

    PluginState& state() { return *getPluginState(); }

    // Points the plug-in state at a recording scene for one emitMaterial call and returns the
    // calls in order. The wrapper is local, so sceneWrapper is reset before the wrapper goes out
    // of scope.
    std::vector<std::string> recorded(const MaterialRecord& m, bool handOutBlocks = true) {
        scene_test::RecordingFactory factory;
        // False makes the scene hand out no shader block, the case the captured-texture fallback
        // test uses.
        factory.scene.hand_out_block = handOutBlocks;
        nox::noxSceneapi_oo wrapper(&factory);
        // Clears any calls made while the wrapper was being built, so only the material's calls
        // are returned.
        factory.scene.calls.clear();
        state().sceneWrapper = &wrapper;
        emitMaterial(state(), "BRACKET", m);
        state().sceneWrapper = nullptr;
        return factory.scene.calls;
    }

    // The first call is begin_material, whose quoted argument is the material's name key.
    std::string materialName(const MaterialRecord& m) {
        const std::vector<std::string> calls = recorded(m);
        return calls.empty() ? "(nothing sent)" : calls.front();
    }
};

// The default record under separate materials. The diffuse value 0.50196 is channel 128 divided by
// 255, printed at float precision.
const std::vector<std::string> kDiffuseGrey = {
    "begin_material 'bracket:color:128:128:128' true",
    "begin_shader null 'nox_diffuse'",
    "set_parameter 'diffuse' 1 float3 0.50196081399917603 0.50196081399917603 0.50196081399917603",
    "current_block",
    "end_shader",
    "attach_shader_block 0",
    "end_material",
};

TEST_F(MaterialEmit, MaterialsWithAndWithoutTextureReachTheSceneFile) {
    session().addTextureFile(L"oak.png", L"C:\\textures\\oak.png");
    const std::string scene = scene_test::writeScene([&](nox::noxSceneapi_oo& wrapper) {
        wrapper.get_api()->set_format_flags(2);
        state().sceneWrapper = &wrapper;
        wrapper.get_api()->begin_object("BRACKET", true);
        emitMaterial(state(), "BRACKET", MaterialRecord{});
        wrapper.get_api()->end_object();
        wrapper.get_api()->begin_object("BRACKET", true);
        emitMaterial(state(), "BRACKET", record("Oak", 0.8, 0.6, 0.4, 0.9f, L"oak.png"));
        wrapper.get_api()->end_object();
        state().sceneWrapper = nullptr;
    });
    testing_support::expectMatchesGolden(scene, "materials_plain_and_textured.vlb");
}

TEST_F(MaterialEmit, UntexturedMaterialSendsTheDiffuseShader) { EXPECT_EQ(recorded(MaterialRecord{}), kDiffuseGrey); }

// The texture shader ends before current_block captures its block, and set_block_reference then
// wires that block into the advanced shader's diffuse. The diffuse 0.8 is channel 204 (1 × 0.8 ×
// 255) divided by 255.
TEST_F(MaterialEmit, TexturedMaterialCapturesTheTextureForTheSurfaceShader) {
    const std::vector<std::string> expected = {
        "begin_material 'bracket:oak:204:0:0' true",
        "begin_shader null 'texture2_rgb'",
        "set_parameter 'uv_projection' 6 int 4",
        "set_parameter 'uv_flags' 6 int 44",
        "set_parameter 'default_color' 1 float3 0 0 0",
        "set_parameter 'texture' 10 string 'D:\\maps\\oak.jpg'",
        "end_shader",
        "current_block",
        "begin_shader null 'nox_advanced'",
        "set_parameter 'diffuse' 1 float3 0.80000001192092896 0 0",
        "set_parameter 'specular' 1 float3 0 0 0",
        "set_parameter 'fresnel' 7 bool 1",
        "set_parameter 'roughness' 3 float 0",
        "set_parameter 'ior' 3 float 1.5",
        "set_parameter 'glossy' 7 bool 1",
        "set_parameter 'glossy_samples' 6 int 9",
        "set_parameter 'alpha' 3 float 1",
        "set_block_reference 'diffuse'",
        "current_block",
        "end_shader",
        "attach_shader_block 0",
        "end_material",
    };
    EXPECT_EQ(recorded(record("Oak", 1, 0, 0, 0.8f, L"D:\\maps\\oak.jpg")), expected);
}

// The path goes through Creo's search once more; what it does not find is
// sent as it is.
TEST_F(MaterialEmit, TexturePathsAreResolvedWhenCreoFindsThem) {
    session().addTextureFile(L"oak.jpg", L"C:\\lib\\oak.jpg");
    // Index 5 of the textured sequence is the texture parameter.
    EXPECT_EQ(recorded(record("Oak", 1, 0, 0, 0.8f, L"oak.jpg"))[5], "set_parameter 'texture' 10 string 'C:\\lib\\oak.jpg'");
    EXPECT_EQ(recorded(record("Oak", 1, 0, 0, 0.8f, L"pine.jpg"))[5], "set_parameter 'texture' 10 string 'pine.jpg'");
}

// The ANSI path holds 1023 bytes; a longer one would name another file once
// cut, so the material goes without its texture.
TEST_F(MaterialEmit, TexturePathsAtAndBeyondTheirBuffer) {
    // "C:\" plus 1016 p's plus ".png" is exactly 1023 characters, the longest path that fits. One
    // character more, or a 5000-character path, falls back to the plain diffuse sequence.
    const std::wstring fits = L"C:\\" + std::wstring(1023 - 7, L'p') + L".png";
    ASSERT_EQ(fits.size(), 1023u);
    EXPECT_EQ(recorded(record("color", 0.5, 0.5, 0.5, 1, fits))[5],
              "set_parameter 'texture' 10 string '" + std::string(fits.begin(), fits.end()) + "'");
    std::vector<std::string> plain = kDiffuseGrey;
    EXPECT_EQ(recorded(record("color", 0.5, 0.5, 0.5, 1, fits + L"x")), plain);
    EXPECT_EQ(recorded(record("color", 0.5, 0.5, 0.5, 1, std::wstring(5000, L'/'))), plain);
}

TEST_F(MaterialEmit, WithoutACapturedTextureTheDiffuseShaderIsSent) {
    // With no block handed out, the texture shader is still sent (eight calls), and the diffuse
    // shader follows at index 8, making fourteen calls in all.
    const std::vector<std::string> calls = recorded(record("color", 0.5, 0.5, 0.5, 1, L"C:\\a.png"), false);
    ASSERT_EQ(calls.size(), 14u);
    EXPECT_EQ(calls[8], "begin_shader null 'nox_diffuse'");
}

TEST_F(MaterialEmit, NamesAndChannels) {
    const double huge = 1e300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        MaterialRecord m;
        bool separate;
        std::string begin;
    };
    // Only ASCII A to Z are lower-cased, so non-ASCII bytes and the neighbours @ [ ` { pass
    // through, and separate materials put the lower-cased model name in front. Channels round c ×
    // 255 before intensity scales them: 0.5 and 2.5 give 128 then 320, while 1 gives 255 then
    // 637.5, rounded to 638. 1e300 clamps to 2147483647, -1e300 to -2147483647, and NaN becomes 0.
    const std::vector<Case> cases = {
        {record("Steel_Blue", 1, 0, 0, 0.8f), true, "begin_material 'bracket:steel_blue:204:0:0' true"},
        {record("Steel_Blue", 1, 0, 0, 0.8f), false, "begin_material 'steel_blue:204:0:0' true"},
        {MaterialRecord{}, false, "begin_material 'color:128:128:128' true"},
        {record("", 0.5, 0.5, 0.5, 1), false, "begin_material ':128:128:128' true"},
        {record("", 0.5, 0.5, 0.5, 1), true, "begin_material 'bracket::128:128:128' true"},
        {record("c", 0.498, 0.5, 0.502, 1), false, "begin_material 'c:127:128:128' true"},
        {record("c", 0.5, 1, 0, 2.5f), false, "begin_material 'c:320:638:0' true"},
        {record("\xc4Q", 0, 0, 0, 1), false, "begin_material '\xc4q:0:0:0' true"},
        {record("@AZ[`az{", 0, 0, 0, 1), false, "begin_material '@az[`az{:0:0:0' true"},
        {record("c", huge, -huge, nan, 1), false, "begin_material 'c:2147483647:-2147483647:0' true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begin);
        // The setting stays in the state between cases, so every case sets it.
        state().setSeparateMaterials(c.separate);
        EXPECT_EQ(materialName(c.m), c.begin);
    }
}

TEST_F(MaterialEmit, AnOverlongNameIsCutToItsBuffer) {
    const std::string begin = materialName(record(std::string(3000, 'N'), 0.5, 0.5, 0.5, 1));
    // With "bracket:" (8 bytes) in front, the 3000-byte name is cut so that the whole name is 1015
    // + 8 = 1023 bytes.
    EXPECT_EQ(begin, "begin_material 'bracket:" + std::string(1023 - 8, 'n') + "' true");
}

TEST_F(MaterialEmit, NothingWithoutAScene) {
    // No sceneWrapper is set, so emitMaterial must return without making any toolkit call.
    emitMaterial(state(), "BRACKET", MaterialRecord{});
    EXPECT_EQ(session().calls().size(), 0u);
}

// ------------------------------------------------------------- order

TEST(MaterialOrder, FieldsDecideInTheirOrder) {
    struct Case {
        const char* what;
        MaterialRecord a;
        MaterialRecord b;
    };
    // In each pair, a's later fields are greater than b's, so a can sort first only if the named
    // field decides before every field after it.
    const std::vector<Case> cases = {
        {"red first", record("z", 0.1, 0.9, 0.9, 9), record("a", 0.2, 0, 0, 0)},
        {"then green", record("z", 0.5, 0.1, 0.9, 9), record("a", 0.5, 0.2, 0, 0)},
        {"then blue", record("z", 0.5, 0.5, 0.1, 9), record("a", 0.5, 0.5, 0.2, 0)},
        {"then intensity", record("z", 0.5, 0.5, 0.5, 0.5f, L"z"), record("a", 0.5, 0.5, 0.5, 0.6f, L"a")},
        {"then the name", record("Steel", 0.5, 0.5, 0.5, 1, L"z"), record("steel", 0.5, 0.5, 0.5, 1, L"a")},
        {"a prefix first", record("st", 0.5, 0.5, 0.5, 1, L"z"), record("steel", 0.5, 0.5, 0.5, 1, L"a")},
        {"bytes unsigned", record("z", 0.5, 0.5, 0.5, 1), record("\xe9", 0.5, 0.5, 0.5, 1)},
        {"then the texture", record("s", 0.5, 0.5, 0.5, 1, L"a.png"), record("s", 0.5, 0.5, 0.5, 1, L"b.png")},
        {"no texture first", record("s", 0.5, 0.5, 0.5, 1), record("s", 0.5, 0.5, 0.5, 1, L"a.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(materialLess(c.a, c.b));
        EXPECT_FALSE(materialLess(c.b, c.a));
    }
    // Equal records are not less than each other either way, which is what lets them share one map
    // key.
    EXPECT_FALSE(materialLess(MaterialRecord{}, MaterialRecord{}));
}

TEST(MaterialOrder, GroupsKeepTheirSurfacesInTheOrderAdded) {
    MaterialGroupMap groups;
    const MaterialRecord steel = record("steel", 0.5, 0.5, 0.6, 1);
    // label differs from steel only by its name, so it forms its own group.
    const MaterialRecord label = record("steel2", 0.5, 0.5, 0.6, 1);
    const std::vector<MaterialRecord> surfaces = {steel, MaterialRecord{}, label, steel, MaterialRecord{}};
    // Surfaces with equal records share one group, and their indices stay in the order added, for
    // example steel at 0 and 3.
    for (std::size_t i = 0; i < surfaces.size(); ++i) groups[surfaces[i]].push_back(static_cast<std::int32_t>(i));
    ASSERT_EQ(groups.size(), 3u) << "a label alone makes another material";
    auto it = groups.begin();
    EXPECT_EQ(it->first.name, "color");
    EXPECT_EQ(it->second, (std::vector<std::int32_t>{1, 4}));
    ++it;
    EXPECT_EQ(it->first.name, "steel");
    EXPECT_EQ(it->second, (std::vector<std::int32_t>{0, 3}));
    ++it;
    EXPECT_EQ(it->second, (std::vector<std::int32_t>{2}));
}

}  // namespace
