// The painted scene, still and live: the demo camera shows it, so it has to move, to show a
// film's range of colours, and to be the same scene as the icons'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/image/PaintedScene.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;

// How many pixels differ, above and below `row`.
std::pair<int, int> differingPixels(const eng::Image& a, const eng::Image& b, int row) {
    int above = 0, below = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!std::equal(a.row(y) + x * 4, a.row(y) + x * 4 + 4, b.row(y) + x * 4)) ++(y < row ? above : below);
    return {above, below};
}

} // namespace

TEST(LiveScene, CloudsDriftOverAStillLandscapeAndKeepComing) {
    const eng::LiveScene scene(kWidth, kHeight);
    EXPECT_EQ(scene.frame(3).pixels, scene.frame(3).pixels) << "a frame depends on its time alone";
    // The clouds keep to the top 45 % of the scene; below them nothing may move.
    const int cloudless = kHeight * 45 / 100;
    for (double t : {0.0, 30.0, 600.0}) {
        const auto [above, below] = differingPixels(scene.frame(t), scene.frame(t + 1), cloudless);
        EXPECT_GT(above, kWidth) << "the sky a second on from " << t << " s";
        EXPECT_EQ(below, 0) << "the ground a second on from " << t << " s";
    }
}

TEST(LiveScene, BelowTheCloudsItIsTheStillScene) {
    const eng::Image live = eng::LiveScene(kWidth, kHeight).frame(12);
    const eng::Image still = eng::paintScene(kWidth, kHeight);
    ASSERT_EQ(live.pixels.size(), still.pixels.size());
    // The live scene keeps sky and foreground apart in 8 bits each: a level or two of rounding.
    long total = 0;
    int worst = 0;
    for (int y = kHeight * 45 / 100; y < kHeight; ++y)
        for (int i = 0; i < kWidth * 4; ++i) {
            const int d = std::abs(live.row(y)[i] - still.row(y)[i]);
            total += d;
            worst = std::max(worst, d);
        }
    EXPECT_LT(double(total) / (kWidth * 4 * (kHeight * 55 / 100)), 0.6);
    EXPECT_LE(worst, 3);
}

TEST(LiveScene, ShowsAFilmsWholeRange) {
    const eng::Image picture = eng::LiveScene(kWidth, kHeight).frame(5);
    int sky = 0, green = 0, skin = 0, highlight = 0, shadow = 0, red = 0;
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        const int r = picture.pixels[i], g = picture.pixels[i + 1], b = picture.pixels[i + 2];
        EXPECT_EQ(picture.pixels[i + 3], 255);
        sky += b > r + 40 && b > 120;
        green += g > r + 20 && g > b + 20;
        skin += r > 180 && r > g + 30 && g > b + 15;
        highlight += r > 240 && g > 235 && b > 200;
        shadow += r + g + b < 120;
        red += r > 140 && g < 80 && b < 80;
    }
    const int share = kWidth * kHeight / 500; // a fifth of a percent of the picture
    EXPECT_GT(sky, share * 50);
    EXPECT_GT(green, share * 50);
    EXPECT_GT(skin, share);
    EXPECT_GT(highlight, share);
    EXPECT_GT(shadow, share);
    EXPECT_GT(red, share);
}

TEST(LiveScene, TheGrassHasFineDetailForGrainToShowOn) {
    // Neighbouring pixels in the meadow differ: a smooth ramp would hide a film's grain.
    const eng::Image picture = eng::paintScene(kWidth * 2, kHeight * 2);
    const int y = picture.height * 9 / 10;
    int steps = 0;
    for (int x = 1; x < picture.width; ++x) steps += std::abs(picture.row(y)[x * 4 + 1] - picture.row(y)[x * 4 - 3]) >= 3;
    EXPECT_GT(steps, picture.width / 5);
}
