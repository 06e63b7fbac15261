// Texts that take touches, as the dialogs' "OK" and "Cancel" texts do.
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "engine/ui/Text.h"

using namespace eng;
using testing_support::runScene;

namespace {

// Sets a frame of 400 x 200, which tapAt relies on when it turns design points into frame points.
class TextTest : public testing_support::GLTest {
protected:
    TextTest() { frameWidth = 400, frameHeight = 200; }
};

void tapAt(Vec2 design) {
    Director& d = Director::getInstance();
    InputEvent e;
    // Design y runs up and frame y runs down, so a design y of 150 becomes 50 in the frame. The
    // 200 is the fixture's frameHeight: change both together, or taps land at the wrong height.
    e.framePoint = {design.x, float(200) - design.y}; // design maps 1:1 onto the frame
    e.type = InputEvent::Type::TouchBegan;
    d.handleInput(e);
    e.type = InputEvent::Type::TouchEnded;
    d.handleInput(e);
    d.advance(1.0 / 30);
}

} // namespace

TEST_F(TextTest, ATouchableTextClicksAndAPlainOneDoesNot) {
    auto scene = runScene();
    auto ok = ui::Text::create("OK", "DejaVu Sans", 30);
    ok->setPosition(100, 100);
    scene->addChild(ok);
    int clicks = 0;
    ok->setClickCallback([&](ui::Widget*) { ++clicks; });
    Director::getInstance().advance(1.0 / 30);

    // The text must cover some area, or the missing click below would prove nothing about touches
    // being off.
    EXPECT_GT(ok->getContentSize().width, 10);
    EXPECT_GT(ok->getContentSize().height, 10);
    tapAt({100, 100});
    EXPECT_EQ(clicks, 0) << "texts take no touches unless asked";

    ok->setTouchEnabled(true);
    tapAt({100, 100});
    EXPECT_EQ(clicks, 1);
    tapAt({300, 100}); // beside it
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ok->getDescriptionText(), "OK");
}

TEST_F(TextTest, SizeFollowsTheTextUnlessAnAreaIsGiven) {
    runScene();
    auto t = ui::Text::create("short", "DejaVu Sans", 20);
    // Kept from the short string, as the label's size is replaced by the next setString.
    float w = t->getContentSize().width;
    t->setString("a good deal longer");
    EXPECT_GT(t->getContentSize().width, w);
    t->setContentSize({80, 0}); // wrap in 80 points, height from the lines
    EXPECT_EQ(t->getContentSize().width, 80);
    EXPECT_GT(t->getLabel()->getLineCount(), 1);
    EXPECT_GT(t->getContentSize().height, 20);
}
