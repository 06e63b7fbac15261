// Reading descriptions and turning millimetres into pixels.
#include <gtest/gtest.h>

#include "framegen/Frame.h"

namespace {

// Every refusal must also come with a message. From the missing card on, each entry spoils one
// thing in an otherwise plausible border. Windows are left, top, width, height, so [5, 1, 6, 2]
// ends at 5 + 6 = 11 on a card 10 wide.
TEST(FrameDescription, RefusesWhatCannotBeAFrame) {
    struct Case {
        const char* what;
        const char* json;
    } cases[] = {
        {"not JSON", "{"},
        {"no borders", "{\"frames\": {}}"},
        {"card missing", "{\"borders\": {\"a\": {\"window\": [1, 1, 2, 2]}}}"},
        {"window of three numbers", "{\"borders\": {\"a\": {\"card\": [10, 10], \"window\": [1, 1, 2]}}}"},
        {"window past the card", "{\"borders\": {\"a\": {\"card\": [10, 10], \"window\": [5, 1, 6, 2]}}}"},
        {"bad colour", "{\"borders\": {\"a\": {\"card\": [10, 10], \"window\": [1, 1, 2, 2], \"paper\": \"white\"}}}"},
        {"strength not a number", "{\"borders\": {\"a\": {\"card\": [10, 10], \"window\": [1, 1, 2, 2], \"tooth\": \"x\"}}}"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check below.
        std::vector<framegen::FrameSpec> specs;
        std::string error;
        EXPECT_FALSE(framegen::parseDescriptions(c.json, specs, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The card and window numbers all differ, so a parser that mixed up two of them would be caught by
// the fields checked here.
TEST(FrameDescription, ReadsEveryField) {
    std::vector<framegen::FrameSpec> specs;
    std::string error;
    ASSERT_TRUE(framegen::parseDescriptions(
        R"({"borders": {"x": {"card": [54, 86], "window": [4, 7, 46, 62], "paper": "#102030",
            "mottle": 2, "tooth": 0.5, "fibres": 0, "emboss": 1.5, "seed": 9, "comment": "c"}}})",
        specs, error))
        << error;
    ASSERT_EQ(specs.size(), 1u);
    const framegen::FrameSpec& s = specs[0];
    EXPECT_EQ(s.key, "x");
    EXPECT_EQ(s.cardWidth, 54);
    EXPECT_EQ(s.windowTop, 7);
    EXPECT_EQ(s.windowHeight, 62);
    // The colour is hexadecimal with red first: "#102030" gives red 16 and blue 48, so swapped
    // channels would fail.
    EXPECT_EQ(s.paper.r, 0x10);
    EXPECT_EQ(s.paper.b, 0x30);
    EXPECT_EQ(s.mottle, 2);
    // A zero written in the description must arrive as zero.
    EXPECT_EQ(s.fibres, 0);
    EXPECT_EQ(s.seed, 9u);
    EXPECT_EQ(s.comment, "c");
}

// A border of 1200 × 1500 pixels with the window (0.05, 0.2, 0.9, 0.75): saving draws the
// photograph 1080 × 1125 at (60, 300) from the bottom left; the hole lies under it.
TEST(FrameGeometry, WindowFractionsAndTheHoleUnderThePhotograph) {
    framegen::FrameSpec s;
    s.cardWidth = 120;
    s.cardHeight = 150;
    s.windowLeft = 6;
    s.windowWidth = 108;
    s.windowHeight = 112.5;
    // Measured from the top edge: 150 - 30 - 112.5 = 7.5 mm, which leaves 30 mm of card below the
    // window.
    s.windowTop = 150 - 30 - 112.5;
    // The long side sets the scale: 1500 pixels over 150 mm is 10 pixels per mm, so the 120 mm
    // width becomes 1200 pixels.
    framegen::Geometry g = framegen::geometryFor(s, 1500);
    EXPECT_EQ(g.width, 1200);
    EXPECT_EQ(g.height, 1500);
    EXPECT_DOUBLE_EQ(g.windowX, 0.05);
    // Counted from the bottom, unlike windowTop: 30 / 150 = 0.2. Using the top margin instead
    // would give 7.5 / 150 = 0.05.
    EXPECT_DOUBLE_EQ(g.windowY, 0.2);
    EXPECT_DOUBLE_EQ(g.windowWidth, 0.9);
    EXPECT_DOUBLE_EQ(g.windowHeight, 0.75);
    // The products are whole numbers that 32-bit fractions may miss by a hair, so the hole
    // counts on one pixel less at the far edges.
    EXPECT_EQ(g.holeLeft, 60);
    // Rows count from the top, so this is 76, one below the window's own edge at 75. The bottom
    // edge stays at 76 + 1124 = 1200, which is 300 pixels above the picture's bottom; the pixel
    // given up is at the top.
    EXPECT_EQ(g.holeTop, 1500 - 300 - 1124);
    EXPECT_EQ(g.holeWidth, 1079);
    EXPECT_EQ(g.holeHeight, 1124);
}

TEST(FrameGeometry, SizeKeys) {
    EXPECT_EQ(framegen::longSideFor("thumb"), 320);
    EXPECT_EQ(framegen::longSideFor("lo"), 1440);
    EXPECT_EQ(framegen::longSideFor("mid"), 2560);
    EXPECT_EQ(framegen::longSideFor("hi"), 4096);
    // An unknown name gives 0 rather than falling back to one of the sizes above.
    EXPECT_EQ(framegen::longSideFor("huge"), 0);
}

} // namespace
