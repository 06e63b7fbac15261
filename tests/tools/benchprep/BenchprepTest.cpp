// The benchmark's helpers: our lookup pictures reordered as HaldCLUTs, and the synthetic photo.
#include <gtest/gtest.h>

#include "benchprep/Hald.h"
#include "benchprep/SyntheticPhoto.h"

namespace {

// A lookup picture whose every entry says where it stands in the cube: (r, g, b) holds
// (4r, 4g, 4b), with a tint so the channels cannot be mistaken for one another.
eng::Image cubeLookup() {
    eng::Image lookup;
    lookup.width = lookup.height = benchprep::kLookupSide;
    lookup.pixels.resize(size_t(512) * 512 * 4);
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                // Blue picks the tile (column b mod 8, row b / 8); red runs right, green down.
                uint8_t* p = lookup.row((b / 8) * 64 + g) + size_t((b % 8) * 64 + r) * 4;
                p[0] = uint8_t(4 * r), p[1] = uint8_t(4 * g + 1), p[2] = uint8_t(4 * b + 2), p[3] = 255;
            }
    return lookup;
}

TEST(Hald, HoldsTheSameCubeRedFastestThenGreenThenBlue) {
    eng::Image hald;
    ASSERT_TRUE(benchprep::lookupToHald(cubeLookup(), hald));
    ASSERT_EQ(hald.width, 512);
    ASSERT_EQ(hald.height, 512);
    for (int b = 0; b < 64; b += 7)
        for (int g = 0; g < 64; g += 5)
            for (int r = 0; r < 64; r += 3) {
                const int i = r + 64 * g + 4096 * b;
                const uint8_t* p = hald.row(i / 512) + size_t(i % 512) * 4;
                ASSERT_EQ(p[0], 4 * r) << r << "," << g << "," << b;
                ASSERT_EQ(p[1], 4 * g + 1) << r << "," << g << "," << b;
                ASSERT_EQ(p[2], 4 * b + 2) << r << "," << g << "," << b;
            }
    eng::Image small;
    small.width = small.height = 64;
    small.pixels.resize(size_t(64) * 64 * 4);
    EXPECT_FALSE(benchprep::lookupToHald(small, hald));
}

TEST(SyntheticPhoto, IsTheSameEveryTimeAndCodesLikeAPhoto) {
    const eng::Image a = benchprep::syntheticPhoto(800, 600);
    const eng::Image b = benchprep::syntheticPhoto(800, 600);
    EXPECT_TRUE(a.pixels == b.pixels);
    // A smooth drawing would code to a small fraction of this; camera photos at this
    // quality take about a byte for every three or four pixels.
    const size_t bytes = eng::encodeJPEG(a, 92).size();
    EXPECT_GT(bytes, size_t(800) * 600 / 6);
}

} // namespace
