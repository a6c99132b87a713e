/*
 * Checks the builder calls of the session that tests use to set up models, and reads the built
 * records back through findModel and the handle lookups. Each edit must change the edited model's
 * stamp and no other model's. Builders throw std::invalid_argument for what the toolkit cannot
 * hold: names over 31 characters, view names over 80, paths over 259, simprep paths deeper than
 * 25, repeated ids and references to missing records. The file also checks queued pick and simprep
 * answers, everything reset clears, and how tessellation scripts choose an outcome.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

using ToolkitBuilders = testing_support::SessionTest;

TEST_F(ToolkitBuilders, APartWithBodiesSurfacesAndLooksDescribesItself) {
    ProMdl part = session().addPart(L"BRACKET", L"mm");
    session().addFeature(part, 1);
    pro_surface& top = session().addSurface(part, 101, 1);
    pro_surface& side = session().addSurface(part, 102, 1);
    session().addContour(top, 1, {201, 202});
    // With no traversal and no edges, the contour's traversal reads back as empty.
    session().addContour(side, std::nullopt, {});
    // Edge 201 joins surface 101, direction 0, to surface 102, direction 1.
    session().addEdge(part, 201, EdgeSide{101, 0, std::nullopt}, EdgeSide{102, 1, std::nullopt});
    // Bodies are kept in adding order, so index 1 below is body 8, which was added without a name.
    session().addBody(part, 7, L"Body 1", {101});
    session().addBody(part, 8, std::nullopt, {102});
    session().setAppearance(top, Appearance{L"steel", L"Steel", 0.1, 0.8, {0.5, 0.5, 0.6}});
    session().setTexture(part, TextureName("grain.png"));
    session().addView(part, L"FRONT", translationMatrix(0, 0, 5));

    const pro_model& model = *session().findModel(part);
    EXPECT_EQ(model.lengthUnit, std::wstring(L"mm"));
    EXPECT_EQ(model.surfaces.find(101), &top);
    // The solid's surface order follows the order of the addSurface calls.
    EXPECT_EQ(model.solidSurfaceOrder, (std::vector<int>{101, 102}));
    EXPECT_EQ(top.contours.size(), 1u);
    EXPECT_EQ(side.contours[0]->traversal, std::nullopt);
    EXPECT_EQ(model.edges.find(201)->sides[1].direction, 1);
    EXPECT_EQ(model.bodies.at(1).name, std::nullopt);
    EXPECT_EQ(top.appearance->diffuse, 0.8);
    EXPECT_EQ(model.texture, TextureName("grain.png"));
    // translationMatrix puts the offset in row 3, so the z offset 5 sits at column 2.
    EXPECT_EQ(model.savedViewsByName.at(L"FRONT")->matrix[3][2], 5);

    // Handles of records below models are known and know their model.
    EXPECT_EQ(session().findSurface(&side), &side);
    // ownerOf maps a surface handle back to the part that holds it.
    EXPECT_EQ(session().ownerOf(&side), part);
    EXPECT_EQ(session().findEdge(&side), nullptr) << "a surface is no edge";
    EXPECT_EQ(session().findContour(top.contours[0].get()), top.contours[0].get());
    pro_surface stranger;
    // A surface built outside the session is unknown, even though it has the same type.
    EXPECT_EQ(session().findSurface(&stranger), nullptr);
}

TEST_F(ToolkitBuilders, AnAssemblyPlacesOnePartTwice) {
    ProMdl wheel = session().addPart(L"WHEEL");
    ProMdl car = session().addAssembly(L"CAR");
    session().addComponent(car, 10, wheel, translationMatrix(1, 0, 0));
    session().addComponent(car, 11, wheel, translationMatrix(-1, 0, 0));
    // A component with no model is still a feature, counted below with its componentModel null.
    session().addComponent(car, 12, nullptr);
    session().setCurrent(car);
    // setCurrent without a mode gives 5 for this assembly and 1 for the part. An explicit mode, 2,
    // is kept as given.
    EXPECT_EQ(session().current(), car);
    EXPECT_EQ(session().mode(), 5);
    session().setCurrent(wheel);
    EXPECT_EQ(session().mode(), 1);
    session().setCurrent(car, 2);
    EXPECT_EQ(session().mode(), 2);
    const pro_model& model = *session().findModel(car);
    ASSERT_EQ(model.features.size(), 3u);
    // features.at takes a position in adding order, while find takes a feature id: find(11)
    // reaches the second placement.
    EXPECT_EQ(model.features.at(1).componentModel, wheel);
    EXPECT_EQ(model.features.at(2).componentModel, nullptr);
    EXPECT_EQ(model.features.find(11)->placement[3][0], -1);
}

TEST_F(ToolkitBuilders, RefuseWhatCreoCannotHold) {
    ProMdl part = session().addPart(L"P");
    session().addFeature(part, 1);
    pro_surface& surface = session().addSurface(part, 5, 1);
    const std::wstring name31(31, L'n');
    const std::wstring line80(80, L'v');
    const std::wstring path259(259, L'p');
    // At the limit: accepted.
    EXPECT_NO_THROW(session().addPart(name31, name31));
    EXPECT_NO_THROW(session().addBody(part, 1, name31, {}));
    EXPECT_NO_THROW(session().addView(part, line80, identityMatrix()));
    EXPECT_NO_THROW(session().addTextureFile(path259, path259));
    EXPECT_NO_THROW(session().setTexture(surface, std::string(259, 't')));
    EXPECT_NO_THROW(session().setAppearance(part, Appearance{name31, name31, 0, 0, {}}));
    EXPECT_NO_THROW(session().addLayer(part, name31, 1, {}));
    // One path of 25 ids, with a count of 25 to match, is the deepest path accepted.
    EXPECT_NO_THROW(session().addSimprep(part, 1, name31, 2, {SimprepItem{std::vector<int>(25, 1), 25, {}}}));

    // Each entry breaks one rule by one character or one id. Several rely on records made above:
    // the view named line80, feature 1 and surface 5 exist already. Body 2 and simpreps 2 and 3
    // are new ids, so only their names or paths are at fault.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"model name", [&] { session().addPart(name31 + L"x"); }},
        {"unit name", [&] { session().setUnit(part, name31 + L"x"); }},
        {"body name", [&] { session().addBody(part, 2, name31 + L"x", {}); }},
        {"view name", [&] { session().addView(part, line80 + L"x", identityMatrix()); }},
        {"view twice", [&] { session().addView(part, line80, identityMatrix()); }},
        {"texture file", [&] { session().addTextureFile(path259 + L"x", L"a"); }},
        {"texture path", [&] { session().addTextureFile(L"a", path259 + L"x"); }},
        {"texture name", [&] { session().setTexture(surface, std::string(260, 't')); }},
        {"appearance label", [&] { session().setDefaultAppearance(Appearance{L"a", name31 + L"x", 0, 0, {}}); }},
        {"layer name", [&] { session().addLayer(part, name31 + L"x", 1, {}); }},
        {"deep simprep path", [&] { session().addSimprep(part, 2, L"r", 2, {SimprepItem{std::vector<int>(26, 1), 26, {}}}); }},
        {"path size", [&] { session().addSimprep(part, 3, L"r", 2, {SimprepItem{{}, -2, {}}}); }},
        {"feature id twice", [&] { session().addFeature(part, 1); }},
        {"surface id twice", [&] { session().addSurface(part, 5, 1); }},
        {"surface of no feature", [&] { session().addSurface(part, 6, 99); }},
        {"quilt of no feature", [&] { session().addQuilt(part, 1, 99, {}); }},
        {"traversal", [&] { session().addContour(surface, 2, {}); }},
        {"edge direction", [&] { session().addEdge(part, 1, EdgeSide{5, 2, std::nullopt}, EdgeSide{}); }},
        {"unknown model", [&] { pro_model stranger; session().touch(&stranger); }},
        {"self placement", [&] { session().addComponent(part, 9, part); }},
        {"recipe quilt", [&] { IntfRecipe r; r.quilts.push_back({1, {0}}); session().setIntfRecipe(part, r); }},
    };
    // Every build must throw std::invalid_argument, and the label names the rule that failed.
    for (const auto& [what, build] : refused) EXPECT_THROW(build(), std::invalid_argument) << what;
}

TEST_F(ToolkitBuilders, EditsTouchTheModel) {
    // Only part is edited, so the stamp of other, taken before any edit, must stay the same.
    ProMdl part = session().addPart(L"P");
    ProMdl other = session().addPart(L"Q");
    const long otherStamp = session().findModel(other)->stamp;
    // The order matters: surface 1 needs feature 1 from the entry before it, and the contour and
    // tessellation entries look that surface up.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"touch", [&] { session().touch(part); }},
        {"unit", [&] { session().setUnit(part, L"in"); }},
        {"feature", [&] { session().addFeature(part, 1); }},
        {"surface", [&] { session().addSurface(part, 1, 1); }},
        {"contour", [&] { session().addContour(*session().findModel(part)->surfaces.find(1), 1, {}); }},
        {"tessellation", [&] { session().setTessellation(*session().findModel(part)->surfaces.find(1), TessScript::failure(-1)); }},
        {"layer status", [&] { session().setLayerItemStatus(part, kItemFeature, 1, 0); }},
        {"appearance", [&] { session().setAppearance(part, Appearance{}); }},
        {"view", [&] { session().addView(part, L"TOP", identityMatrix()); }},
    };
    for (const auto& [what, edit] : edits) {
        const long before = session().findModel(part)->stamp;
        edit();
        // Each edit alone must change the stamp, so an edit that leaves the model untouched fails
        // with its own label.
        EXPECT_NE(session().findModel(part)->stamp, before) << what;
    }
    EXPECT_EQ(session().findModel(other)->stamp, otherStamp);
}

TEST_F(ToolkitBuilders, TenThousandComponentsAreFoundByHash) {
    ProMdl bolt = session().addPart(L"BOLT");
    ProMdl top = session().addAssembly(L"TOP");
    // The placement's x equals the id, so each lookup below can be checked against its own id.
    for (int id = 1; id <= 10000; ++id) session().addComponent(top, id, bolt, translationMatrix(id, 0, 0));
    const pro_model& model = *session().findModel(top);
    ASSERT_EQ(model.features.size(), 10000u);
    for (int id = 1; id <= 10000; ++id) {
        const Feature* feature = session().findFeature(top, kItemFeature, id);
        ASSERT_NE(feature, nullptr) << id;
        ASSERT_EQ(feature->placement[3][0], id);
    }
    EXPECT_EQ(session().findFeature(top, kItemFeature, 10001), nullptr);
    // Lookups are per item kind: feature 1 exists, but there is no quilt 1.
    EXPECT_EQ(session().findFeature(top, kItemQuilt, 1), nullptr);
}

TEST_F(ToolkitBuilders, ScriptedAnswersAreTakenInOrderAndResetClearsAll) {
    // Answers queue in order. The first pick answer holds two picks, and the second holds only a
    // code.
    session().answerPick(PRO_TK_NO_ERROR, {Pick{{10, 20}, true}, Pick{{11}, false}});
    session().answerPick(PRO_TK_USER_ABORT);
    // This simprep answer is never taken, so only reset can clear it.
    session().answerSimprep(PRO_TK_NO_ERROR, 4);
    const auto first = session().takePickAnswer();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->picks.size(), 2u);
    EXPECT_EQ(first->picks[0].pathIds, (std::vector<int>{10, 20}));
    EXPECT_FALSE(first->picks[1].readable);
    EXPECT_EQ(session().takePickAnswer()->code, PRO_TK_USER_ABORT);
    // Once the queued answers have been taken, takePickAnswer gives nothing.
    EXPECT_FALSE(session().takePickAnswer());

    // Each setting below is something that reset has to undo.
    ProMdl part = session().addPart(L"P");
    session().setCurrent(part);
    session().setDefaultTexture(TextureName("a.png"));
    session().addTextureFile(L"a.png", L"C:\\tex\\a.png");
    session().setQuietCallLog(true);
    session().reset();
    EXPECT_EQ(session().findModel(part), nullptr);
    EXPECT_EQ(session().current(), nullptr);
    EXPECT_FALSE(session().takeSimprepAnswer());
    EXPECT_FALSE(session().defaultTexture());
    EXPECT_EQ(session().findTextureFile(L"a.png"), nullptr);
    EXPECT_FALSE(session().quietCallLog());
}

TEST_F(ToolkitBuilders, TessellationScriptsAnswerByChordHeightAndCallNumber) {
    Mesh mesh;
    mesh.vertices = std::vector<Point3>{{0, 0, 0}};
    const TessScript window = TessScript::insideWindow(0.1, 0.5, mesh, -4);
    // A chord height of 0.3 lies in the window from 0.1 to 0.5 and gets the mesh. 0.6 lies outside
    // and gets code -4.
    EXPECT_TRUE(window.outcome(0.3, 0).mesh);
    EXPECT_EQ(window.outcome(0.6, 0).code, -4);
    // The second argument of outcome is the call number. Call 0 gets code -1 and no mesh, and call
    // 1 gets the mesh.
    const TessScript sequence = TessScript::bySequence({{-1, std::nullopt}, {0, mesh}});
    EXPECT_EQ(sequence.outcome(0, 0).code, -1);
    EXPECT_TRUE(sequence.outcome(0, 1).mesh);
    EXPECT_TRUE(sequence.outcome(0, 7).mesh) << "the last outcome repeats";
    EXPECT_FALSE(TessScript::withoutTessellation().outcome(0, 0).mesh);
}

}  // namespace
