/*
 * Checks the assembly builders that other tests use. addGeneratedAssembly must hold exactly the
 * number of component occurrences asked for. addTwoLevelAssembly must place the bracket part twice
 * and the axle once in the car, with one simplified representation and surfaces on the axle.
 */
#include <gtest/gtest.h>

#include "platform/toolkit/assembly_fixtures.h"
#include "platform/toolkit/session.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

using AssemblyFixtures = testing_support::SessionTest;

TEST_F(AssemblyFixtures, GeneratedAssembliesHoldTheOccurrencesAsked) {
    for (int components : {0, 7, 11, 100, 1000}) {
        session().reset();
        GeneratedAssembly made = addGeneratedAssembly(L"GEN", components);
        EXPECT_EQ(made.occurrences, components);
        // Counts the top's features plus the features of each assembly placed directly in it.
        // Deeper levels are not walked, so the sum matches only if no occurrence sits lower.
        std::size_t placed = session().findModel(made.top)->features.size();
        for (std::size_t i = 0; i < session().findModel(made.top)->features.size(); ++i) {
            const Feature& f = session().findModel(made.top)->features.at(i);
            if (f.componentModel != nullptr && f.componentModel->type == kAssembly) {
                placed += f.componentModel->features.size();
            }
        }
        EXPECT_EQ(placed, static_cast<std::size_t>(components));
    }
}

TEST_F(AssemblyFixtures, TwoLevelAssemblyPlacesTheBracketTwice) {
    TwoLevelAssembly made = addTwoLevelAssembly();
    const pro_model& car = *session().findModel(made.car);
    // Feature ids 11 and 12 both point at the same bracket model, and 13 holds the axle.
    EXPECT_EQ(car.features.find(11)->componentModel, made.bracket);
    EXPECT_EQ(car.features.find(12)->componentModel, made.bracket);
    EXPECT_EQ(car.features.find(13)->componentModel, made.axle);
    EXPECT_EQ(car.simpreps.size(), 1u);
    EXPECT_FALSE(session().findModel(made.axle)->surfaces.empty());
}

}  // namespace
