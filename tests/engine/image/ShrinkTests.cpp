#include <gtest/gtest.h>

#include "engine/image/Image.h"

using eng::Image;

namespace {

Image picture(int w, int h, std::vector<uint8_t> rgba) {
    Image image;
    image.width = w, image.height = h;
    image.pixels = eng::Bytes(rgba.begin(), rgba.end());
    return image;
}

} // namespace

TEST(ShrinkToFit, TheLongSideFitsAndTheAspectStays) {
    struct Case { int w, h, longSide, expectedW, expectedH; };
    for (const Case& c : {Case{3000, 2000, 1440, 1440, 960}, Case{1000, 3000, 480, 160, 480}, Case{1441, 1441, 1440, 1440, 1440},
                          Case{1440, 900, 1440, 1440, 900}, Case{100, 50, 480, 100, 50}, Case{4000, 3, 480, 480, 1}}) {
        const Image out = eng::shrinkToFit(Image{c.w, c.h, eng::PixelFormat::RGBA8888, eng::Bytes(size_t(c.w) * c.h * 4, 7)}, c.longSide);
        EXPECT_EQ(out.width, c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(out.height, c.expectedH) << c.w << "x" << c.h;
        EXPECT_EQ(out.pixels.size(), size_t(out.width) * out.height * 4);
        EXPECT_EQ(out.pixels[0], 7) << "a flat picture stays flat";
    }
}

TEST(ShrinkToFit, EachPixelAveragesItsAreaWithoutDarkeningTransparentEdges) {
    // Four pixels in a row to two, then to one: white and black average to grey; a red pixel
    // beside a transparent black one stays red and half covered, not dark red.
    const Image row = picture(4, 1, {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    EXPECT_EQ(eng::shrinkToFit(row, 2).pixels, (eng::Bytes{255, 255, 255, 255, 0, 0, 0, 255}));
    EXPECT_EQ(eng::shrinkToFit(row, 1).pixels, (eng::Bytes{128, 128, 128, 255}));
    const Image edge = picture(2, 1, {200, 0, 0, 255, 0, 0, 0, 0});
    EXPECT_EQ(eng::shrinkToFit(edge, 1).pixels, (eng::Bytes{200, 0, 0, 128}));
    // Three to two: the middle pixel is shared half and half.
    const Image three = picture(3, 1, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255});
    EXPECT_EQ(eng::shrinkToFit(three, 2).pixels, (eng::Bytes{30, 30, 30, 255, 150, 150, 150, 255}));
}
