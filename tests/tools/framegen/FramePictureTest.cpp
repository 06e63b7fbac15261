// The frame pictures as the build writes them: encoded, decoded again, and measured.
#include <gtest/gtest.h>

#include <cmath>

#include "Borders.h"
#include "framegen/Frame.h"

namespace {

using framegen::FrameSpec;
using framegen::Geometry;

eng::Image roundTrip(const eng::Image& image) {
    eng::Bytes bytes = framegen::encodeWebP(image, 92);
    EXPECT_FALSE(bytes.empty());
    eng::DecodeResult decoded = eng::decodeImage(bytes);
    EXPECT_TRUE(decoded.image) << decoded.error;
    return decoded.image ? *decoded.image : eng::Image{};
}

class ShippedBorder : public ::testing::TestWithParam<std::string> {
protected:
    FrameSpec spec() const {
        auto specs = framegen_test::shippedBorders();
        const FrameSpec* s = framegen::findSpec(specs, GetParam());
        return s ? *s : FrameSpec{};
    }
};

// Every size of every border: the long side of its size key, the card's shape, opaque paper,
// a fully transparent window with crisp edges where the millimetres put it, and the window
// covered by the photograph wherever saving places it. A borderless print is window only.
TEST_P(ShippedBorder, EverySizeHasOpaquePaperAndATransparentWindow) {
    FrameSpec s = spec();
    ASSERT_FALSE(s.key.empty());
    for (const framegen::SizeKey& size : framegen::sizeKeys()) {
        SCOPED_TRACE(size.name);
        Geometry g = framegen::geometryFor(s, size.longSide);
        eng::Image picture = roundTrip(framegen::renderFrame(s, g));
        ASSERT_EQ(picture.width, g.width);
        ASSERT_EQ(picture.height, g.height);
        EXPECT_EQ(std::max(picture.width, picture.height), size.longSide);
        // The card's proportions survive the rounding to whole pixels.
        double scale = g.pixelsPerMm;
        EXPECT_LE(std::abs(picture.width - s.cardWidth * scale), 0.5);
        EXPECT_LE(std::abs(picture.height - s.cardHeight * scale), 0.5);

        long wrongInside = 0, wrongOutside = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                bool inside = x >= g.holeLeft && x < g.holeLeft + g.holeWidth && y >= g.holeTop &&
                              y < g.holeTop + g.holeHeight;
                uint8_t a = picture.row(y)[4 * x + 3];
                if (inside && a != 0) ++wrongInside;
                if (!inside && a != 255) ++wrongOutside;
            }
        EXPECT_EQ(wrongInside, 0) << "window pixels that are not fully transparent";
        EXPECT_EQ(wrongOutside, 0) << "paper pixels that are not fully opaque";

        if (s.borderless) {
            EXPECT_EQ(g.holeWidth, g.width);
            EXPECT_EQ(g.holeHeight, g.height);
            continue;
        }
        // The hole follows the millimetres. Saving places the photograph from the window's left
        // and bottom edges and truncates its size to whole pixels, so the right and top edges
        // may sit up to one and a half pixels inside the window.
        double left = s.windowLeft * scale, top = s.windowTop * scale;
        double right = (s.windowLeft + s.windowWidth) * scale, bottom = (s.windowTop + s.windowHeight) * scale;
        EXPECT_NEAR(g.holeLeft, left, 1.0);
        EXPECT_NEAR(g.holeTop + g.holeHeight, bottom, 1.0);
        EXPECT_NEAR(g.holeLeft + g.holeWidth, right, 1.5);
        EXPECT_NEAR(g.holeTop, top, 1.5);

        // Every hole pixel has its centre inside the photograph as saving places it.
        framegen::PhotoPlacement p = framegen::photoPlacement(g);
        EXPECT_GE(g.holeLeft + 0.5, p.left);
        EXPECT_LE(g.holeLeft + g.holeWidth - 0.5, p.left + p.width);
        EXPECT_GE(g.holeTop + 0.5, p.top);
        EXPECT_LE(g.holeTop + g.holeHeight - 0.5, p.top + p.height);
    }
}

class ShippedFrame : public ShippedBorder {};

// Smooth matte card: the paper keeps its colour and shows a texture, but only a faint one.
TEST_P(ShippedFrame, PaperIsTexturedButSubtle) {
    FrameSpec s = spec();
    Geometry g = framegen::geometryFor(s, framegen::longSideFor("lo"));
    eng::Image picture = roundTrip(framegen::renderFrame(s, g));
    // The strip below the window, away from the bevel at the cut.
    int y0 = g.holeTop + g.holeHeight + int(2 * g.pixelsPerMm);
    ASSERT_LT(y0, picture.height - 10);
    double sum = 0, sum2 = 0;
    long n = 0;
    for (int y = y0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            double v = picture.row(y)[4 * x + 1];
            sum += v;
            sum2 += v * v;
            ++n;
        }
    double mean = sum / n, deviation = std::sqrt(sum2 / n - mean * mean);
    EXPECT_NEAR(mean, s.paper.g, 2.5);
    EXPECT_GT(deviation, 0.3) << "the paper has no texture";
    EXPECT_LT(deviation, 4.0) << "the paper texture is coarse";
}

INSTANTIATE_TEST_SUITE_P(Borders, ShippedBorder, ::testing::ValuesIn(framegen_test::shippedKeys()),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Borders, ShippedFrame, ::testing::ValuesIn(framegen_test::shippedKeys(true)),
                         [](const auto& info) { return info.param; });

TEST(FrameBorders, BorderlessAndAtLeastFiveFramed) {
    EXPECT_GE(framegen_test::shippedKeys(true).size(), 5u);
    auto specs = framegen_test::shippedBorders();
    const FrameSpec* none = framegen::findSpec(specs, "none");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->borderless);
}

// The pictures go into the effects archives, which must not change between identical builds;
// the rows are drawn on several threads.
TEST(FramePicture, SameDescriptionGivesSameBytes) {
    auto specs = framegen_test::shippedBorders();
    const FrameSpec* classic = framegen::findSpec(specs, "classic");
    ASSERT_TRUE(classic);
    Geometry g = framegen::geometryFor(*classic, framegen::longSideFor("lo"));
    eng::Bytes first = framegen::encodeWebP(framegen::renderFrame(*classic, g), 92);
    eng::Bytes second = framegen::encodeWebP(framegen::renderFrame(*classic, g), 92);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    FrameSpec reseeded = *classic;
    reseeded.seed += 1000;
    EXPECT_NE(framegen::encodeWebP(framegen::renderFrame(reseeded, g), 92), first) << "the seed changes nothing";
}

TEST(FrameIcon, CardWithTheSampleOnATransparentGround) {
    auto specs = framegen_test::shippedBorders();
    const FrameSpec* s = framegen::findSpec(specs, "classic");
    ASSERT_TRUE(s);
    eng::Image icon = framegen::renderIcon(*s, 256);
    ASSERT_EQ(icon.width, 256);
    ASSERT_EQ(icon.height, 256);
    EXPECT_EQ(icon.row(0)[3], 0) << "corner";
    EXPECT_EQ(icon.row(255)[4 * 255 + 3], 0) << "corner";
    // The card is narrower than tall, so the middle of the left edge is off the card too.
    EXPECT_EQ(icon.row(128)[3], 0);
    const uint8_t* middle = icon.row(60) + 4 * 128;
    EXPECT_EQ(middle[3], 255);
    double paperDistance = std::abs(middle[0] - s->paper.r) + std::abs(middle[1] - s->paper.g) +
                           std::abs(middle[2] - s->paper.b);
    EXPECT_GT(paperDistance, 40) << "the window shows paper instead of the sample";
    // The bottom strip is paper.
    const uint8_t* strip = icon.row(215) + 4 * 128;
    EXPECT_NEAR(strip[1], s->paper.g, 8);

    // The banner lays the same card on an opaque table.
    eng::Image banner = framegen::renderBanner(*s, 960, 320);
    ASSERT_EQ(banner.width, 960);
    ASSERT_EQ(banner.height, 320);
    EXPECT_EQ(banner.row(0)[3], 255);
    EXPECT_LT(banner.row(160)[1], 80) << "the table beside the card is dark";
    EXPECT_NEAR(banner.row(280)[4 * 480 + 1], s->paper.g, 8) << "the strip below the window";
}

} // namespace
