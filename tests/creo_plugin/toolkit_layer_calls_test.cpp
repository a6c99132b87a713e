/*
 * Tests the layer lookup for an item. The item is matched by both its type and its id, and the
 * layers that hold it come back as an array the caller must free. The tests also cover the display
 * status of each layer and the refusal of unknown items and layers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

using ToolkitLayerCalls = testing_support::SessionTest;

TEST_F(ToolkitLayerCalls, LayersOfAnItemComeAsAnArrayTheCallerFrees) {
    ProMdl car = session().addAssembly(L"CAR");
    session().addLayer(car, L"A", 1, {LayerItem{kItemFeature, 11}});
    session().addLayer(car, L"B", 2, {LayerItem{kItemQuilt, 11}});
    // Layer B holds a quilt with id 11, so the feature item is not on it. Layer C has no display
    // status. The result is A then C.
    session().addLayer(car, L"C", std::nullopt, {LayerItem{kItemFeature, 12}, LayerItem{kItemFeature, 11}});
    ProLayerItem item{};
    ASSERT_EQ(ProLayerItemInit(PRO_LAYER_FEAT, 11, car, &item), PRO_TK_NO_ERROR);
    ProLayer* layers = nullptr;
    ASSERT_EQ(ProLayeritemLayersGet(nullptr, &item, &layers), PRO_TK_NO_ERROR);
    int count = 0;
    ASSERT_EQ(ProArraySizeGet(layers, &count), PRO_TK_NO_ERROR);
    ASSERT_EQ(count, 2);
    ProLayerDisplay display = 7;
    EXPECT_EQ(ProLayerDisplaystatusGet(&layers[0], &display), PRO_TK_NO_ERROR);
    EXPECT_EQ(display, 1);
    // Layer C has no display status, so the query fails.
    EXPECT_EQ(ProLayerDisplaystatusGet(&layers[1], &display), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(display, 1) << "a failure writes nothing";
    // The only live array is the returned layer list.
    EXPECT_EQ(session().liveArrayCount(), 1u);
    ProArray array = layers;
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
}

TEST_F(ToolkitLayerCalls, AnItemOnNoLayerGetsAnEmptyArray) {
    ProMdl car = session().addAssembly(L"CAR");
    ProLayerItem item{PRO_LAYER_FEAT, 11, car};
    ProLayer* layers = nullptr;
    // Even an empty result is an array that must be freed.
    ASSERT_EQ(ProLayeritemLayersGet(nullptr, &item, &layers), PRO_TK_NO_ERROR);
    int count = -1;
    EXPECT_EQ(ProArraySizeGet(layers, &count), PRO_TK_NO_ERROR);
    EXPECT_EQ(count, 0);
    ProArray array = layers;
    ProArrayFree(&array);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
}

TEST_F(ToolkitLayerCalls, UnknownItemsAndLayersAreRefused) {
    ProMdl car = session().addAssembly(L"CAR");
    ProLayer* layers = nullptr;
    // The owner is the address of a local, which no model in the session has.
    ProLayerItem stranger{PRO_LAYER_FEAT, 11, reinterpret_cast<ProMdl>(&layers)};
    EXPECT_EQ(ProLayeritemLayersGet(nullptr, &stranger, &layers), PRO_TK_BAD_INPUTS);
    ProLayer missing{kItemLayer, 5, car};
    ProLayerDisplay display = 0;
    EXPECT_EQ(ProLayerDisplaystatusGet(&missing, &display), PRO_TK_BAD_INPUTS);
    // With the injected failure, no array is handed out.
    session().failCall("ProLayeritemLayersGet");
    ProLayerItem item{PRO_LAYER_FEAT, 11, car};
    EXPECT_EQ(ProLayeritemLayersGet(nullptr, &item, &layers), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(layers, nullptr);
}

}  // namespace
