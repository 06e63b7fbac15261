// The picture arithmetic behind the presets' icons and the contact sheet.
#include <gtest/gtest.h>

#include "presetgen/Pictures.h"
#include "presetgen/Sheet.h"

namespace {

eng::Image filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    eng::Image image = presetgen::clearPicture(w, h);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r, image.pixels[i + 1] = g, image.pixels[i + 2] = b, image.pixels[i + 3] = a;
    }
    return image;
}

const uint8_t* at(const eng::Image& image, int x, int y) { return image.row(y) + size_t(x) * 4; }

} // namespace

TEST(Resample, AveragesByAreaAndIgnoresTheColourOfTransparentPixels) {
    // Black and white columns become grey; at 3 -> 2 every source pixel counts with its share.
    eng::Image stripes = filled(4, 2, 0, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 4; x += 2) stripes.row(y)[x * 4] = 255;
    const eng::Image grey = eng::resample(stripes, 2, 1);
    EXPECT_EQ(at(grey, 0, 0)[0], 128);
    EXPECT_EQ(at(grey, 1, 0)[0], 128);

    eng::Image ramp = filled(3, 1, 0, 0, 0);
    ramp.row(0)[0] = 0, ramp.row(0)[4] = 90, ramp.row(0)[8] = 180;
    const eng::Image two = eng::resample(ramp, 2, 1);
    EXPECT_EQ(at(two, 0, 0)[0], 30);  // (0 + 90 / 2) / 1.5
    EXPECT_EQ(at(two, 1, 0)[0], 150); // (90 / 2 + 180) / 1.5

    // A red print's edge against a transparent (black) ground stays red, half covered.
    eng::Image edge = filled(2, 1, 0, 0, 0, 0);
    edge.row(0)[0] = 255, edge.row(0)[3] = 255;
    const eng::Image half = eng::resample(edge, 1, 1);
    EXPECT_EQ(at(half, 0, 0)[0], 255);
    EXPECT_EQ(at(half, 0, 0)[3], 128);
}

TEST(Icon, CentresThePrintAsLargeAsItFitsOnATransparentGround) {
    const eng::Image icon = presetgen::iconOf(filled(100, 200, 200, 10, 10), 350);
    ASSERT_EQ(icon.width, 350);
    ASSERT_EQ(icon.height, 350);
    // 175 x 350 from x = 87.
    EXPECT_EQ(at(icon, 86, 175)[3], 0);
    EXPECT_EQ(at(icon, 87, 0)[3], 255);
    EXPECT_EQ(at(icon, 261, 349)[3], 255);
    EXPECT_EQ(at(icon, 262, 175)[3], 0);
    EXPECT_EQ(at(icon, 175, 175)[0], 200);

    const eng::Image wide = presetgen::iconOf(filled(300, 100, 1, 2, 3), 350);
    EXPECT_EQ(at(wide, 175, 116)[3], 255); // 350 x 117 from y = 116
    EXPECT_EQ(at(wide, 175, 115)[3], 0);
}

TEST(ContactSheet, LaysThePrintsOutInRowsWithTheirNamesBelow) {
    presetgen::SheetLayout layout;
    layout.columns = 2;
    layout.cellWidth = 200;
    layout.printHeight = 200;
    layout.margin = 20;
    std::vector<presetgen::SheetTile> tiles = {
        {filled(90, 120, 250, 0, 0), "First", "one"},
        {filled(90, 120, 0, 250, 0), "Second", "two"},
        {filled(120, 90, 0, 0, 250), "Third", "three"},
    };
    const eng::Image sheet = presetgen::contactSheet(tiles, layout);
    ASSERT_FALSE(sheet.empty()) << "no font";
    EXPECT_EQ(sheet.width, 20 + 2 * 200);
    const int cellHeight = (sheet.height - 20) / 2;
    // Prints are fitted into 180 x 200 and stand on the line below them.
    EXPECT_EQ(at(sheet, 20 + 90, 20 + 199)[0], 250);
    EXPECT_EQ(at(sheet, 220 + 90, 20 + 199)[1], 250);
    EXPECT_EQ(at(sheet, 20 + 90, 20 + cellHeight + 199)[2], 250);
    EXPECT_EQ(at(sheet, 20 + 5, 20 + 10)[0], 0x23); // beside the first print (150 x 200): the ground
    // The names: light text under each print.
    auto hasText = [&](int x0, int y0) {
        for (int y = y0; y < y0 + 40; ++y)
            for (int x = x0; x < x0 + 180; ++x)
                if (at(sheet, x, y)[0] > 0xC0) return true;
        return false;
    };
    EXPECT_TRUE(hasText(20, 20 + 200));
    EXPECT_TRUE(hasText(220, 20 + 200));
    EXPECT_FALSE(hasText(220, 20 + cellHeight + 200)) << "the empty cell";
}
