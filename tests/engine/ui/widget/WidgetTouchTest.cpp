// The widget base through the real touch path: phases and clicks, what refuses a touch
// (disabled, hidden, hidden ancestor, outside), swallowing, and a scrolling ancestor taking a
// drag over from a child.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "engine/ui/Widget.h"

using namespace eng;
using namespace eng::ui;
using testing_support::runScene;
using Events = std::vector<std::string>;
using ui_test::frame;

class WidgetTest : public testing_support::GLTest {};

namespace {

// A 20 x 20 touchable widget with its bottom-left corner at (10, 10) of the scene.
RefPtr<Widget> box(Node* parent, Vec2 origin = {10, 10}, Size size = {20, 20}) {
    auto w = Widget::create();
    w->setContentSize(size);
    w->setPosition(origin);
    w->setTouchEnabled(true);
    parent->addChild(w);
    return w;
}

} // namespace

TEST_F(WidgetTest, PhasesAndClicksFollowWhereTheTouchEnds) {
    struct Case {
        const char* what;
        std::vector<std::pair<char, Vec2>> gesture; // b(egan), m(oved), e(nded)
        Events want;
    };
    const Vec2 in{20, 20}, in2{25, 15}, out{50, 50};
    const std::vector<Case> cases = {
        {"tap inside", {{'b', in}, {'e', in}}, {"w:began", "w:ended", "w:click"}},
        {"drag inside", {{'b', in}, {'m', in2}, {'e', in2}}, {"w:began", "w:moved", "w:ended", "w:click"}},
        {"released outside", {{'b', in}, {'m', out}, {'e', out}}, {"w:began", "w:moved", "w:canceled"}},
        {"out and back in", {{'b', in}, {'m', out}, {'m', in2}, {'e', in2}},
         {"w:began", "w:moved", "w:moved", "w:ended", "w:click"}},
        {"began outside", {{'b', out}, {'m', in}, {'e', in}}, {}},
        {"on the edge", {{'b', {10, 30}}, {'e', {10, 30}}}, {"w:began", "w:ended", "w:click"}},
    };
    auto scene = runScene();
    auto w = box(scene);
    frame();
    for (const Case& c : cases) {
        ui_test::Recorder rec;
        rec.attach(w, "w");
        for (auto& [phase, p] : c.gesture) {
            if (phase == 'b') ui_test::began(p);
            if (phase == 'm') ui_test::moved(p);
            if (phase == 'e') ui_test::ended(p);
        }
        EXPECT_EQ(rec.events, c.want) << c.what;
        EXPECT_FALSE(w->isHighlighted()) << c.what;
    }
}

TEST_F(WidgetTest, HighlightFollowsTheFingerWhilePressed) {
    auto scene = runScene();
    auto w = box(scene);
    frame();
    EXPECT_EQ(w->getLook(), Widget::Look::Normal);
    ui_test::began({20, 20});
    EXPECT_EQ(w->getLook(), Widget::Look::Pressed);
    ui_test::moved({50, 50});
    EXPECT_EQ(w->getLook(), Widget::Look::Normal);
    ui_test::moved({15, 15});
    EXPECT_EQ(w->getLook(), Widget::Look::Pressed);
    ui_test::ended({15, 15});
    EXPECT_EQ(w->getLook(), Widget::Look::Normal);
    EXPECT_EQ(w->getTouchBeganPosition(), Vec2(20, 20));
    EXPECT_EQ(w->getTouchEndPosition(), Vec2(15, 15));

    w->setBright(false);
    EXPECT_EQ(w->getLook(), Widget::Look::Disabled);
    w->setBright(true);
    w->setEnabled(false);
    EXPECT_EQ(w->getLook(), Widget::Look::Disabled);
}

// A widget that cannot take the touch lets it through to the one below.
TEST_F(WidgetTest, RefusedTouchesFallThroughToTheWidgetBelow) {
    struct Case {
        const char* what;
        std::function<void(Widget* top, Node* holder)> spoil;
    };
    const std::vector<Case> cases = {
        {"disabled", [](Widget* top, Node*) { top->setEnabled(false); }},
        {"not touch enabled", [](Widget* top, Node*) { top->setTouchEnabled(false); }},
        {"hidden", [](Widget* top, Node*) { top->setVisible(false); }},
        {"under a hidden parent", [](Widget*, Node* holder) { holder->setVisible(false); }},
        {"moved away", [](Widget* top, Node*) { top->setPosition(40, 40); }},
    };
    for (const Case& c : cases) {
        auto scene = runScene();
        auto below = box(scene, {0, 0}, {64, 64});
        auto holder = Node::create();
        scene->addChild(holder);
        auto top = box(holder);
        frame();
        ui_test::Recorder rec;
        rec.attach(below, "below");
        rec.attach(top, "top");
        ui_test::tap({20, 20});
        ASSERT_EQ(rec.events, (Events{"top:began", "top:ended", "top:click"})) << c.what << ": before spoiling";
        rec.events.clear();
        c.spoil(top, holder);
        frame();
        ui_test::tap({20, 20});
        EXPECT_EQ(rec.events, (Events{"below:began", "below:ended", "below:click"})) << c.what;
    }
}

TEST_F(WidgetTest, TransformedWidgetsAreHitWhereTheyAreDrawn) {
    auto scene = runScene();
    auto parent = Node::create();
    parent->setPosition(32, 32);
    parent->setScale(2);
    parent->setRotation(90); // clockwise: the widget's +x runs down the screen
    scene->addChild(parent);
    auto w = box(parent, {0, 0}, {10, 5});
    frame();
    // Local (5, 2.5) lands 2 * 5 below and 2 * 2.5 right of the parent's position.
    EXPECT_TRUE(w->hitTest({37, 22}));
    EXPECT_FALSE(w->hitTest({22, 37}));
    ui_test::Recorder rec;
    rec.attach(w, "w");
    ui_test::tap({37, 22});
    EXPECT_EQ(rec.events, (Events{"w:began", "w:ended", "w:click"}));
}

TEST_F(WidgetTest, SwallowingDecidesWhetherTheWidgetBelowHearsTheTouch) {
    auto scene = runScene();
    auto below = box(scene, {0, 0}, {64, 64});
    auto top = box(scene);
    frame();
    ui_test::Recorder rec;
    rec.attach(below, "below");
    rec.attach(top, "top");
    ui_test::tap({20, 20});
    EXPECT_EQ(rec.events, (Events{"top:began", "top:ended", "top:click"}));

    rec.events.clear();
    top->setSwallowTouches(false);
    ui_test::tap({20, 20});
    EXPECT_EQ(rec.events, (Events{"top:began", "below:began", "top:ended", "top:click", "below:ended", "below:click"}));

    // Changed while a touch is held: the held touch ends as it began, the next one obeys.
    rec.events.clear();
    ui_test::began({20, 20});
    top->setSwallowTouches(true);
    ui_test::ended({20, 20});
    EXPECT_EQ(rec.events, (Events{"top:began", "below:began", "top:ended", "top:click", "below:ended", "below:click"}));
    rec.events.clear();
    ui_test::tap({20, 20});
    EXPECT_EQ(rec.events, (Events{"top:began", "top:ended", "top:click"}));
}

namespace {
// A stand-in for a scroll view: watches its children's touches and takes a drag over once it
// has gone 8 points from where it began.
struct Scroller : Widget {
    Events* log = nullptr;
    void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& t) override {
        log->push_back(std::string("scroller saw ") + sender->getName() + ":" + ui_test::name(type));
        if (type == TouchEventType::Moved && (t.location - t.startLocation).length() > 8) takeOverTouch();
    }
};
} // namespace

TEST_F(WidgetTest, ScrollingAncestorTakesOverADragFromAChild) {
    auto scene = runScene();
    auto scroller = makeRef<Scroller>();
    Events log;
    scroller->log = &log;
    scroller->setContentSize({64, 64});
    scroller->setTouchEnabled(true);
    scene->addChild(scroller);
    auto cell = box(scroller);
    cell->setName("cell");
    frame();
    scroller->setTouchCallback([&](Widget*, TouchEventType t) { log.push_back(std::string("scroller:") + ui_test::name(t)); });
    cell->setTouchCallback([&](Widget*, TouchEventType t) { log.push_back(std::string("cell:") + ui_test::name(t)); });
    cell->setClickCallback([&](Widget*) { log.push_back("cell:click"); });

    // A short wiggle stays the child's: the ancestor only watches.
    ui_test::began({20, 20});
    ui_test::moved({23, 20});
    ui_test::ended({23, 20});
    EXPECT_EQ(log, (Events{"scroller saw cell:began", "cell:began", "scroller saw cell:moved", "cell:moved",
                           "scroller saw cell:ended", "cell:ended", "cell:click"}));

    log.clear();
    ui_test::began({20, 20});
    ui_test::moved({20, 30}); // past the threshold: the child is cancelled, the scroller holds it
    ui_test::moved({20, 40});
    ui_test::ended({20, 45});
    EXPECT_EQ(log, (Events{"scroller saw cell:began", "cell:began", "scroller saw cell:moved",
                           "scroller saw cell:canceled", "cell:canceled", "scroller:moved", "scroller:ended"}));
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_FALSE(cell->isTouching());

    // A child that does not propagate keeps its drags to itself.
    log.clear();
    cell->setPropagateTouchEvents(false);
    ui_test::began({20, 20});
    ui_test::moved({20, 29});
    ui_test::ended({20, 29});
    EXPECT_EQ(log, (Events{"cell:began", "cell:moved", "cell:ended", "cell:click"}));
}

TEST_F(WidgetTest, HandlersMayRemoveTheirWidgetMidTouch) {
    // The dialog pattern: the release handler removes the dialog, dropping the last reference
    // to the widget whose handler is running.
    auto scene = runScene();
    auto dialog = Node::create();
    scene->addChild(dialog);
    Widget* ok = box(dialog);
    int clicks = 0;
    ok->setTouchCallback([&](Widget* w, TouchEventType t) {
        if (t == TouchEventType::Ended) w->getParent()->removeFromParent();
    });
    ok->setClickCallback([&](Widget*) { ++clicks; });
    dialog.reset();
    frame();
    ui_test::tap({20, 20});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(scene->getChildren().empty());
    ui_test::tap({20, 20}); // nothing left to hear it
    EXPECT_EQ(clicks, 1);

    // Removed (and cleaned up) while held, then added again: it takes touches as before.
    auto again = Node::create();
    scene->addChild(again);
    auto w = box(again);
    frame();
    ui_test::began({20, 20});
    w->removeFromParent();
    ui_test::ended({20, 20});
    EXPECT_FALSE(w->isHighlighted());
    again->addChild(w);
    frame();
    ui_test::Recorder rec;
    rec.attach(w, "w");
    ui_test::tap({20, 20});
    EXPECT_EQ(rec.events, (Events{"w:began", "w:ended", "w:click"}));
}
