// Check boxes: toggling on a release inside with its events, quiet changes, disabled boxes,
// and the cross as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../UiPixels.h"
#include "../UiTestSupport.h"
#include "MakePicture.h"
#include "engine/ui/CheckBox.h"

using namespace eng;
using namespace eng::ui;
using testing_support::runScene;
using ui_test::capture;
using ui_test::expectNear;
using ui_test::frame;
using ui_test::screenAt;
using Events = std::vector<std::string>;

// Taps a check box and checks its selected flag, its reported events and its pixels. Both tests
// start from the same unselected box, whose background, disabled background and cross have
// different colours, so one sample shows which layers are drawn. Events are gathered as text
// together with the state at that moment, which checks their order and timing in one comparison.
class CheckBoxTest : public testing_support::GLTest {};

namespace {
// The box covers 22..42 on both axes, so the cross's opaque part, 6..13 in the picture, lands on
// 28..35. That is why (32, 32) samples the cross and (24, 24) the background around it.
RefPtr<CheckBox> box(Node* scene) {
    ui_test::addPicture("cb_back.png", 20, 20, {80, 80, 80, 255});
    ui_test::addPicture("cb_back_off.png", 20, 20, {30, 30, 30, 255});
    // The cross: opaque green in the middle, transparent around it.
    const Image cross = testing_support::makePicture(20, 20, [](int x, int y) {
        // The square is centred, so it looks the same whether rows are counted from the top or the
        // bottom.
        const bool middle = x >= 6 && x < 14 && y >= 6 && y < 14;
        return middle ? Color4B{0, 255, 0, 255} : Color4B{0, 0, 0, 0};
    });
    TextureCache::getInstance().addImage(cross, "cb_cross.png");
    auto c = CheckBox::create("cb_back.png", "cb_cross.png");
    // Only the background gets a disabled picture; the cross has none, which the drawing test
    // relies on.
    c->loadTextureBackgroundDisabled("cb_back_off.png");
    c->setPosition(32, 32);
    scene->addChild(c);
    return c;
}
} // namespace

TEST_F(CheckBoxTest, ReleaseInsideTogglesAndReports) {
    auto scene = runScene();
    auto c = box(scene);
    frame();
    Events log;
    c->setEventCallback([&](CheckBox* cb, CheckBoxEventType t) {
        // Reading isSelected inside the callback shows that the flag has already changed when the
        // event arrives.
        log.push_back(std::string(t == CheckBoxEventType::Selected ? "selected" : "unselected") +
                      (cb->isSelected() ? " (on)" : " (off)"));
    });
    ui_test::tap({32, 32});
    ui_test::tap({32, 32});
    ui_test::began({32, 32});
    ui_test::moved({60, 60});
    ui_test::ended({60, 60}); // released outside: no change
    EXPECT_EQ(log, (Events{"selected (on)", "unselected (off)"}));
    EXPECT_FALSE(c->isSelected());

    c->setSelected(true);
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(log.size(), 2u) << "setSelected reports nothing";
    EXPECT_EQ(c->getDescriptionText(), "selected");

    // The box is selected at this point, so a tap that still toggled it would show in both the
    // flag and the log size.
    c->setEnabled(false);
    ui_test::tap({32, 32});
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(CheckBoxTest, CrossShowsOnlyWhileSelected) {
    auto scene = runScene();
    auto c = box(scene);
    frame();
    expectNear(screenAt(capture(), 32, 32), {80, 80, 80, 255}, 0, "unselected: background only");
    c->setSelected(true);
    frame();
    Image on = capture();
    expectNear(screenAt(on, 32, 32), {0, 255, 0, 255}, 0, "selected: the cross");
    expectNear(screenAt(on, 24, 24), {80, 80, 80, 255}, 0, "selected: background around the cross");
    c->setEnabled(false);
    frame();
    Image off = capture();
    expectNear(screenAt(off, 24, 24), {30, 30, 30, 255}, 0, "disabled background");
    expectNear(screenAt(off, 32, 32), {0, 255, 0, 255}, 0, "disabled without its own cross keeps the cross");
}
