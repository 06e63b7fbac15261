// Buttons: the picture each state shows, the stand-in looks for missing pictures, pictures
// from sprite frames changed at run time, size, and the title seen by scripted runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../UiPixels.h"
#include "../UiTestSupport.h"
#include "MakePicture.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"

using namespace eng;
using namespace eng::ui;
using testing_support::Px;
using testing_support::runScene;
using ui_test::capture;
using ui_test::expectNear;
using ui_test::frame;
using ui_test::screenAt;

// Drives buttons with touches on a 64 x 64 screen and reads pixels back to see which picture is
// drawn. The tests follow one path: put solid pictures in a cache, add a button to a running
// scene, advance a frame, touch or change the button, advance again, then sample the capture. The
// frame before a touch settles the touch order, and the frame after a change gets it drawn. Each
// picture has its own plain colour, so a single pixel is enough to tell the states apart.
class ButtonTest : public testing_support::GLTest {};

namespace {
// The first three match the pictures made by addPictures; kBlack is what a pixel shows where the
// scene draws nothing.
const Px kRed{200, 0, 0, 255}, kGreen{0, 200, 0, 255}, kGrey{90, 90, 90, 255}, kBlack{0, 0, 0, 255};

// Call this before centred, which asks for "normal.png" by name and expects to find it in the
// texture cache.
void addPictures() {
    ui_test::addPicture("normal.png", 40, 20, {200, 0, 0, 255});
    ui_test::addPicture("pressed.png", 40, 20, {0, 200, 0, 255});
    ui_test::addPicture("disabled.png", 40, 20, {90, 90, 90, 255});
}

// A button centred on the screen, 12..52 by 22..42.
RefPtr<Button> centred(Node* scene, const std::string& pressed, const std::string& disabled) {
    auto b = Button::create("normal.png", pressed, disabled);
    b->setPosition(32, 32);
    scene->addChild(b);
    return b;
}
} // namespace

TEST_F(ButtonTest, EachStateShowsItsPicture) {
    addPictures();
    auto scene = runScene();
    auto b = centred(scene, "pressed.png", "disabled.png");
    EXPECT_EQ(b->getContentSize(), Size(40, 20));
    frame();
    expectNear(screenAt(capture(), 32, 32), kRed, 0, "normal");
    ui_test::began({32, 32});
    frame();
    expectNear(screenAt(capture(), 32, 32), kGreen, 0, "pressed");
    ui_test::moved({60, 60}); // dragged off: back to normal while still held
    frame();
    expectNear(screenAt(capture(), 32, 32), kRed, 0, "dragged off");
    ui_test::ended({60, 60});
    b->setEnabled(false);
    frame();
    expectNear(screenAt(capture(), 32, 32), kGrey, 0, "disabled");
    int clicks = 0;
    // The same callback stays attached for both taps, so the count staying at 0 and then reaching
    // 1 depends on the enabled flag alone.
    b->setClickCallback([&](Widget*) { ++clicks; });
    ui_test::tap({32, 32});
    EXPECT_EQ(clicks, 0) << "a disabled button does not click";
    b->setEnabled(true);
    ui_test::tap({32, 32});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, MissingPicturesHaveStandInLooks) {
    addPictures();
    auto scene = runScene();
    auto b = centred(scene, "", "");
    frame();
    ui_test::began({32, 32});
    frame();
    Image pressed = capture();
    Px middle = screenAt(pressed, 32, 32);
    // The normal picture has red 200, so a value between 100 and 195 is visibly darker but still
    // the same picture.
    EXPECT_GT(middle.r, 100);
    EXPECT_LT(middle.r, 195) << "pressed without a picture: darker";
    // Column 12 is the leftmost one of the full-size button, 32 - 40 / 2, so black there means the
    // pressed button is drawn narrower.
    expectNear(screenAt(pressed, 12, 32), kBlack, 0, "pressed without a picture: shrunk from the edge");
    ui_test::ended({32, 32});
    b->setEnabled(false);
    frame();
    Px disabled = screenAt(capture(), 32, 32);
    EXPECT_LT(disabled.r, 150) << "disabled without a picture: greyed";
    EXPECT_GT(disabled.r, 60);
    expectNear(screenAt(capture(), 12, 32), disabled, 0, "disabled keeps the size");
}

TEST_F(ButtonTest, SpriteFramesAndPicturesChangedLater) {
    // A sheet of two frames side by side: "off" white on the left, "on" blue on the right.
    const Image sheet = testing_support::makePicture(
        20, 10, [](int x, int) { return x >= 10 ? Color4B{0, 0, 255, 255} : Color4B{255, 255, 255, 255}; });
    // Both frames cut their rectangle out of this one texture, so switching frames changes the
    // region shown and not the texture.
    auto tex = Texture2D::createWithImage(sheet);
    SpriteFrameCache::getInstance().addSpriteFrame({tex, Rect(0, 0, 10, 10)}, "flash_off.png");
    SpriteFrameCache::getInstance().addSpriteFrame({tex, Rect(10, 0, 10, 10)}, "flash_on.png");

    auto scene = runScene();
    auto b = Button::create("flash_off.png", "flash_off.png", "flash_off.png", PictureSource::SpriteFrame);
    b->setPosition(32, 32);
    // The button now covers 17..47 on both axes, while an unstretched 10 x 10 frame would cover
    // only 27..37. The samples at 19 and 45 therefore tell the two apart.
    b->setContentSize({30, 30}); // a layout's size: the frame stretches
    scene->addChild(b);
    frame();
    expectNear(screenAt(capture(), 19, 19), {255, 255, 255, 255}, 0, "off, stretched to the corner");
    b->loadTextures("flash_on.png", "flash_on.png", "flash_on.png", PictureSource::SpriteFrame);
    frame();
    expectNear(screenAt(capture(), 32, 32), {0, 0, 255, 255}, 0, "on");
    expectNear(screenAt(capture(), 45, 45), {0, 0, 255, 255}, 0, "on keeps the layout's size");
    b->loadTextureNormal("no_such_frame.png", PictureSource::SpriteFrame);
    frame();
    expectNear(screenAt(capture(), 32, 32), {0, 0, 255, 255}, 0, "an unknown name keeps the picture");
}

TEST_F(ButtonTest, TitleIsCentredAndSeenByScriptedRuns) {
    addPictures();
    auto scene = runScene();
    auto b = centred(scene, "pressed.png", "");
    b->setName("button_like");
    b->setTitleFontSize(10);
    // Yellow is chosen because the red picture has no green, so a pixel with high green can only
    // come from the text.
    b->setTitleColor({255, 255, 0});
    b->setTitleText("12");
    Label* title = b->getTitleLabel();
    EXPECT_GT(title->getContentSize().width, 0) << "no font: is fonts-dejavu-core installed?";
    EXPECT_EQ(title->getPosition(), Vec2(20, 10));
    EXPECT_EQ(b->getContentSize(), Size(40, 20)) << "the picture, not the title, sizes the button";
    int clicks = 0;
    // The title must stay a whole number for std::stoi. Counting it up lets the script see from
    // the text alone that its tap reached the callback.
    b->setClickCallback([&](Widget* w) {
        ++clicks;
        static_cast<Button*>(w)->setTitleText(std::to_string(std::stoi(static_cast<Button*>(w)->getTitleText()) + 1));
    });
    frame();
    ScriptRunner runner;
    ASSERT_TRUE(runner.runText("expect-text button_like 12\ntap button_like\nexpect-text button_like 13"))
        << runner.error();
    EXPECT_EQ(clicks, 1);

    // Somewhere in the title's box the text colour shows through.
    Image img = capture();
    // The box is in the button's own coordinates. The loops add 12 and 22, the button's
    // bottom-left corner on the screen, to reach screen points.
    Rect box = title->getBoundingBox();
    bool yellow = false;
    for (int y = int(box.minY()) + 22; y < int(box.maxY()) + 22; ++y)
        for (int x = int(box.minX()) + 12; x < int(box.maxX()) + 12; ++x) {
            // Glyph edges blend with the picture, so one strongly yellow pixel anywhere in the box
            // is enough.
            Px p = screenAt(img, x, y);
            yellow = yellow || (p.r > 200 && p.g > 200 && p.b < 60);
        }
    EXPECT_TRUE(yellow);

    // A button without pictures takes its title's size.
    auto textOnly = Button::create();
    textOnly->setTitleText("ok");
    EXPECT_EQ(textOnly->getContentSize(), textOnly->getTitleLabel()->getContentSize());
}
