/*
 * Tests feature visits, feature type and status, the model of a component, and the transform of a
 * component path. Each test first builds the assembly with the session's addPart, addAssembly,
 * addComponent and addFeature. It then checks the results, the refusals that write no output,
 * failures injected with failCall, and the call log's argument text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

using ToolkitFeatureCalls = testing_support::SessionTest;

// A quarter turn about z: x goes to y.
Matrix quarterTurn() {
    // Rows hold the images of the axes, with the translation read from row 3. Row 0 becomes (0, 1,
    // 0), which sends x to y, and row 1 becomes (-1, 0, 0).
    Matrix m = identityMatrix();
    m[0][0] = 0;
    m[0][1] = 1;
    m[1][0] = -1;
    m[1][1] = 0;
    return m;
}

// Records the ids the filter saw and the ids the action saw. stopAt names the feature at which the
// action returns an error.
struct Visited {
    std::vector<int> filtered;
    std::vector<int> acted;
    int stopAt = -1;
};

ProError filterComponents(ProFeature* feature, ProAppData data) {
    auto* visited = static_cast<Visited*>(data);
    visited->filtered.push_back(feature->id);
    ProFeattype type = 0;
    ProFeatureTypeGet(feature, &type);
    // Returning CONTINUE for anything but a component skips the action for that feature.
    return type == kFeatureComponent ? PRO_TK_NO_ERROR : PRO_TK_CONTINUE;
}

ProError collect(ProFeature* feature, ProError status, ProAppData data) {
    auto* visited = static_cast<Visited*>(data);
    EXPECT_EQ(status, PRO_TK_NO_ERROR);
    EXPECT_EQ(feature->type, kItemFeature);
    visited->acted.push_back(feature->id);
    // An error returned at stopAt ends the visit, yet the visit itself still returns NO_ERROR.
    return feature->id == visited->stopAt ? PRO_TK_GENERAL_ERROR : PRO_TK_NO_ERROR;
}

TEST_F(ToolkitFeatureCalls, VisitGoesInFeatureOrderThroughTheFilter) {
    ProMdl wheel = session().addPart(L"WHEEL");
    ProMdl car = session().addAssembly(L"CAR");
    session().addFeature(car, 30);
    session().addComponent(car, 5, wheel);
    // The visit goes in the order features were added (30, 5, 1, 20), not in order of id.
    session().addFeature(car, 1, kFeatureComponent, 1);  // suppressed components are visited too
    session().addComponent(car, 20, wheel);

    Visited all;
    EXPECT_EQ(ProSolidFeatVisit(car, collect, nullptr, &all), PRO_TK_NO_ERROR);
    EXPECT_EQ(all.acted, (std::vector<int>{30, 5, 1, 20}));

    Visited components;
    EXPECT_EQ(ProSolidFeatVisit(car, collect, filterComponents, &components), PRO_TK_NO_ERROR);
    EXPECT_EQ(components.filtered, (std::vector<int>{30, 5, 1, 20}));
    // Feature 30 passes through the filter but is not a component, so the action never sees it.
    EXPECT_EQ(components.acted, (std::vector<int>{5, 1, 20}));

    Visited stopped;
    stopped.stopAt = 5;
    EXPECT_EQ(ProSolidFeatVisit(car, collect, nullptr, &stopped), PRO_TK_NO_ERROR);
    EXPECT_EQ(stopped.acted, (std::vector<int>{30, 5}));

    // A pro_model the session never registered.
    pro_model stranger;
    Visited none;
    EXPECT_EQ(ProSolidFeatVisit(&stranger, collect, nullptr, &none), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSolidFeatVisit(car, nullptr, nullptr, &none), PRO_TK_BAD_INPUTS);
    session().failCall("ProSolidFeatVisit");
    EXPECT_EQ(ProSolidFeatVisit(car, collect, nullptr, &none), PRO_TK_GENERAL_ERROR);
    EXPECT_TRUE(none.acted.empty());
    // Six calls are logged: three visits that ran, two refusals and one injected failure.
    EXPECT_EQ(session().callsOf("ProSolidFeatVisit").size(), 6u);
}

TEST_F(ToolkitFeatureCalls, TypeStatusAndComponentModel) {
    ProMdl wheel = session().addPart(L"WHEEL");
    ProMdl car = session().addAssembly(L"CAR");
    session().addComponent(car, 5, wheel);
    session().addComponent(car, 6, nullptr);
    session().addFeature(car, 7, kFeatureSkipped, 3);

    // Component 6 has no model, 7 is a plain feature, 8 does not exist, and the last item is a
    // quilt rather than a feature.
    ProFeature component{kItemFeature, 5, car};
    ProFeature unreadable{kItemFeature, 6, car};
    ProFeature ordinary{kItemFeature, 7, car};
    ProFeature missing{kItemFeature, 8, car};
    ProFeature wrongType{kItemQuilt, 5, car};

    ProFeattype type = 0;
    ProFeatStatus status = -1;
    EXPECT_EQ(ProFeatureTypeGet(&ordinary, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, kFeatureSkipped);
    EXPECT_EQ(ProFeatureStatusGet(&ordinary, &status), PRO_TK_NO_ERROR);
    EXPECT_EQ(status, 3);

    ProMdl model = nullptr;
    EXPECT_EQ(ProAsmcompMdlGet(&component, &model), PRO_TK_NO_ERROR);
    EXPECT_EQ(model, wheel);
    struct Case {
        ProFeature* feature;
        ProError expected;
    };
    const Case failing[] = {{&unreadable, PRO_TK_E_NOT_FOUND},
                            {&ordinary, PRO_TK_BAD_INPUTS},
                            {&missing, PRO_TK_BAD_INPUTS},
                            {&wrongType, PRO_TK_BAD_INPUTS},
                            {nullptr, PRO_TK_BAD_INPUTS}};
    for (const Case& c : failing) {
        // A non-null marker, so that an unchanged value proves a failing call wrote nothing.
        model = reinterpret_cast<ProMdl>(0x1);
        EXPECT_EQ(ProAsmcompMdlGet(c.feature, &model), c.expected);
        EXPECT_EQ(model, reinterpret_cast<ProMdl>(0x1));
        type = -9;
        status = -9;
        // Features 6 and 7 exist, so only the missing, wrongly typed and null items are refused
        // for type and status.
        if (c.feature != &unreadable && c.feature != &ordinary) {
            EXPECT_EQ(ProFeatureTypeGet(c.feature, &type), PRO_TK_BAD_INPUTS);
            EXPECT_EQ(ProFeatureStatusGet(c.feature, &status), PRO_TK_BAD_INPUTS);
            EXPECT_EQ(type, -9);
            EXPECT_EQ(status, -9);
        }
    }
    session().failCall("ProFeatureTypeGet", 1, -4);
    // The injected failure returns the code given, -4, and leaves type unwritten.
    EXPECT_EQ(ProFeatureTypeGet(&component, &type), -4);
    EXPECT_EQ(type, -9);
    EXPECT_EQ(session().callsOf("ProAsmcompMdlGet")[0].arguments, "feature 5 of CAR");
}

TEST_F(ToolkitFeatureCalls, PathTransformIsTheBottomUpProductOfPlacements) {
    ProMdl bolt = session().addPart(L"BOLT");
    ProMdl wheel = session().addAssembly(L"WHEEL");
    ProMdl car = session().addAssembly(L"CAR");
    // Bolt 3 sits 1 along x inside the wheel. Wheel 10 is turned a quarter in the car, and wheel
    // 11 is raised 7 along z.
    session().addComponent(wheel, 3, bolt, translationMatrix(1, 0, 0));
    session().addComponent(car, 10, wheel, quarterTurn());
    session().addComponent(car, 11, wheel, translationMatrix(0, 0, 7));
    session().addFeature(car, 12);

    const int ids[] = {10, 3};
    ProAsmcomppath path;
    ASSERT_EQ(ProAsmcomppathInit(car, ids, 2, &path), PRO_TK_NO_ERROR);
    ProMatrix m;
    ASSERT_EQ(ProAsmcomppathTrfGet(&path, PRO_B_TRUE, m), PRO_TK_NO_ERROR);
    // The bolt's origin moves by 1 along x inside the wheel, which the car
    // turns a quarter: it lands at (0, 1, 0).
    EXPECT_DOUBLE_EQ(m[3][0], 0);
    EXPECT_DOUBLE_EQ(m[3][1], 1);
    EXPECT_DOUBLE_EQ(m[3][2], 0);
    EXPECT_DOUBLE_EQ(m[0][1], 1) << "the rotation carries through";

    // An empty path gives the identity.
    ASSERT_EQ(ProAsmcomppathInit(car, nullptr, 0, &path), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProAsmcomppathTrfGet(&path, PRO_B_TRUE, m), PRO_TK_NO_ERROR);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], r == c ? 1 : 0);
    }

    struct Case {
        std::vector<int> ids;
        ProSolid owner;
        ProBoolean bottomUp;
        ProError expected;
    };
    pro_model stranger;
    // ProAsmcomppathInit accepts every case, and only the transform query refuses them. Id 99 is
    // not in the wheel, and 12 is a plain feature. Id 3 belongs to the wheel, not the car. The
    // owner is null or unregistered, or the query is not bottom-up.
    const Case failing[] = {{{10, 99}, car, PRO_B_TRUE, PRO_TK_E_NOT_FOUND},
                            {{12}, car, PRO_B_TRUE, PRO_TK_E_NOT_FOUND},
                            {{3}, car, PRO_B_TRUE, PRO_TK_E_NOT_FOUND},
                            {{10}, nullptr, PRO_B_TRUE, PRO_TK_BAD_INPUTS},
                            {{10}, &stranger, PRO_B_TRUE, PRO_TK_BAD_INPUTS},
                            {{10}, car, PRO_B_FALSE, PRO_TK_BAD_INPUTS}};
    for (const Case& c : failing) {
        ASSERT_EQ(ProAsmcomppathInit(c.owner, c.ids.data(), static_cast<int>(c.ids.size()), &path), PRO_TK_NO_ERROR);
        m[3][0] = -5;
        EXPECT_EQ(ProAsmcomppathTrfGet(&path, c.bottomUp, m), c.expected) << c.ids[0];
        EXPECT_EQ(m[3][0], -5) << "nothing written";
    }
    // A path claiming 26 levels is refused.
    path.table_num = 26;
    EXPECT_EQ(ProAsmcomppathTrfGet(&path, PRO_B_TRUE, m), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProAsmcomppathTrfGet(nullptr, PRO_B_TRUE, m), PRO_TK_BAD_INPUTS);
    // The log shows the owner, the path ids and the bottom-up flag.
    EXPECT_EQ(session().callsOf("ProAsmcomppathTrfGet")[0].arguments, "CAR (10 3), 1");
}

}  // namespace
