// Panels: backgrounds as drawn, clipping of drawing and of touches, and the touch blocker
// that keeps a dialog's touches from the screen below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "engine/ui/Panel.h"

using namespace eng;
using namespace eng::ui;
using testing_support::Px;
using testing_support::pixelAt;
using testing_support::runScene;
using ui_test::frame;
using Events = std::vector<std::string>;

class PanelTest : public testing_support::GLTest {};

namespace {

// Screen pixel at a design point (the frame is 64 x 64 design points, one pixel each; rows of
// the capture run top to bottom).
Px screenAt(const Image& img, int x, int y) { return pixelAt(img, x, 63 - y); }

void expectNear(Px got, Px want, int tolerance, const std::string& what) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << what << ": red " << got.r;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << what << ": green " << got.g;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << what << ": blue " << got.b;
}

RefPtr<Panel> panel(Node* parent, Rect r) {
    auto p = Panel::create();
    p->setPosition(r.origin);
    p->setContentSize(r.size);
    parent->addChild(p);
    return p;
}

} // namespace

TEST_F(PanelTest, BackgroundsAsDrawn) {
    auto scene = runScene();
    auto solid = panel(scene, {0, 0, 32, 32});
    solid->setBackgroundColor({200, 40, 40});
    auto gradient = panel(scene, {32, 0, 32, 32});
    gradient->setBackgroundGradient({0, 0, 255}, {0, 255, 0}); // blue at the top, green at the bottom
    auto rounded = panel(scene, {0, 32, 32, 32});
    rounded->setBackgroundColor({255, 255, 255});
    rounded->setCornerRadius(10);
    auto faint = panel(scene, {32, 32, 32, 32});
    faint->setBackgroundColor({255, 255, 255});
    faint->setBackgroundOpacity(128);
    faint->setColor({255, 0, 0}); // the node's tint multiplies the background
    frame();
    Image img = Director::getInstance().captureScreen();
    expectNear(screenAt(img, 16, 16), {200, 40, 40, 255}, 1, "solid");
    expectNear(screenAt(img, 48, 31), {0, 8, 247, 255}, 10, "gradient top");
    expectNear(screenAt(img, 48, 0), {0, 247, 8, 255}, 10, "gradient bottom");
    expectNear(screenAt(img, 48, 16), {0, 128, 128, 255}, 10, "gradient middle");
    expectNear(screenAt(img, 16, 48), {255, 255, 255, 255}, 1, "rounded middle");
    expectNear(screenAt(img, 16, 33), {255, 255, 255, 255}, 1, "rounded straight edge");
    expectNear(screenAt(img, 0, 32), {0, 0, 0, 255}, 1, "rounded corner (the black behind shows)");
    expectNear(screenAt(img, 31, 63), {0, 0, 0, 255}, 1, "rounded far corner");
    expectNear(screenAt(img, 48, 48), {128, 0, 0, 255}, 2, "tinted half-transparent");
}

TEST_F(PanelTest, ClippingCutsChildrenToThePanel) {
    auto scene = runScene();
    auto clip = panel(scene, {16, 16, 32, 32});
    clip->setClippingEnabled(true);
    auto big = LayerColor::create({255, 0, 0, 255}, 64, 64);
    big->setPosition(-16, -16); // covers the whole screen
    clip->addChild(big);
    // A nested clip narrower on the left: its child shows only where both clips allow.
    auto inner = panel(clip, {-16, 8, 32, 8});
    inner->setClippingEnabled(true);
    auto green = LayerColor::create({0, 255, 0, 255}, 64, 64);
    green->setPosition(-16, -16);
    inner->addChild(green);
    // Drawn after the clipped panel: the clip must not follow it.
    auto after = LayerColor::create({0, 0, 255, 255}, 4, 4);
    scene->addChild(after);
    frame();
    Image img = Director::getInstance().captureScreen();
    expectNear(screenAt(img, 20, 20), {255, 0, 0, 255}, 0, "inside the clip");
    expectNear(screenAt(img, 47, 47), {255, 0, 0, 255}, 0, "last pixel inside");
    for (auto [x, y] : std::vector<std::pair<int, int>>{{15, 20}, {48, 20}, {20, 15}, {20, 48}, {60, 60}, {10, 30}})
        expectNear(screenAt(img, x, y), {0, 0, 0, 255}, 0, "outside at " + std::to_string(x) + "," + std::to_string(y));
    expectNear(screenAt(img, 20, 28), {0, 255, 0, 255}, 0, "inside both clips");
    expectNear(screenAt(img, 32, 28), {255, 0, 0, 255}, 0, "right of the inner clip");
    expectNear(screenAt(img, 2, 2), {0, 0, 255, 255}, 0, "drawn after the clipping panel");

    // Touches follow the clip: a child widget sticking out of it is hit only inside.
    auto child = Widget::create();
    child->setContentSize({40, 8});
    child->setPosition(20, 0);
    child->setTouchEnabled(true);
    clip->addChild(child);
    frame();
    EXPECT_TRUE(child->hitTest({40, 20}));
    EXPECT_FALSE(child->hitTest({56, 20})) << "outside the clip";
    clip->setClippingEnabled(false);
    EXPECT_TRUE(child->hitTest({56, 20}));
}

TEST_F(PanelTest, TouchEnabledPanelBlocksWhatLiesBelow) {
    auto scene = runScene();
    auto below = Widget::create();
    below->setContentSize({64, 64});
    below->setTouchEnabled(true);
    scene->addChild(below);
    // A dialog: a full-screen blocker and a button in its box.
    auto blocker = panel(scene, {0, 0, 64, 64});
    auto ok = Widget::create();
    ok->setContentSize({10, 10});
    ok->setPosition(40, 40);
    ok->setTouchEnabled(true);
    blocker->addChild(ok);
    frame();
    ui_test::Recorder rec;
    rec.attach(below, "below");
    rec.attach(blocker, "panel");
    rec.attach(ok, "ok");

    ui_test::tap({10, 10});
    EXPECT_EQ(rec.events, (Events{"below:began", "below:ended", "below:click"})) << "a plain panel takes no touches";

    rec.events.clear();
    blocker->setTouchEnabled(true);
    ui_test::tap({10, 10});
    ui_test::tap({45, 45});
    EXPECT_EQ(rec.events, (Events{"panel:began", "panel:ended", "panel:click", "ok:began", "ok:ended", "ok:click"}));
}

TEST_F(PanelTest, ClippingFollowsTheDesignScaleAndRenderTargets) {
    // 128 design points on the 64-pixel frame: the clip is given in points, cut in pixels.
    view()->setDesignResolutionSize(128, 128, ResolutionPolicy::FixedWidth);
    auto scene = runScene();
    auto clip = panel(scene, {32, 32, 64, 64});
    clip->setClippingEnabled(true);
    auto big = LayerColor::create({255, 0, 0, 255}, 128, 128);
    big->setPosition(-32, -32);
    clip->addChild(big);
    frame();
    Image img = Director::getInstance().captureScreen();
    expectNear(screenAt(img, 16, 16), {255, 0, 0, 255}, 0, "first pixel inside");
    expectNear(screenAt(img, 47, 47), {255, 0, 0, 255}, 0, "last pixel inside");
    expectNear(screenAt(img, 15, 30), {0, 0, 0, 255}, 0, "left of the clip");
    expectNear(screenAt(img, 48, 30), {0, 0, 0, 255}, 0, "right of the clip");

    // Drawn off-screen into a target of its own scale (40 points on 80 pixels), the clip is
    // cut in that target's pixels.
    Director::getInstance().setContentScaleFactor(2);
    auto rt = RenderTexture::create(40, 40);
    ASSERT_TRUE(rt);
    auto offscreen = Panel::create();
    offscreen->setContentSize({20, 20});
    offscreen->setPosition(10, 10);
    offscreen->setClippingEnabled(true);
    auto fill = LayerColor::create({0, 255, 0, 255}, 40, 40);
    fill->setPosition(-10, -10);
    offscreen->addChild(fill);
    rt->beginWithClear({0, 0, 0, 1});
    rt->drawNode(offscreen);
    rt->end();
    Image off = rt->newImage();
    ASSERT_EQ(off.width, 80) << "render textures are points x the content scale factor";
    int w = off.width;
    EXPECT_EQ(pixelAt(off, w / 2, w / 2).g, 255) << "inside";
    EXPECT_EQ(pixelAt(off, w / 4 - 1, w / 2).g, 0) << "left of the clip";
    EXPECT_EQ(pixelAt(off, w * 3 / 4, w / 2).g, 0) << "right of the clip";
}
