#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "MakePicture.h"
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
    PreviewCrop crop{6, 4, 2, 0, 2, 4};
    std::vector<uint8_t> out(4 * 2 * 3 / 2);
    cropTurnNv21(y.data(), stride, vu.data(), stride, crop, 4, 2, out.data());
    const std::vector<uint8_t> want = {3, 13, 23, 33, 2, 12, 22, 32, // Y
                                       101, 201, 111, 211};           // V, U of the window's one chroma column
    EXPECT_EQ(out, want);
}

TEST(PreviewGeometry, ZoomStretchesTheMiddleOfTheWindowAndMirroringSwapsItsSides) {
    // An 8 x 8 picture with Y = 10 * row + column and chroma V = 100 + 10 * row + column,
    // U = V + 100, cut into a 4 x 4 frame.
    const int stride = 8;
    std::vector<uint8_t> y(stride * 8), vu(stride * 4);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) y[r * stride + c] = uint8_t(10 * r + c);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) vu[r * stride + 2 * c] = uint8_t(100 + 10 * r + c), vu[r * stride + 2 * c + 1] = uint8_t(200 + 10 * r + c);
    const struct {
        const char* what;
        PreviewCrop crop;
        std::vector<uint8_t> want;
    } cases[] = {
        {"zoom 2: each window pixel covers 2 x 2",
         {8, 8, 2, 2, 2, 2, false},
         {23, 23, 33, 33, 23, 23, 33, 33, 22, 22, 32, 32, 22, 22, 32, 32, 111, 211, 111, 211, 111, 211, 111, 211}},
        {"zoom 2, mirrored",
         {8, 8, 2, 2, 2, 2, true},
         {22, 22, 32, 32, 22, 22, 32, 32, 23, 23, 33, 33, 23, 23, 33, 33, 111, 211, 111, 211, 111, 211, 111, 211}},
        {"unzoomed, mirrored: the window's left column is the top row",
         {8, 8, 2, 2, 4, 4, true},
         {22, 32, 42, 52, 23, 33, 43, 53, 24, 34, 44, 54, 25, 35, 45, 55, 111, 211, 121, 221, 112, 212, 122, 222}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(4 * 4 * 3 / 2);
        cropTurnNv21(y.data(), stride, vu.data(), stride, c.crop, 4, 4, out.data());
        EXPECT_EQ(out, c.want) << c.what;
    }

    // previewCrop centres the zoomed window; zoom 1 or less is the whole window.
    const PreviewCrop zoomed = previewCrop(960, 1280, 1280, 960, 4, true);
    EXPECT_EQ(zoomed.windowWidth, 240);
    EXPECT_EQ(zoomed.windowHeight, 320);
    EXPECT_EQ(zoomed.cropX, 360);
    EXPECT_EQ(zoomed.cropY, 480);
    EXPECT_TRUE(zoomed.mirror);
    const PreviewCrop whole = previewCrop(1280, 960, 1280, 960, 0.5);
    EXPECT_EQ(whole.windowWidth, 960);
    EXPECT_EQ(whole.windowHeight, 1280);
    EXPECT_EQ(whole.cropX, 374);
}

TEST(PreviewGeometry, ZoomCropKeepsTheMiddleOfAStill) {
    eng::Image still = testing_support::makePicture(40, 30, [](int x, int y) {
        return eng::Color4B{uint8_t(x), uint8_t(y), 0, 255};
    });
    const eng::Image cut = linuxhost::zoomCrop(still, 4);
    ASSERT_EQ(cut.width, 10);
    ASSERT_EQ(cut.height, 7);
    EXPECT_EQ(cut.row(0)[0], 15); // x of the first column
    EXPECT_EQ(cut.row(0)[1], 11); // y of the first row
    EXPECT_EQ(cut.row(6)[4 * 9], 24);
    EXPECT_EQ(cut.row(6)[4 * 9 + 1], 17);
    EXPECT_EQ(linuxhost::zoomCrop(still, 1).pixels, still.pixels);
}
