// The material of a surface: the look an assembly gives it through Object
// TOOLKIT, else the surface's own, the model's, or the one for no item.

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "creo_plugin/MaterialEmit.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SurfaceMaterial.h"
#include "test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace {

using standin::toolkit::Allocation;
using standin::toolkit::Appearance;
using standin::toolkit::VisibleLook;
using standin::toolkit::session;

// A record as one line: name, colour, intensity, texture.
std::string text(const MaterialRecord& m) {
    // %g prints at most six significant digits, so the expected strings compare rounded values,
    // e.g. kSteel's 0.8 prints as "x0.8". Each number is followed by a space and the texture text
    // comes after the last one; the expected records show nothing there when the texture path is
    // empty.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %g %g %g x%g ", m.r, m.g, m.b, m.intensity);
    return "'" + m.name + "'" + numbers + standin::toolkit::describe(m.texturePath.c_str());
}

// Builds the model's appearance that read() hands to readSurfaceMaterial; the zeroed struct and
// the limit of PRO_NAME_SIZE - 1 keep both strings terminated. The record takes the label as name
// and diffuse as intensity: label Red_Paint, diffuse 0.9 and colour 0.8 0.1 0.1 give "'Red_Paint'
// 0.8 0.1 0.1 x0.9 ".
ProSurfaceAppearanceProps props(const wchar_t* name, const wchar_t* label, double diffuse, double r, double g,
                                double b) {
    ProSurfaceAppearanceProps p = {};
    p.diffuse = diffuse;
    p.color_rgb[0] = r;
    p.color_rgb[1] = g;
    p.color_rgb[2] = b;
    std::wcsncpy(p.name, name, PRO_NAME_SIZE - 1);
    std::wcsncpy(p.label, label, PRO_NAME_SIZE - 1);
    return p;
}

// Only a file name; the record carries the path registered for it with addTextureFile, so
// "grain.bmp" becomes "C:\tex\grain.bmp".
ProSurfaceTextureProps textureProps(const char* name) {
    ProSurfaceTextureProps t = {};
    std::strncpy(t.texture_name, name, PRO_PATH_SIZE - 1);
    return t;
}

// A look as the assembly shows it through Object TOOLKIT: the label becomes the record's name and
// diffuse its intensity, so diffuse 0.7 prints as "x0.7".
VisibleLook::Look look(double diffuse, double r, double g, double b, const wchar_t* label) {
    VisibleLook::Look l;
    l.diffuse = diffuse;
    l.color = {r, g, b};
    l.label = label;
    return l;
}

// kSteelRecord is what this appearance yields: label Steel_Blue as name, colour 1 0 0 and 0.8 as
// intensity. The name "steel" is not in the record but must be non-empty, since an appearance with
// an empty name counts as none.
const Appearance kSteel{L"steel", L"Steel_Blue", 0.1, 0.8, {1, 0, 0}};
const std::string kSteelRecord = "'Steel_Blue' 1 0 0 x0.8 ";
const std::string kDefaultRecord = "'color' 0.5 0.5 0.5 x1 ";

// Every test starts from part BRACKET, with feature 1 and surface 101, placed twice in assembly
// CAR as components 10 and 11, with path_ pointing at component 10.
class SurfaceMaterial : public testing_support::PluginTest {
protected:
    SurfaceMaterial() {
        session().addFeature(bracket_, 1);
        session().addSurface(bracket_, 101, 1);
        session().addComponent(car_, 10, bracket_);
        session().addComponent(car_, 11, bracket_);
        // The temporary vector lives to the end of the full expression, so its data pointer is
        // valid during the call; looks set for component 11 apply only once path_ is set to 11.
        ProAsmcomppathInit(car_, std::vector<int>{10}.data(), 1, &path_);
        state().setUseAssemblyMaterials(false);
    }
    // Checked after every test body, failure cases included: every Object TOOLKIT reference and
    // every other allocation must be released, and no misuse recorded.
    ~SurfaceMaterial() override {
        EXPECT_EQ(session().live(Allocation::OtkReference), 0u) << "Object TOOLKIT references left";
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }

    PluginState& state() { return *getPluginState(); }
    pro_surface& surface() { return *bracket_->surfaces.find(101); }

    // With withItem false the item is null, as for facet sets that have no surface: the surface's
    // own appearance is then skipped and the appearance for no item comes before the model's.
    // Model appearance and texture are passed only while the optionals hold values.
    MaterialRecord read(bool withItem = true) {
        ProGeomitem item{standin::toolkit::kItemSurface, 101, bracket_};
        return readSurfaceMaterial(state(), "BRACKET", withItem ? &item : nullptr, path_,
                                   modelAppearance_ ? &*modelAppearance_ : nullptr,
                                   modelTexture_ ? &*modelTexture_ : nullptr);
    }

    // Initialised after the PluginTest base has reset the session and before the constructor body,
    // so both models exist in the fresh session when the body adds features, surfaces and
    // components.
    ProMdl bracket_ = session().addPart(L"BRACKET", L"mm");
    ProMdl car_ = session().addAssembly(L"CAR", L"mm");
    ComponentPath path_ = {};
    std::optional<ProSurfaceAppearanceProps> modelAppearance_;
    std::optional<ProSurfaceTextureProps> modelTexture_;
};

// ------------------------------------------------------------ TOOLKIT route

TEST_F(SurfaceMaterial, TheSurfacesOwnAppearanceAndTextureComeFirst) {
    session().setAppearance(surface(), kSteel);
    session().setTexture(surface(), std::string("brushed.png"));
    session().addTextureFile(L"brushed.png", L"C:\\tex\\brushed.png");
    modelAppearance_ = props(L"paint", L"Red_Paint", 0.9, 0.8, 0.1, 0.1);
    EXPECT_EQ(text(read()), kSteelRecord + "C:\\tex\\brushed.png");
}

TEST_F(SurfaceMaterial, TheModelsAppearanceWhenTheSurfaceHasNone) {
    struct Case {
        const char* what;
        std::optional<Appearance> surfaceLook;
        bool modelTexture;
        std::string expected;
    };
    // The second case's appearance has an empty name and so counts as none: its label Ghost and
    // blue colour are not used and the model's appearance wins.
    const std::vector<Case> cases = {
        {"no surface appearance", std::nullopt, false, "'Red_Paint' 0.8 0.1 0.1 x0.9 "},
        {"an appearance without a name", Appearance{L"", L"Ghost", 0, 1, {0, 0, 1}}, false,
         "'Red_Paint' 0.8 0.1 0.1 x0.9 "},
        {"with the model's texture", std::nullopt, true, "'Red_Paint' 0.8 0.1 0.1 x0.9 C:\\tex\\grain.bmp"},
    };
    session().addTextureFile(L"grain.bmp", L"C:\\tex\\grain.bmp");
    // The surface keeps a texture throughout, yet no expected record shows it: once the model's
    // appearance is used, only the model's texture counts.
    session().setTexture(surface(), std::string("ignored.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session().setAppearance(surface(), c.surfaceLook);
        modelAppearance_ = props(L"paint", L"Red_Paint", 0.9, 0.8, 0.1, 0.1);
        modelTexture_.reset();
        if (c.modelTexture) modelTexture_ = textureProps("grain.bmp");
        EXPECT_EQ(text(read()), c.expected);
    }
}

TEST_F(SurfaceMaterial, TheAppearanceForNoItemLast) {
    session().setDefaultAppearance(Appearance{L"default", L"Default_Grey", 0, 1, {0.3, 0.3, 0.3}});
    session().setDefaultTexture(std::string("noise.gif"));
    session().addTextureFile(L"noise.gif", L"C:\\tex\\noise.gif");
    EXPECT_EQ(text(read()), "'Default_Grey' 0.3 0.3 0.3 x1 C:\\tex\\noise.gif");
    // An empty name makes the appearance none, so its colour is dropped and the default texture no
    // longer shows either.
    session().setDefaultAppearance(Appearance{L"", L"Unnamed", 0, 1, {0.3, 0.3, 0.3}});
    EXPECT_EQ(text(read()), kDefaultRecord) << "an appearance without a name is none";
}

TEST_F(SurfaceMaterial, NoAppearanceAnywhereKeepsTheDefaults) {
    EXPECT_EQ(text(read()), kDefaultRecord);
    EXPECT_EQ(text(read(false)), kDefaultRecord);
}

// Facet sets have no surface: the query for no item comes before the model.
TEST_F(SurfaceMaterial, WithoutASurfaceTheAppearanceForNoItemComesBeforeTheModels) {
    // Without an item kSteel is never reached; the model's appearance wins until an appearance for
    // no item exists, which then takes precedence.
    session().setAppearance(surface(), kSteel);
    modelAppearance_ = props(L"paint", L"Red_Paint", 0.9, 0.8, 0.1, 0.1);
    EXPECT_EQ(text(read(false)), "'Red_Paint' 0.8 0.1 0.1 x0.9 ");
    session().setDefaultAppearance(Appearance{L"default", L"Default_Grey", 0, 1, {0.3, 0.3, 0.3}});
    EXPECT_EQ(text(read(false)), "'Default_Grey' 0.3 0.3 0.3 x1 ");
}

TEST_F(SurfaceMaterial, LabelsAndTexturesThatGiveNothing) {
    // The name is present but the label empty: the record keeps the default name 'color' while
    // colour 1 1 1 and intensity 0.5 come from the appearance; missing.png is not registered, so
    // no texture.
    session().setAppearance(surface(), Appearance{L"steel", L"", 0, 0.5, {1, 1, 1}});
    session().setTexture(surface(), std::string("missing.png"));
    EXPECT_EQ(text(read()), "'color' 1 1 1 x0.5 ") << "an empty label keeps the name, an unknown texture is none";
}

// É fits the code page and becomes the byte 0xC9, U+4E2D does not and becomes '?'; one and
// PRO_NAME_SIZE - 1 characters convert whole. The expected literal is split after "\xc9" because
// the hex escape would otherwise swallow the following 'c'.
TEST_F(SurfaceMaterial, LabelsOfOneToThirtyOneCharactersAndOutsideTheCodePageAreConverted) {
    const struct {
        std::wstring label;
        std::string name;
    } cases[] = {
        {L"\u00c9cru\u4e2d", "\xc9" "cru?"},
        {L"A", "A"},
        {std::wstring(PRO_NAME_SIZE - 1, L'L'), std::string(PRO_NAME_SIZE - 1, 'L')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session().setAppearance(surface(), Appearance{L"steel", c.label, 0, 1, {1, 1, 1}});
        EXPECT_EQ(read().name, c.name);
    }
}

// Each failCall here spoils only the next read, as the second read gets the surface appearance
// again. A failed appearance query falls to the model's appearance, which has no texture; a failed
// texture query or path lookup keeps kSteel with no texture.
TEST_F(SurfaceMaterial, FailedQueriesFallThrough) {
    session().setAppearance(surface(), kSteel);
    session().setTexture(surface(), std::string("brushed.png"));
    session().addTextureFile(L"brushed.png", L"C:\\tex\\brushed.png");
    modelAppearance_ = props(L"paint", L"Red_Paint", 0.9, 0.8, 0.1, 0.1);
    session().failCall("ProSurfaceAppearancepropsGet");
    EXPECT_EQ(text(read()), "'Red_Paint' 0.8 0.1 0.1 x0.9 ");
    session().failCall("ProSurfaceTexturepropsGet");
    EXPECT_EQ(text(read()), kSteelRecord);
    session().failCall("ProTexturePathGet");
    EXPECT_EQ(text(read()), kSteelRecord);
}

// Texture names fill their whole buffer.
TEST_F(SurfaceMaterial, TextureNamesAtTheirBufferSize) {
    const std::string longest(PRO_PATH_SIZE - 1, 't');
    session().setAppearance(surface(), kSteel);
    session().setTexture(surface(), longest);
    session().addTextureFile(std::wstring(longest.begin(), longest.end()), L"C:\\t.png");
    EXPECT_EQ(text(read()), kSteelRecord + "C:\\t.png");

    modelAppearance_ = props(L"paint", L"Red_Paint", 0.9, 0.8, 0.1, 0.1);
    modelTexture_ = ProSurfaceTextureProps{};
    // No terminator: the read must stop within the buffer, and the expected record shows the name
    // still matching the file registered for longest.
    std::memset(modelTexture_->texture_name, 't', sizeof modelTexture_->texture_name);  // no terminator
    session().setAppearance(surface(), std::nullopt);
    EXPECT_EQ(text(read()), "'Red_Paint' 0.8 0.1 0.1 x0.9 C:\\t.png") << "cut at the buffer's end";
}

// ----------------------------------------------------------- assembly route

class AssemblyMaterial : public SurfaceMaterial {
protected:
    // With kSteel on the surface, any fall back to the TOOLKIT route shows up as kSteelRecord.
    AssemblyMaterial() {
        state().setUseAssemblyMaterials(true);
        session().setAppearance(surface(), kSteel);
    }
    void setLook(VisibleLook l, std::vector<int> ids = {10}) { session().setVisibleLook(ids, surface(), std::move(l)); }
};

TEST_F(AssemblyMaterial, TheAppearanceShownInTheAssemblyWins) {
    VisibleLook l;
    l.appearance = look(0.7, 0.2, 0.4, 0.6, L"Car_Paint");
    setLook(l);
    EXPECT_EQ(text(read()), "'Car_Paint' 0.2 0.4 0.6 x0.7 ");
    // No surface appearance query is made once Object TOOLKIT gives an appearance.
    EXPECT_EQ(session().callCount("ProSurfaceAppearancepropsGet"), 0u);
}

TEST_F(AssemblyMaterial, TheLastImageTextureWins) {
    session().addTextureFile(L"decal.tif", L"C:\\lib\\decal.tif");
    // Registered only so the folder case shows no lookup happens: the record keeps D:/x/logo.png,
    // not this path.
    session().addTextureFile(L"D:/x/logo.png", L"Z:\\never.png");
    struct Case {
        const char* what;
        std::vector<std::wstring> textures;
        std::wstring expected;
    };
    // Every name is examined and the last image name wins, in the first case decal.tif. Names like
    // bark.png.bak count, wood.PNG and decal do not; registered bare names become their path,
    // unregistered ones and names with a folder stay as given.
    const std::vector<Case> cases = {
        {"every texture examined", {L"", L"a.jpg", L"wood.PNG", L"bark.png.bak", L"decal.tif"}, L"C:\\lib\\decal.tif"},
        {"an image name inside counts", {L"bark.png.bak"}, L"bark.png.bak"},
        {"upper-case extensions do not", {L"wood.PNG", L"WOOD.JPG"}, L""},
        {"no image at all", {L"notes.txt", L""}, L""},
        {"a bare name that Creo does not find stays", {L"stone.jpg"}, L"stone.jpg"},
        {"names with a folder are not searched", {L"D:/x/logo.png"}, L"D:/x/logo.png"},
        {"backslashes too", {L"C:\\maps\\oak.gif"}, L"C:\\maps\\oak.gif"},
        {"a found name that is no image", {L"decal"}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VisibleLook l;
        l.appearance = look(1, 0, 0, 0, L"Car_Paint");
        l.textures = c.textures;
        setLook(l);
        EXPECT_EQ(read().texturePath, c.expected);
    }
}

TEST_F(AssemblyMaterial, ABareNameIsResolvedOnlyWhenCreoFindsAPath) {
    session().addTextureFile(L"knot.bmp", L"C:\\lib\\knot.bmp");
    VisibleLook l;
    l.appearance = look(1, 0, 0, 0, L"Car_Paint");
    l.textures = {L"knot.bmp"};
    setLook(l);
    // When ProTexturePathGet fails the bare name is kept rather than dropped.
    EXPECT_EQ(read().texturePath, L"C:\\lib\\knot.bmp");
    session().failCall("ProTexturePathGet");
    EXPECT_EQ(read().texturePath, L"knot.bmp");
}

// Unlike the TOOLKIT route, where an empty label keeps 'color', an empty label from the assembly
// gives an empty name.
TEST_F(AssemblyMaterial, AnEmptyLabelGivesAnEmptyName) {
    VisibleLook l;
    l.appearance = look(1, 0.5, 0.5, 0.5, L"");
    setLook(l);
    EXPECT_EQ(text(read()), "'' 0.5 0.5 0.5 x1 ");
}

// The look crosses a C interface in fixed buffers, which hold the longest
// label and texture path Creo gives whole.
TEST_F(AssemblyMaterial, TheLongestLabelAndTexturePathCrossWhole) {
    // "C:\" is 3 characters, the x's PRO_PATH_SIZE - 8, ".png" 4: PRO_PATH_SIZE - 1 in all, the
    // longest a terminated buffer holds.
    const std::wstring path = L"C:\\" + std::wstring(PRO_PATH_SIZE - 8, L'x') + L".png";
    VisibleLook l;
    l.appearance = look(1, 0, 0, 0, std::wstring(PRO_NAME_SIZE - 1, L'\u00c9').c_str());
    l.textures = {path};
    setLook(l);
    const MaterialRecord m = read();
    EXPECT_EQ(m.name, std::string(PRO_NAME_SIZE - 1, '\xc9'));
    EXPECT_EQ(m.texturePath, path);
}

// Textures shown in the assembly stay when the appearance comes from the
// TOOLKIT route, unless that route finds a texture of its own.
TEST_F(AssemblyMaterial, WithoutAnAppearanceTheToolkitRouteKeepsTheTexture) {
    // No appearance in the look, so it comes from the surface, while the assembly's texture stays
    // until the surface gets a registered texture of its own.
    VisibleLook l;
    l.textures = {L"C:\\t\\a.png"};
    setLook(l);
    EXPECT_EQ(text(read()), kSteelRecord + "C:\\t\\a.png");
    session().setTexture(surface(), std::string("brushed.png"));
    session().addTextureFile(L"brushed.png", L"C:\\tex\\brushed.png");
    EXPECT_EQ(text(read()), kSteelRecord + "C:\\tex\\brushed.png");
}

TEST_F(AssemblyMaterial, LooksBelongToTheirPath) {
    VisibleLook l;
    l.appearance = look(0.7, 0.2, 0.4, 0.6, L"Car_Paint");
    // The look belongs to component 11 while path_ points at 10, so only the surface's own kSteel
    // shows.
    setLook(l, {11});
    EXPECT_EQ(text(read()), kSteelRecord);
    ProAsmcomppathInit(car_, std::vector<int>{11}.data(), 1, &path_);
    EXPECT_EQ(text(read()), "'Car_Paint' 0.2 0.4 0.6 x0.7 ");
}

// With the fallback on and no look set, the session shows the surface's own appearance; the
// unchanged query count shows the second read took it through Object TOOLKIT.
TEST_F(AssemblyMaterial, WithoutALookSetTheSessionMayShowTheSurfacesOwn) {
    session().setTexture(surface(), std::string("C:\\own.png"));
    EXPECT_EQ(text(read()), kSteelRecord + "C:\\own.png");
    const std::size_t queries = session().callCount("ProSurfaceAppearancepropsGet");
    session().setVisibleLookFallback(true);
    EXPECT_EQ(text(read()), kSteelRecord + "C:\\own.png");
    EXPECT_EQ(session().callCount("ProSurfaceAppearancepropsGet"), queries) << "read through Object TOOLKIT";
}

TEST_F(AssemblyMaterial, OnlyWhenAskedAndOnlyForSurfaces) {
    VisibleLook l;
    l.appearance = look(0.7, 0.2, 0.4, 0.6, L"Car_Paint");
    setLook(l);
    // Without an item the look is ignored and kSteel is skipped too, so the defaults come back.
    EXPECT_EQ(text(read(false)), kDefaultRecord);
    state().setUseAssemblyMaterials(false);
    EXPECT_EQ(text(read()), kSteelRecord);
    EXPECT_EQ(session().callCount("wfcGetObjectFromHandle"), 0u);
}

// Every step that yields nothing, or raises an Object TOOLKIT error, leaves
// the record as the TOOLKIT route makes it; no error escapes into Creo and
// every reference is released.
TEST_F(AssemblyMaterial, NothingFromObjectToolkitMeansTheToolkitRoute) {
    VisibleLook shown;
    shown.appearance = look(0.7, 0.2, 0.4, 0.6, L"Car_Paint");
    shown.textures = {L"C:\\t\\a.png"};
    struct Case {
        const char* what;
        std::function<void(VisibleLook&)> fault;
        const char* failing;
    };
    // Four cases make a step yield nothing, four make a call fail. Even when only the texture
    // query fails, the whole shown look is dropped: the record is kSteelRecord without the shown
    // texture.
    const std::vector<Case> cases = {
        {"no path object", [](VisibleLook& l) { l.noPathObject = true; }, nullptr},
        {"no surface object", [](VisibleLook& l) { l.noSurfaceObject = true; }, nullptr},
        {"a path object of another class", [](VisibleLook& l) { l.wrongClass = true; }, nullptr},
        {"no selection", [](VisibleLook& l) { l.noSelection = true; }, nullptr},
        {"objects from handles fail", nullptr, "wfcGetObjectFromHandle"},
        {"the selection fails", nullptr, "pfcSelect::CreateModelItemSelection"},
        {"the appearance fails", nullptr, "wfcWSelection::GetVisibleAppearance"},
        {"the textures fail", nullptr, "wfcWSelection::GetVisibleTextures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VisibleLook l = shown;
        if (c.fault) c.fault(l);
        setLook(l);
        if (c.failing != nullptr) session().failCall(c.failing);
        MaterialRecord m;
        EXPECT_NO_THROW(m = read());
        EXPECT_EQ(text(m), kSteelRecord);
        EXPECT_EQ(session().live(Allocation::OtkReference), 0u);
    }
}

// --------------------------------------------------------- through the file

TEST_F(AssemblyMaterial, EveryRouteReachesTheSceneFile) {
    session().addTextureFile(L"brushed.png", L"C:\\tex\\brushed.png");
    session().addTextureFile(L"decal.tif", L"C:\\lib\\decal.tif");
    session().addTextureFile(L"noise.gif", L"C:\\tex\\noise.gif");
    std::vector<std::pair<std::string, MaterialRecord>> routes;

    // The route stays off for the first four records; kSteel with brushed.png gives the surface
    // route.
    state().setUseAssemblyMaterials(false);
    session().setTexture(surface(), std::string("brushed.png"));
    routes.emplace_back("surface", read());

    session().setAppearance(surface(), std::nullopt);
    modelAppearance_ = props(L"paint", L"Red_Paint", 0.9, 0.8, 0.1, 0.1);
    routes.emplace_back("model", read());

    modelAppearance_.reset();
    session().setDefaultAppearance(Appearance{L"default", L"Default_Grey", 0, 1, {0.3, 0.3, 0.3}});
    session().setDefaultTexture(std::string("noise.gif"));
    routes.emplace_back("no item", read());

    session().setDefaultAppearance(std::nullopt);
    routes.emplace_back("nothing", read());

    state().setUseAssemblyMaterials(true);
    VisibleLook l;
    l.appearance = look(0.7, 0.2, 0.4, 0.6, L"Car_Paint");
    // wood.PNG and grain.JPG have upper-case extensions, so the unregistered bark.png.bak is the
    // last image name and stays bare.
    l.textures = {L"wood.PNG", L"decal.tif", L"bark.png.bak", L"C:\\maps\\grain.JPG"};
    setLook(l);
    routes.emplace_back("assembly", read());

    const std::string scene = scene_test::writeScene([&](nox::noxSceneapi_oo& wrapper) {
        wrapper.get_api()->set_format_flags(2);
        // emitMaterial works through the wrapper held in the plug-in state; it is cleared so the
        // state keeps no pointer to the wrapper once writeScene is done.
        state().sceneWrapper = &wrapper;
        for (const auto& [route, m] : routes) {
            wrapper.get_api()->begin_object(route.c_str(), true);
            emitMaterial(state(), "BRACKET", m);
            wrapper.get_api()->end_object();
        }
        state().sceneWrapper = nullptr;
    });
    testing_support::expectMatchesGolden(scene, "material_routes.vlb");
}

}  // namespace
