// Preview pictures of tiny scenes whose pictures are known.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/renderer/scene_preview.h"
#include "tests/fixtures/scratch.h"
#include "tests/renderer/scene_builders.h"

namespace {

using namespace renderer_test;

bool isBackground(const renderer::Picture& p, int x, int y) {
    return std::memcmp(p.pixel(x, y), renderer::kBackground, 3) == 0;
}

// Pixels drawn in a rectangle of columns [x0, x1) and rows [y0, y1).
int drawnIn(const renderer::Picture& p, int x0, int y0, int x1, int y1) {
    int drawn = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) drawn += isBackground(p, x, y) ? 0 : 1;
    }
    return drawn;
}

// Fitted to the picture, the model fills 80% of its tighter side: a unit
// cube seen from the front covers the 480 x 480 square in the middle of
// 800 x 600, and nothing else.
TEST(Preview, UnitCubeFromTheFrontCoversAKnownSquare) {
    const renderer::Scene scene = read(exported([](noxScene_api_file& w) {
        importOptions(w, Options());
        camera(w, "front", CameraSpec());
        w.begin_group("cube", true);
        box(w, "cube", {{0, 0, 0}}, 1, {{0, 0, 1}});
        w.end_group();
    }));
    const renderer::Picture p = renderer::drawPreview(scene);
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 600);
    EXPECT_EQ(drawnIn(p, 161, 61, 639, 539), 478 * 478);
    EXPECT_EQ(drawnIn(p, 0, 0, 800, 59), 0);
    EXPECT_EQ(drawnIn(p, 0, 541, 800, 600), 0);
    EXPECT_EQ(drawnIn(p, 0, 0, 159, 600), 0);
    EXPECT_EQ(drawnIn(p, 641, 0, 800, 600), 0);
    // The front face, lit straight on, in the material's blue.
    const uint8_t* centre = p.pixel(400, 300);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 255);
}

// One part placed twice by its groups' transforms: two squares with a gap.
TEST(Preview, PartPlacedTwiceAppearsTwice) {
    const renderer::Scene scene = read(exported([](noxScene_api_file& w) {
        importOptions(w, Options());
        camera(w, "front", CameraSpec());
        w.begin_group("assembly", true);
        for (double x : {0.0, 2.0}) {
            w.begin_group("part", true);
            box(w, "part", {{0, 0, 0}}, 1);
            translated(w, x, 0, 0);
            w.end_group();
        }
        w.end_group();
    }));
    const renderer::Picture p = renderer::drawPreview(scene);
    // 3 x 1 across: 640 pixels for 3 units, the squares 213 wide, the gap too.
    const int unit = 640 / 3, left = 80, top = 300 - unit / 2;
    EXPECT_EQ(drawnIn(p, left + 3, top + 3, left + unit - 3, top + unit - 3), (unit - 6) * (unit - 6));
    EXPECT_EQ(drawnIn(p, left + unit + 3, 0, left + 2 * unit - 3, 600), 0);
    EXPECT_EQ(drawnIn(p, left + 2 * unit + 3, top + 3, left + 3 * unit - 3, top + unit - 3), (unit - 6) * (unit - 6));
}

// The same 100 mm cube, once in millimetres and once in inches, seen from a
// camera that the scene does not let the renderer adjust: one picture.
TEST(Preview, MillimetresAndInchesAtTheSameSize) {
    auto scene = [](float unitsPerMetre) {
        return read(exported([unitsPerMetre](noxScene_api_file& w) {
            Options o;
            o.meterScale = unitsPerMetre;
            o.adjustCamera = false;
            importOptions(w, o);
            CameraSpec c;
            c.orthographic = false;
            c.position = {{0.05 * unitsPerMetre, 0.05 * unitsPerMetre, 0.4 * unitsPerMetre}};
            camera(w, "perspective", c);
            w.begin_group("assembly", true);
            const float side = 0.1f * unitsPerMetre;
            box(w, "cube", {{0, 0, 0}}, side);
            w.end_group();
        }));
    };
    const renderer::Picture mm = renderer::drawPreview(scene(1000));
    const renderer::Picture in = renderer::drawPreview(scene(39.370079f));
    // The front face at 0.3 m, 0.1 m wide, with a 60 degree field of view:
    // 300 / tan(30 deg) * 0.1 / 0.3 = 173 pixels.
    const int front = drawnIn(mm, 0, 0, 800, 600);
    EXPECT_GT(front, 170 * 170);
    EXPECT_LT(front, 177 * 177);
    int differing = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) differing += isBackground(mm, x, y) != isBackground(in, x, y) ? 1 : 0;
    }
    EXPECT_LT(differing, 4 * 173);  // at most rounding along the edges
}

TEST(Preview, WithoutCameraLooksFromAboveAtThreeQuarters) {
    const renderer::Scene scene = read(exported([](noxScene_api_file& w) {
        Options o;
        o.upAxis = 2;
        importOptions(w, o);
        w.begin_group("cube", true);
        box(w, "cube", {{0, 0, 0}}, 1);
        w.end_group();
    }));
    const renderer::Picture p = renderer::drawPreview(scene);
    // Three faces show, each lit differently.
    std::vector<int> shades;
    for (int y = 0; y < 600; y += 7) {
        for (int x = 0; x < 800; x += 7) {
            if (isBackground(p, x, y)) continue;
            const int red = p.pixel(x, y)[0];
            if (std::find(shades.begin(), shades.end(), red) == shades.end()) shades.push_back(red);
        }
    }
    EXPECT_EQ(shades.size(), 3u);
    EXPECT_GT(drawnIn(p, 0, 0, 800, 600), 100000);
    EXPECT_EQ(drawnIn(p, 0, 0, 800, 30), 0);
    // Seen from above: the top face fills the upper middle of the picture.
    EXPECT_FALSE(isBackground(p, 400, 130));
    EXPECT_TRUE(isBackground(p, 400, 40));
}

TEST(Preview, NearerFacesHideFartherOnes) {
    const renderer::Scene scene = read(exported([](noxScene_api_file& w) {
        importOptions(w, Options());
        camera(w, "front", CameraSpec());
        w.begin_group("g", true);
        box(w, "far", {{0, 0, 0}}, 1, {{1, 0, 0}});
        box(w, "near", {{0.25f, 0.25f, 2}}, 0.5f, {{0, 1, 0}});
        w.end_group();
    }));
    const renderer::Picture p = renderer::drawPreview(scene);
    EXPECT_EQ(p.pixel(400, 300)[1], 255);  // the near green box in front
    EXPECT_EQ(p.pixel(400, 300)[0], 0);
    EXPECT_EQ(p.pixel(200, 100)[0], 255);  // the red one around it
}

TEST(Preview, WritesAPngFile) {
    testing_support::ScratchDir scratch;
    const renderer::Scene scene = read(exported([](noxScene_api_file& w) {
        w.begin_group("cube", true);
        box(w, "cube", {{0, 0, 0}}, 1);
        w.end_group();
    }));
    std::string error;
    ASSERT_TRUE(renderer::writePreviewPng(scene, scratch.at("cube.png"), error)) << error;
    const std::string png = testing_support::readFile(scratch.at("cube.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x58", 8));  // 800 x 600
    EXPECT_FALSE(renderer::writePreviewPng(scene, scratch.at("missing/cube.png"), error));
    EXPECT_NE(error.find("missing/cube.png"), std::string::npos);
}

TEST(Preview, EmptySceneAndBadSizesGiveABlankDefaultPicture) {
    const renderer::Picture p = renderer::drawPreview(renderer::Scene(), {0, -5});
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 600);
    EXPECT_EQ(drawnIn(p, 0, 0, 800, 600), 0);
}

}  // namespace
