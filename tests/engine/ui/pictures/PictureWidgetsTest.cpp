// Picture widgets: image views stretched or sliced, and loading bars filled by percent from
// either side, with a picture or a plain colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../UiPixels.h"
#include "../UiTestSupport.h"
#include "MakePicture.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"

using namespace eng;
using namespace eng::ui;
using testing_support::Px;
using testing_support::runScene;
using ui_test::capture;
using ui_test::expectNear;
using ui_test::frame;
using ui_test::screenAt;

// Draws image views and loading bars from small generated pictures and probes single pixels of the
// captured screen. Pictures are registered by name before a widget asks for them, then the widget
// is set up, added to the scene and drawn by a frame. Pure colours and probes placed clear of
// blended seams let nearly all comparisons demand an exact match. Expected positions follow from
// the widget's size, its anchor and, for bars, the filled share.
class PictureWidgetsTest : public testing_support::GLTest {};

namespace {
const Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

// 12 x 12: a red border 3 pixels wide around a green middle.
void addFramedPicture() {
    const Image img = testing_support::makePicture(12, 12, [](int x, int y) {
        // Pixels 0 to 2 and 9 to 11 are border on both axes, which leaves a 6 x 6 middle at 3 to
        // 8.
        const bool border = x < 3 || y < 3 || x >= 9 || y >= 9;
        return border ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255};
    });
    // The name becomes the key under which the widgets find the picture, so this has to run before
    // they are created with "framed.png".
    TextureCache::getInstance().addImage(img, "framed.png");
}
} // namespace

TEST_F(PictureWidgetsTest, ImageViewStretchesOrSlices) {
    addFramedPicture();
    auto scene = runScene();
    auto plain = ImageView::create("framed.png");
    EXPECT_EQ(plain->getContentSize(), Size(12, 12));
    // Puts the anchor at the lower-left corner, so that the position and the probe points count
    // from the same corner.
    plain->setAnchorPoint({0, 0});
    // 48 / 12 stretches the width by 4 and 24 / 12 the height by 2, hence 3 * 4 = 12 and 3 * 2 = 6
    // points of border.
    plain->setContentSize({48, 24}); // stretched: the border grows to 12 x 6 points
    plain->setPosition(0, 0);
    scene->addChild(plain);
    auto sliced = ImageView::create("framed.png");
    sliced->setScale9Enabled(true);
    // The insets match the 3-pixel border, so the corners keep their size and the middle takes up
    // the growth.
    sliced->setCapInsets({3, 3, 3, 3});
    sliced->setAnchorPoint({0, 0});
    sliced->setContentSize({48, 24});
    sliced->setPosition(0, 32);
    scene->addChild(sliced);
    frame();
    Image img = capture();
    expectNear(screenAt(img, 8, 12), kRed, 0, "stretched: the border is wide");
    expectNear(screenAt(img, 24, 12), kGreen, 0, "stretched: the middle");
    // The middle slice blends into the border over its first and last source pixel (linear
    // filtering), so its checks stay a few points away from the seams.
    expectNear(screenAt(img, 2, 44), kRed, 0, "sliced: the border");
    // The plain view above is red at this same x = 8, inside its 12-point border. Here the border
    // ends at 3, so the two probes tell slicing from stretching.
    expectNear(screenAt(img, 8, 44), kGreen, 0, "sliced: the border keeps its 3 points");
    expectNear(screenAt(img, 40, 44), kGreen, 0, "sliced: the far side");
    expectNear(screenAt(img, 46, 44), kRed, 0, "sliced: the far border");
    // The sliced view covers y from 32 to 56, so its top border lies between 53 and 56.
    expectNear(screenAt(img, 24, 54), kRed, 0, "sliced: the top border");
    expectNear(screenAt(img, 24, 50), kGreen, 0, "sliced: below the top border");
    expectNear(screenAt(img, 52, 44), kBlack, 0, "outside");
}

TEST_F(PictureWidgetsTest, ImageViewPicturesFromFramesAndReplacement) {
    auto scene = runScene();
    ui_test::addPicture("focus_white.png", 8, 8, {255, 255, 255, 255});
    ui_test::addPicture("focus_green.png", 8, 8, {0, 255, 0, 255});
    auto tex = TextureCache::getInstance().getTextureForKey("focus_green.png");
    // The frame's name differs from its texture's, so finding it shows that the lookup went
    // through the sprite frame cache and not the texture cache.
    SpriteFrameCache::getInstance().addSpriteFrame({tex, Rect(0, 0, 8, 8)}, "frame_green.png");
    auto focus = ImageView::create("focus_white.png");
    focus->setPosition(32, 32);
    scene->addChild(focus);
    frame();
    expectNear(screenAt(capture(), 32, 32), {255, 255, 255, 255}, 0, "file");
    EXPECT_TRUE(focus->loadTexture("frame_green.png", PictureSource::SpriteFrame));
    frame();
    expectNear(screenAt(capture(), 32, 32), kGreen, 0, "sprite frame");
    // A failed load from either source returns false and leaves the widget's picture in place,
    // which the probe after the next frame confirms.
    EXPECT_FALSE(focus->loadTexture("missing.png", PictureSource::SpriteFrame));
    EXPECT_FALSE(focus->loadTexture("missing.png"));
    frame();
    expectNear(screenAt(capture(), 32, 32), kGreen, 0, "a missing picture keeps the old one");
    // Tinting multiplies channel by channel: (0, 255, 0) times (255, 0, 0) leaves nothing in any
    // channel.
    focus->setColor({255, 0, 0}); // tint through the node
    focus->setOpacity(128);
    frame();
    expectNear(screenAt(capture(), 32, 32), {0, 0, 0, 255}, 1, "green tinted red is black");
}

TEST_F(PictureWidgetsTest, LoadingBarFillsByPercentFromEitherSide) {
    ui_test::addPicture("bar.png", 40, 4, {0, 0, 255, 255});
    struct Case {
        const char* what;
        bool picture;
        LoadingBar::Direction direction;
        float percent;
        // Probes sit a point or so on either side of the fill's edge. At 25 % from the left the
        // fill ends at 12 + 10 = 22, so 21 is filled and 23 is not; from the right it starts at 52
        // - 10 = 42, between 41 and 43. At 80 % it ends at 12 + 32 = 44. A percent of 250 counts
        // as 100 and stops at 52.
        std::vector<std::pair<int, bool>> filled; // x, filled?
    };
    // The bar spans x = 12..52; 25 % is 10 points.
    const std::vector<Case> cases = {
        {"picture from the left", true, LoadingBar::Direction::Left, 25, {{13, true}, {21, true}, {23, false}, {50, false}}},
        {"picture from the right", true, LoadingBar::Direction::Right, 25, {{13, false}, {41, false}, {43, true}, {51, true}}},
        {"colour, 80 %", false, LoadingBar::Direction::Left, 80, {{13, true}, {43, true}, {45, false}}},
        {"empty", true, LoadingBar::Direction::Left, 0, {{13, false}, {30, false}}},
        {"over the top", true, LoadingBar::Direction::Left, 250, {{13, true}, {51, true}, {53, false}}},
    };
    for (const Case& c : cases) {
        auto scene = runScene();
        auto bar = c.picture ? LoadingBar::create("bar.png") : LoadingBar::create();
        // A bar without a picture has nothing to take its size from, so size and colour are set by
        // hand to match those of bar.png, and the same probes and expected blue serve both kinds.
        if (!c.picture) {
            bar->setContentSize({40, 4});
            bar->setColor({0, 0, 255});
        }
        bar->setDirection(c.direction);
        bar->setPercent(c.percent);
        bar->setPosition(32, 32);
        scene->addChild(bar);
        frame();
        Image img = capture();
        for (auto [x, filled] : c.filled)
            expectNear(screenAt(img, x, 32), filled ? Px{0, 0, 255, 255} : kBlack, 0,
                       std::string(c.what) + " at x = " + std::to_string(x));
    }
}

TEST_F(PictureWidgetsTest, SlicedBarsKeepTheirCapsWhileFilling) {
    addFramedPicture();
    auto scene = runScene();
    auto bar = LoadingBar::create("framed.png");
    bar->setScale9Enabled(true);
    bar->setCapInsets({3, 3, 3, 3});
    bar->setAnchorPoint({0, 0});
    bar->setContentSize({60, 12});
    bar->setPercent(50); // 30 points: caps at both ends of the filled part
    scene->addChild(bar);
    frame();
    Image img = capture();
    expectNear(screenAt(img, 1, 6), kRed, 0, "left cap");
    expectNear(screenAt(img, 15, 6), kGreen, 0, "middle");
    expectNear(screenAt(img, 15, 1), kRed, 0, "bottom cap");
    // The filled part is sliced as a picture of its own, 30 points wide, so its right cap covers
    // 27 to 30. Were the full 60-point bar merely cut at half, x = 28 would fall in the green
    // middle.
    expectNear(screenAt(img, 28, 6), kRed, 0, "right cap at the end of the fill");
    expectNear(screenAt(img, 32, 6), kBlack, 0, "beyond the fill");
}
