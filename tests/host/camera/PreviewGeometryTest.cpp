#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/linux/camera/PreviewGeometry.h"

using linuxhost::cropTurnNv21;
using linuxhost::previewCrop;
using linuxhost::PreviewCrop;

TEST(PreviewGeometry, CoversTheTurnedWindowWithoutStretchingAndCutsTheMiddle) {
    struct Case {
        int sw, sh, fw, fh;
        PreviewCrop want;
    };
    // Frames are landscape in the sensor's orientation: a 1280 x 960 frame is a 960 x 1280 window.
    const Case cases[] = {
        {960, 1280, 1280, 960, {960, 1280, 0, 0}},     // the window's own shape: nothing cut
        {1920, 2560, 1280, 960, {960, 1280, 0, 0}},    // the same shape, scaled down
        {1920, 1080, 1280, 960, {2276, 1280, 658, 0}}, // a 16:9 webcam: full height, the middle 960
        {1280, 960, 1280, 960, {1708, 1280, 374, 0}},  // a 4:3 webcam
        {1000, 4000, 1280, 960, {960, 3840, 0, 1280}}, // taller than the window: full width
        {300, 1000, 640, 480, {480, 1600, 0, 480}},    // smaller than asked: scaled up
        {640, 480, 640, 480, {854, 640, 186, 0}},      // an odd margin: the offset stays even
        {101, 77, 64, 48, {84, 64, 18, 0}},            // odd source sides: even scaled sides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.fw << "x" << c.fh);
        const PreviewCrop got = previewCrop(c.sw, c.sh, c.fw, c.fh);
        EXPECT_EQ(got.scaledWidth, c.want.scaledWidth);
        EXPECT_EQ(got.scaledHeight, c.want.scaledHeight);
        EXPECT_EQ(got.cropX, c.want.cropX);
        EXPECT_EQ(got.cropY, c.want.cropY);
        // The window lies inside the scaled picture, and the scaling keeps the source's shape
        // to within the rounding of one side to an even count.
        EXPECT_LE(got.cropX + c.fh, got.scaledWidth);
        EXPECT_LE(got.cropY + c.fw, got.scaledHeight);
        EXPECT_LE(std::llabs(int64_t(got.scaledWidth) * c.sh - int64_t(got.scaledHeight) * c.sw), 2LL * c.sh);
    }
}

TEST(PreviewGeometry, TurnsTheWindowAQuarterAnticlockwiseInBothPlanes) {
    // A 6 x 4 picture (rows padded to 8 bytes) with Y = 10 * row + column; its 2 x 4 window
    // at column 2 becomes a 4 x 2 frame whose top row is the window's right column.
    const int stride = 8;
    std::vector<uint8_t> y(stride * 4, 0xEE), vu(stride * 2, 0xEE);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) y[r * stride + c] = uint8_t(10 * r + c);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) vu[r * stride + 2 * c] = uint8_t(100 + 10 * r + c), vu[r * stride + 2 * c + 1] = uint8_t(200 + 10 * r + c);
    PreviewCrop crop{6, 4, 2, 0};
    std::vector<uint8_t> out(4 * 2 * 3 / 2);
    cropTurnNv21(y.data(), stride, vu.data(), stride, crop, 4, 2, out.data());
    const std::vector<uint8_t> want = {3, 13, 23, 33, 2, 12, 22, 32, // Y
                                       101, 201, 111, 211};           // V, U of the window's one chroma column
    EXPECT_EQ(out, want);
}
