// The Creo stand-in's appearance, texture and view calls, and its Object
// TOOLKIT subset with counted references.

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/otk.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using standin::toolkit::Allocation;
using standin::toolkit::Appearance;
using standin::toolkit::Matrix;
using standin::toolkit::VisibleLook;
using standin::toolkit::session;

// Every test here starts from a part with a feature of id 1 and a surface of id 101. On teardown
// the fixture checks that every allocation the calls handed out was released and that no misuse
// was recorded, so each test must free whatever arrays or data it receives.
class ToolkitLooks : public testing_support::SessionTest {
protected:
    ToolkitLooks() {
        session().addFeature(part_, 1);
        session().addSurface(part_, 101, 1);
    }
    ~ToolkitLooks() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }
    // Looks up surface 101 and dereferences the result directly, so it relies on the constructor
    // having added that surface.
    pro_surface& surface() { return *part_->surfaces.find(101); }

    // Default member initializers run before the constructor body, so part_ already exists when
    // the constructor adds to it. surfaceItem_ copies part_, so it must stay declared after part_.
    ProMdl part_ = session().addPart(L"BRACKET", L"mm");
    ProGeomitem surfaceItem_{standin::toolkit::kItemSurface, 101, part_};
};

// Appearances are resolved per item. A surface item gets the surface's own appearance, and the
// model item made from the part gets the part's. A null item gets something only once a session
// default is set.
TEST_F(ToolkitLooks, AppearancesOfSurfacesModelsAndNoItem) {
    session().setAppearance(surface(), Appearance{L"steel", L"Steel", 0.1, 0.8, {0.2, 0.3, 0.4}});
    session().setAppearance(part_, Appearance{L"paint", L"Paint", 0, 0.5, {1, 0, 0}});
    ProModelitem modelItem{};
    ASSERT_EQ(ProMdlToModelitem(part_, &modelItem), PRO_TK_NO_ERROR);

    ProSurfaceAppearanceProps p = {};
    ASSERT_EQ(ProSurfaceAppearancepropsGet(&surfaceItem_, &p), PRO_TK_NO_ERROR);
    EXPECT_EQ(p.ambient, 0.1);
    EXPECT_EQ(p.diffuse, 0.8);
    EXPECT_EQ(p.color_rgb[2], 0.4);
    EXPECT_STREQ(p.name, L"steel");
    EXPECT_STREQ(p.label, L"Steel");
    ASSERT_EQ(ProSurfaceAppearancepropsGet(&modelItem, &p), PRO_TK_NO_ERROR);
    EXPECT_STREQ(p.label, L"Paint");

    // 7 is a sentinel: each later refused or failed call must leave it in place, proving nothing
    // was written.
    p.diffuse = 7;
    EXPECT_EQ(ProSurfaceAppearancepropsGet(nullptr, &p), PRO_TK_E_NOT_FOUND) << "none for no item yet";
    session().setDefaultAppearance(Appearance{L"d", L"Default", 0, 1, {0, 0, 0}});
    ASSERT_EQ(ProSurfaceAppearancepropsGet(nullptr, &p), PRO_TK_NO_ERROR);
    EXPECT_STREQ(p.label, L"Default");

    // Id 999 is not a surface of the part. The edge reuses the surface's id 101 with another type,
    // so refusing it shows the call checks the item type and not only the id.
    ProGeomitem unknown{standin::toolkit::kItemSurface, 999, part_};
    ProGeomitem edge{standin::toolkit::kItemEdge, 101, part_};
    p.diffuse = 7;
    EXPECT_EQ(ProSurfaceAppearancepropsGet(&unknown, &p), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSurfaceAppearancepropsGet(&edge, &p), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSurfaceAppearancepropsGet(&surfaceItem_, nullptr), PRO_TK_BAD_INPUTS);
    // With no code given, the armed failure makes the next call return PRO_TK_GENERAL_ERROR.
    session().failCall("ProSurfaceAppearancepropsGet");
    EXPECT_EQ(ProSurfaceAppearancepropsGet(&surfaceItem_, &p), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(p.diffuse, 7) << "nothing written on failure";
}

// The texture name buffer holds PRO_PATH_SIZE chars including the terminator, so a name of
// PRO_PATH_SIZE - 1 chars fills it exactly. A name one char longer is refused earlier, when the
// session is given it, by throwing invalid_argument.
TEST_F(ToolkitLooks, TextureNamesFillTheirBuffer) {
    const std::string longest(PRO_PATH_SIZE - 1, 'w');
    session().setTexture(surface(), longest);
    ProSurfaceTextureProps t;
    // Filling t with '#' means the string comparison passes only if the call wrote the terminator
    // itself.
    std::memset(&t, '#', sizeof t);
    ASSERT_EQ(ProSurfaceTexturepropsGet(&surfaceItem_, &t), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::string(t.texture_name), longest);
    EXPECT_EQ(ProSurfaceTexturepropsGet(nullptr, &t), PRO_TK_E_NOT_FOUND);
    EXPECT_THROW(session().setTexture(surface(), std::string(PRO_PATH_SIZE, 'w')), std::invalid_argument);
}

// A bare name resolves through the files registered with addTextureFile. A name with a drive is
// returned as given, with either slash style. Unregistered bare names and the empty name are not
// found and leave the path untouched. Worked length: "C:\" is 3 chars plus PRO_PATH_SIZE - 4 'p's
// gives PRO_PATH_SIZE - 1, which fits with its terminator. One more 'p' is not found rather than
// truncated.
TEST_F(ToolkitLooks, TexturePathsFromTheSearchOrAsTheyStand) {
    session().addTextureFile(L"oak.png", L"C:\\lib\\oak.png");
    struct Case {
        std::wstring name;
        ProError result;
        std::wstring path;
    };
    const std::wstring longest = L"C:\\" + std::wstring(PRO_PATH_SIZE - 4, L'p');
    const std::vector<Case> cases = {
        {L"oak.png", PRO_TK_NO_ERROR, L"C:\\lib\\oak.png"},
        {L"D:/maps/pine.jpg", PRO_TK_NO_ERROR, L"D:/maps/pine.jpg"},
        {L"D:\\maps\\pine.jpg", PRO_TK_NO_ERROR, L"D:\\maps\\pine.jpg"},
        {L"pine.jpg", PRO_TK_E_NOT_FOUND, L"unset"},
        {L"", PRO_TK_E_NOT_FOUND, L"unset"},
        {longest, PRO_TK_NO_ERROR, longest},
        {longest + L"p", PRO_TK_E_NOT_FOUND, L"unset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(standin::toolkit::describe(c.name.c_str()));
        std::vector<wchar_t> name(c.name.begin(), c.name.end());
        name.push_back(L'\0');
        // "unset" lets the not-found rows show the path buffer was left untouched.
        ProPath path = L"unset";
        int index = 0;
        EXPECT_EQ(ProTexturePathGet(name.data(), 1, &index, path), c.result);
        EXPECT_EQ(std::wstring(path), c.path);
    }
    ProPath path;
    // A null name is refused even when no index is asked for.
    EXPECT_EQ(ProTexturePathGet(nullptr, 1, nullptr, path), PRO_TK_BAD_INPUTS);
}

// Names come back in the order the views were added, in an array the caller owns. The matrix is
// read back by [row][column]. Front's third row {0,-1,0,0} gives m[2][1] = -1, and its last row
// {1,2,3,1} gives m[3][2] = 3.
TEST_F(ToolkitLooks, ViewsByNameWithTheirMatrices) {
    const Matrix front{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {1, 2, 3, 1}}};
    session().addView(part_, L"FRONT", front);
    session().addView(part_, L"TOP", standin::toolkit::identityMatrix());

    ProLine* names = nullptr;
    int count = 0;
    ASSERT_EQ(ProViewNamesGet(part_, &names, nullptr, &count), PRO_TK_NO_ERROR);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], L"FRONT");
    EXPECT_STREQ(names[1], L"TOP");
    EXPECT_EQ(session().liveArrayCount(), 1u) << "the caller's to free";

    ProView view = nullptr;
    ASSERT_EQ(ProViewNameToView(part_, names[0], &view), PRO_TK_NO_ERROR);
    ProMatrix m = {};
    ASSERT_EQ(ProViewMatrixGet(part_, view, m), PRO_TK_NO_ERROR);
    EXPECT_EQ(m[2][1], -1.0);
    EXPECT_EQ(m[3][2], 3.0);
    // ProArrayFree takes a ProArray*, so names is first copied into a ProArray. Without the free,
    // the fixture's teardown check of live allocations fails.
    ProArray array = names;
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);

    // A null view means the view currently shown. It starts as the identity, so m[2][1] is 0,
    // until setCurrentView installs front, whose m[3][0] is 1.
    ASSERT_EQ(ProViewMatrixGet(part_, nullptr, m), PRO_TK_NO_ERROR);
    EXPECT_EQ(m[2][1], 0.0) << "the shown view is the identity until set";
    session().setCurrentView(part_, front);
    ASSERT_EQ(ProViewMatrixGet(part_, nullptr, m), PRO_TK_NO_ERROR);
    EXPECT_EQ(m[3][0], 1.0);

    // An unknown name is not found and leaves view null.
    wchar_t side[] = L"SIDE";
    view = nullptr;
    EXPECT_EQ(ProViewNameToView(part_, side, &view), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(view, nullptr);
}

// Views are checked against the model. A view saved on another part, or a pointer that is no view
// at all (the address of m), is refused. The injected failure leaves m[0][0] at 5 from its
// initializer.
TEST_F(ToolkitLooks, ViewCallsRefuseWhatTheyDoNotKnow) {
    ProMdl other = session().addPart(L"OTHER");
    pro_view& foreign = session().addView(other, L"FRONT", standin::toolkit::identityMatrix());
    ProMatrix m = {{5}};
    EXPECT_EQ(ProViewMatrixGet(part_, &foreign, m), PRO_TK_BAD_INPUTS) << "a view of another model";
    EXPECT_EQ(ProViewMatrixGet(part_, reinterpret_cast<ProView>(&m), m), PRO_TK_BAD_INPUTS);
    session().failCall("ProViewMatrixGet");
    EXPECT_EQ(ProViewMatrixGet(part_, nullptr, m), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(m[0][0], 5.0) << "nothing written on failure";

    ProLine* names = nullptr;
    ProLine* alternatives = nullptr;
    int count = -1;
    // Asking for alternative names as well is refused; only the form with a null alternatives
    // pointer is accepted.
    EXPECT_EQ(ProViewNamesGet(part_, &names, &alternatives, &count), PRO_TK_BAD_INPUTS);
    ASSERT_EQ(ProViewNamesGet(part_, &names, nullptr, &count), PRO_TK_NO_ERROR);
    // Even with no saved views an array is handed out and must be freed, or the teardown's
    // allocation check fails.
    EXPECT_EQ(count, 0) << "an empty array without saved views";
    ProArray array = names;
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
}

// ------------------------------------------------------------ Object TOOLKIT

TEST_F(ToolkitLooks, ObjectsLiveAsLongAsTheirReferences) {
    // The session counts one live OtkReference while the object or its cast holds it. Clearing the
    // original and then moving the cast keep the count at 1. It drops to 0 only when the last
    // holder leaves the inner scope.
    ProAsmcomppath path = {};
    const int ids[] = {10, 20};
    ASSERT_EQ(ProAsmcomppathInit(part_, ids, 2, &path), PRO_TK_NO_ERROR);
    {
        pfcObject_ptr object = wfcGetObjectFromHandle(wfcHANDLE_COMPONENT_PATH, &path);
        EXPECT_EQ(session().live(Allocation::OtkReference), 1u);
        pfcComponentPath_ptr cast = pfcAssembly::ComponentPath::cast(object);
        ASSERT_TRUE(cast);
        EXPECT_EQ(cast->ids, (std::vector<int>{10, 20}));
        object = nullptr;
        EXPECT_EQ(session().live(Allocation::OtkReference), 1u) << "still held by the cast";
        pfcComponentPath_ptr moved = std::move(cast);
        EXPECT_EQ(session().live(Allocation::OtkReference), 1u);
    }
    EXPECT_EQ(session().live(Allocation::OtkReference), 0u);
}

// Casting null gives null. A surface item casts to Surface, but casting it to ComponentPath throws
// pfcXToolkitError, whose message for the feature names pfcSurface. Handles that cannot be
// resolved give null instead of throwing: a path deeper than PRO_MAX_ASSEM_LEVEL, an item owned by
// no known model, handle type 2, and a null handle.
TEST_F(ToolkitLooks, ChecksCastsAndHandles) {
    EXPECT_FALSE(pfcGeometry::Surface::cast(nullptr)) << "null casts to null";
    const pfcObject_ptr surface = wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, &surfaceItem_);
    EXPECT_TRUE(pfcGeometry::Surface::cast(surface));
    EXPECT_THROW(pfcAssembly::ComponentPath::cast(surface), pfcXToolkitError);

    ProFeature feature{standin::toolkit::kItemFeature, 1, part_};
    const pfcObject_ptr item = wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, &feature);
    ASSERT_TRUE(item);
    try {
        pfcGeometry::Surface::cast(item);
        ADD_FAILURE() << "a feature is no surface";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("pfcSurface"), std::string::npos);
    }

    ProAsmcomppath deep = {};
    deep.table_num = PRO_MAX_ASSEM_LEVEL + 1;
    EXPECT_FALSE(wfcGetObjectFromHandle(wfcHANDLE_COMPONENT_PATH, &deep));
    ProModelitem stale{standin::toolkit::kItemSurface, 101, reinterpret_cast<ProMdl>(&deep)};
    EXPECT_FALSE(wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, &stale));
    EXPECT_FALSE(wfcGetObjectFromHandle(2, &surfaceItem_));
    EXPECT_FALSE(wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, nullptr));
    // The count is six: the two resolved handles plus the four refused ones, so refused calls are
    // logged too.
    EXPECT_EQ(session().callCount("wfcGetObjectFromHandle"), 6u);

    // Unlike an unresolvable handle, an injected failure throws.
    session().failCall("wfcGetObjectFromHandle");
    EXPECT_THROW(wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, &surfaceItem_), pfcXToolkitError);
}

// The look is set for component path {7} on surface 101. A selection built from the surface object
// and a path object, then cast to WSelection, reports that appearance and those textures. Under
// path {8} both getters return null. Building a selection from a null item throws.
TEST_F(ToolkitLooks, TheLookShownUnderAPath) {
    VisibleLook look;
    look.appearance = VisibleLook::Look{0.6, {0.1, 0.2, 0.3}, L"Car_Paint"};
    look.textures = {L"a.png", L"C:\\b.jpg"};
    session().setVisibleLook({7}, surface(), look);
    ProAsmcomppath path = {};
    const int ids[] = {7};
    // path is reused below for a second component path.
    ProAsmcomppathInit(part_, ids, 1, &path);

    const pfcComponentPath_ptr pathObject =
        pfcAssembly::ComponentPath::cast(wfcGetObjectFromHandle(wfcHANDLE_COMPONENT_PATH, &path));
    const pfcSurface_ptr surfaceObject = pfcGeometry::Surface::cast(wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, &surfaceItem_));
    const wfcWSelection_ptr selection =
        wfcSelect::WSelection::cast(pfcSelect::CreateModelItemSelection(surfaceObject, pathObject));
    ASSERT_TRUE(selection);
    const wfcAppearance_ptr appearance = selection->GetVisibleAppearance();
    ASSERT_TRUE(appearance);
    EXPECT_EQ(appearance->GetDiffuse(), 0.6);
    EXPECT_EQ(appearance->GetRGBColor()->GetGreen(), 0.2);
    EXPECT_STREQ(static_cast<const char*>(appearance->GetLabel()), "Car_Paint");
    const wfcTextures_ptr textures = selection->GetVisibleTextures();
    ASSERT_TRUE(textures);
    ASSERT_EQ(textures->getarraysize(), 2);
    // Pos gives a zero-based index: in "C:\b.jpg" the backslash sits at 2, and a missing substring
    // gives -1.
    const xstring second = textures->get(1)->GetFilePath();
    EXPECT_STREQ(second.CastToCWString(), L"C:\\b.jpg");
    EXPECT_EQ(second.Pos(L"\\"), 2);
    EXPECT_EQ(second.Pos(L".png"), -1);
    EXPECT_FALSE(second.IsEmpty());
    EXPECT_TRUE(xstring(nullptr).IsEmpty());
    // Index 2 is past the two textures and throws rather than returning null.
    EXPECT_THROW(textures->get(2), pfcXToolkitError);

    const int otherIds[] = {8};
    ProAsmcomppathInit(part_, otherIds, 1, &path);
    const pfcComponentPath_ptr otherPath =
        pfcAssembly::ComponentPath::cast(wfcGetObjectFromHandle(wfcHANDLE_COMPONENT_PATH, &path));
    const wfcWSelection_ptr elsewhere =
        wfcSelect::WSelection::cast(pfcSelect::CreateModelItemSelection(surfaceObject, otherPath));
    EXPECT_FALSE(elsewhere->GetVisibleAppearance()) << "nothing shown where no look is set";
    EXPECT_FALSE(elsewhere->GetVisibleTextures());
    EXPECT_THROW(pfcSelect::CreateModelItemSelection(nullptr, otherPath), pfcXToolkitError);
}

}  // namespace
