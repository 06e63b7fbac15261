#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "TempDir.h"
#include "lutgen/Lookup.h"

using namespace lutgen;

namespace {

int runLutgen(const std::string& arguments) {
    const std::string command = "'" + testing_support::buildDir() + "lutgen' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

eng::Image readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const eng::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodeResult decoded = eng::decodeImage(bytes);
    return decoded.image ? *decoded.image : eng::Image{};
}

uint8_t cubeLevel(int i) { return uint8_t(std::lround(i * 255.0 / 63)); }

const uint8_t* pixel(const eng::Image& image, int x, int y) { return image.row(y) + size_t(x) * 4; }

} // namespace

TEST(NeutralLookup, TheWrittenPictureHoldsEveryEntrysOwnInput) {
    testing_support::TempDir dir;
    ASSERT_EQ(runLutgen("neutral '" + dir / "lut.png" + "'"), 0);
    const eng::Image lut = readPng(dir / "lut.png");
    ASSERT_TRUE(isLookup(lut));
    int wrong = 0;
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                const uint8_t* p = pixel(lut, entryX(r, b), entryY(g, b));
                if (p[0] != cubeLevel(r) || p[1] != cubeLevel(g) || p[2] != cubeLevel(b) || p[3] != 255) ++wrong;
            }
    EXPECT_EQ(wrong, 0);
}

TEST(LookupLayout, BluePicksTheTileRedRunsRightGreenRunsDown) {
    const eng::Image lut = makeLookup(*findLook("neutral"));
    struct Case {
        int r, g, b, x, y;
    };
    // Tile b sits in column b % 8 and row b / 8 of the 8 x 8 grid of 64-pixel tiles.
    const Case cases[] = {
        {0, 0, 0, 0, 0},          {63, 0, 0, 63, 0},        {0, 63, 0, 0, 63},
        {10, 20, 7, 458, 20},     {10, 20, 8, 10, 84},      {5, 40, 45, 325, 360},
        {63, 63, 63, 511, 511},
    };
    for (const Case& c : cases) {
        const uint8_t* p = pixel(lut, c.x, c.y);
        EXPECT_EQ(p[0], cubeLevel(c.r)) << c.x << "," << c.y;
        EXPECT_EQ(p[1], cubeLevel(c.g)) << c.x << "," << c.y;
        EXPECT_EQ(p[2], cubeLevel(c.b)) << c.x << "," << c.y;
        EXPECT_EQ(entryX(c.r, c.b), c.x);
        EXPECT_EQ(entryY(c.g, c.b), c.y);
    }
}

TEST(LookupLayout, SamplingBlendsTheTwoNearestTilesAcrossATileRow) {
    // Tile 7 ends the first row of tiles and tile 8 starts the second: a colour halfway
    // between them must mix the two, not read a neighbour on the same row.
    eng::Image lut = makeLookup(*findLook("neutral"));
    for (int g = 0; g < 64; ++g)
        for (int r = 0; r < 64; ++r) {
            uint8_t* dark = lut.row(entryY(g, 7)) + size_t(entryX(r, 7)) * 4;
            uint8_t* light = lut.row(entryY(g, 8)) + size_t(entryX(r, 8)) * 4;
            dark[0] = dark[1] = dark[2] = 0;
            light[0] = 200, light[1] = 100, light[2] = 50;
        }
    const Rgb mid = sampleLookup(lut, {0.5, 0.25, 7.5 / 63});
    EXPECT_NEAR(mid.r * 255, 100, 1e-9);
    EXPECT_NEAR(mid.g * 255, 50, 1e-9);
    EXPECT_NEAR(mid.b * 255, 25, 1e-9);
    const Rgb onTile = sampleLookup(lut, {0.5, 0.25, 8.0 / 63});
    EXPECT_NEAR(onTile.r * 255, 200, 1e-9);
}

TEST(Looks, EveryLookKeepsTheLevelsOfAGreyRampAndNeverDarkensAsItRises) {
    // 128 levels, two codes apart: a look that lifts blacks and lowers whites keeps only
    // about 80 % of the 256 codes by design, so single-code steps would measure the range,
    // not banding. Two-code steps lose levels only where the curve flattens or steps.
    constexpr int kLevels = 128;
    ASSERT_GE(allLooks().size(), 9u);
    for (const Look& look : allLooks()) {
        const eng::Image lut = makeLookup(look);
        std::set<long> distinct;
        double previous = -1, worstDrop = 0;
        for (int i = 0; i < kLevels; ++i) {
            const double v = i / double(kLevels - 1);
            const double y = luma(sampleLookup(lut, {v, v, v})) * 255;
            distinct.insert(std::lround(y));
            worstDrop = std::max(worstDrop, previous - y);
            previous = y;
        }
        EXPECT_GE(distinct.size(), size_t(kLevels * 0.9)) << look.name;
        EXPECT_LE(worstDrop, 0.5) << look.name;
    }
}

TEST(Looks, CurvesPassThroughTheirPointsWithoutOvershoot) {
    // A flat stretch between rising ones: an ordinary cubic spline would bulge above 0.5 and
    // dip back, a kink the eye sees as a band.
    const Curve curve{{0, 0.1}, {0.4, 0.5}, {0.6, 0.5}, {1, 0.9}};
    EXPECT_DOUBLE_EQ(curve(0), 0.1);
    EXPECT_DOUBLE_EQ(curve(0.4), 0.5);
    EXPECT_DOUBLE_EQ(curve(1), 0.9);
    double previous = curve(0);
    for (int i = 1; i <= 1000; ++i) {
        const double x = i / 1000.0, y = curve(x);
        EXPECT_GE(y, previous - 1e-12) << x;
        if (x >= 0.4 && x <= 0.6) {
            EXPECT_NEAR(y, 0.5, 1e-12) << x;
        }
        previous = y;
    }
    EXPECT_DOUBLE_EQ(Curve()(0.37), 0.37);
}

TEST(Lutgen, RefusesAnUnknownLookAndWritesNothing) {
    testing_support::TempDir dir;
    EXPECT_NE(runLutgen("no-such-look '" + dir / "lut.png" + "'"), 0);
    EXPECT_FALSE(std::ifstream(dir / "lut.png").good());
}
