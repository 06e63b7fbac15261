// The scroll view through the real touch path on the stepped clock: drags that follow the
// finger, taps that reach a button inside while drags over it scroll, bouncing at the ends,
// coasting after a flick, timed and instant moves, and the scroll bar's fading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ScrollTestSupport.h"
#include "engine/ui/ScrollView.h"

using namespace eng;
using namespace eng::ui;
using scroll_test::drag;
using scroll_test::framesUntilRest;
using testing_support::runScene;
using ui_test::frame;
using Dir = ScrollView::Direction;
using Ev = ScrollView::EventType;

class ScrollViewTest : public testing_support::GLTest {
protected:
    ScrollViewTest() { frameWidth = 100, frameHeight = 100; }
};

namespace {

// A 60 x 60 view with its bottom-left corner at (20, 20) of the scene, over content of `inner`.
RefPtr<ScrollView> makeView(Node* parent, Dir direction, Size inner) {
    auto v = ScrollView::create();
    v->setDirection(direction);
    v->setPosition(20, 20);
    v->setContentSize({60, 60});
    v->setInnerContainerSize(inner);
    parent->addChild(v);
    return v;
}

struct EventLog {
    std::vector<Ev> events;
    void attach(ScrollView* v) {
        v->setEventCallback([this](ScrollView*, Ev e) { events.push_back(e); });
    }
    long count(Ev e) const { return std::count(events.begin(), events.end(), e); }
};

} // namespace

TEST_F(ScrollViewTest, StartsAtTheTopOfTheContent) {
    auto scene = runScene();
    auto v = makeView(scene, Dir::Vertical, {60, 200});
    EXPECT_EQ(v->getInnerContainerSize(), Size(60, 200));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -140));
    EXPECT_EQ(v->getMinInnerContainerPosition(), Vec2(0, -140));
    // Content smaller than the view is as large as the view.
    v->setInnerContainerSize({10, 10});
    EXPECT_EQ(v->getInnerContainerSize(), Size(60, 60));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, DragMovesTheContentByTheFingersWayAlongItsAxes) {
    struct Case {
        const char* what;
        Dir direction;
        Size inner;
        Vec2 from, to;
        Vec2 moved; // of the content
    };
    const std::vector<Case> cases = {
        {"vertical, up", Dir::Vertical, {60, 200}, {50, 40}, {50, 70}, {0, 30}},
        {"vertical, down", Dir::Vertical, {60, 200}, {50, 70}, {50, 45}, {0, -25}},
        {"vertical, diagonal keeps only the vertical part", Dir::Vertical, {60, 200}, {30, 40}, {50, 70}, {0, 30}},
        {"vertical, sideways does nothing", Dir::Vertical, {60, 200}, {30, 50}, {70, 50}, {0, 0}},
        {"horizontal, left", Dir::Horizontal, {200, 60}, {70, 50}, {40, 50}, {-30, 0}},
        {"horizontal, up does nothing", Dir::Horizontal, {200, 60}, {50, 30}, {50, 70}, {0, 0}},
        {"both, diagonal", Dir::Both, {200, 200}, {60, 40}, {40, 65}, {-20, 25}},
        {"a wiggle under the threshold", Dir::Vertical, {60, 200}, {50, 50}, {50, 56}, {0, 0}},
    };
    for (const Case& c : cases) {
        auto scene = runScene();
        auto v = makeView(scene, c.direction, c.inner);
        v->setInertiaScrollEnabled(false);
        Vec2 start{c.direction == Dir::Vertical ? 0.f : -70.f, c.direction == Dir::Horizontal ? 0.f : -70.f};
        v->setInnerContainerPosition(start);
        frame();
        drag(c.from, c.to, 10, false);
        EXPECT_EQ(v->getInnerContainerPosition(), start + c.moved) << c.what << ": while the finger is down";
        EXPECT_EQ(v->isScrolling(), c.moved != Vec2()) << c.what;
        ui_test::ended(c.to);
        scroll_test::wait(1);
        EXPECT_EQ(v->getInnerContainerPosition(), start + c.moved) << c.what << ": after release";
    }
}

TEST_F(ScrollViewTest, TapReachesAButtonInsideAndADragOverItScrollsInstead) {
    auto scene = runScene();
    auto v = makeView(scene, Dir::Vertical, {60, 200});
    v->setInertiaScrollEnabled(false);
    auto button = Widget::create();
    button->setTouchEnabled(true);
    button->setContentSize({40, 20});
    button->setPosition(10, 150); // on screen: (30, 30) to (70, 50)
    v->getInnerContainer()->addChild(button);
    frame();
    ui_test::Recorder rec;
    rec.attach(button, "b");

    ui_test::tap({50, 40});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:ended", "b:click"}));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -140));

    // Up by 30 in steps of 3: the button hears the moves under the threshold, then is cancelled.
    rec.events.clear();
    drag({50, 40}, {50, 70});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:moved", "b:moved", "b:moved", "b:canceled"}));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -110));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->isTouching());

    // A sideways drag is not a vertical view's: the button keeps it and clicks.
    frame();
    rec.events.clear();
    drag({40, 70}, {60, 70}, 2); // the button is now at (30, 60) to (70, 80)
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:moved", "b:moved", "b:ended", "b:click"}));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -110));

    // Half out of the view, the button is clipped: only its visible part takes touches.
    v->setInnerContainerPosition({0, -100}); // the button at (30, 70) to (70, 90), the view's top at 80
    frame();
    rec.events.clear();
    ui_test::tap({50, 85});
    EXPECT_TRUE(rec.events.empty());
    ui_test::tap({50, 75});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:ended", "b:click"}));
}

TEST_F(ScrollViewTest, PulledPastAnEndItSpringsBackAfterRelease) {
    struct Case {
        const char* what;
        bool bounce;
        Vec2 start, from, to;
        float whilePulled, settled;
        Ev bounceEvent;
    };
    const std::vector<Case> cases = {
        // Pulled down 40 at the top: the content follows at half rate past the end.
        {"top", true, {0, -140}, {50, 70}, {50, 30}, -160, -140, Ev::BounceTop},
        {"bottom", true, {0, 0}, {50, 30}, {50, 70}, 20, 0, Ev::BounceBottom},
        {"top, bounce off", false, {0, -140}, {50, 70}, {50, 30}, -140, -140, Ev::BounceTop},
    };
    for (const Case& c : cases) {
        auto scene = runScene();
        auto v = makeView(scene, Dir::Vertical, {60, 200});
        v->setBounceEnabled(c.bounce);
        v->setInnerContainerPosition(c.start);
        frame();
        EventLog log;
        log.attach(v);
        drag(c.from, c.to, 10, false);
        EXPECT_EQ(v->getInnerContainerPosition().y, c.whilePulled) << c.what;
        ui_test::ended(c.to);
        int frames = framesUntilRest(v);
        // The spring back takes 0.3 s: 9 frames of 1/30 s, and one for rounding.
        EXPECT_LE(frames, 10) << c.what;
        EXPECT_EQ(v->getInnerContainerPosition().y, c.settled) << c.what;
        EXPECT_EQ(log.count(c.bounceEvent), c.bounce ? 1 : 0) << c.what;
        EXPECT_EQ(log.count(Ev::ScrollingEnded), 1) << c.what;
        scroll_test::wait(1);
        EXPECT_EQ(v->getInnerContainerPosition().y, c.settled) << c.what << ": stays";
    }
}

TEST_F(ScrollViewTest, AFlickCoastsOnAndStopsTheSameWayEveryTime) {
    auto scene = runScene();
    auto v = makeView(scene, Dir::Vertical, {60, 1000});
    frame();
    auto flick = [&] {
        v->jumpToTop();
        frame();
        drag({50, 30}, {50, 70}, 4); // 10 points a frame: 300 points a second
        float atRelease = v->getInnerContainerPosition().y;
        EXPECT_EQ(atRelease, -900);
        frame();
        EXPECT_GT(v->getInnerContainerPosition().y, atRelease) << "coasts on after release";
        EXPECT_LT(framesUntilRest(v, 300), 300);
        return v->getInnerContainerPosition().y;
    };
    float first = flick();
    EXPECT_GT(first, -900 + 60); // about speed / friction = 120 points further
    EXPECT_LT(first, -900 + 200);
    EXPECT_EQ(flick(), first);

    // Coasting into the end stops there without bounce, and overshoots and returns with it.
    // The log outlives both passes: the view keeps calling its callback until the next attach.
    EventLog log;
    log.attach(v);
    for (bool bounce : {false, true}) {
        v->setBounceEnabled(bounce);
        v->setInnerContainerPosition({0, -60});
        frame();
        log.events.clear();
        drag({50, 20}, {50, 75}, 2); // fast: 27.5 points a frame
        float highest = v->getInnerContainerPosition().y;
        for (int i = 0; i < 120; ++i) {
            frame();
            highest = std::max(highest, v->getInnerContainerPosition().y);
        }
        EXPECT_FALSE(v->isAutoScrolling()) << bounce;
        EXPECT_EQ(v->getInnerContainerPosition().y, 0) << bounce;
        EXPECT_EQ(log.count(Ev::ScrollToBottom), 1) << bounce;
        if (bounce) {
            EXPECT_GT(highest, 0);
            EXPECT_LT(highest, 60);
            EXPECT_EQ(log.count(Ev::BounceBottom), 1);
        } else {
            EXPECT_EQ(highest, 0);
        }
    }
}

TEST_F(ScrollViewTest, JumpsAndTimedScrolls) {
    auto scene = runScene();
    auto v = makeView(scene, Dir::Both, {200, 200});
    frame();
    v->jumpToPercentVertical(50);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -70));
    EXPECT_FLOAT_EQ(v->getScrolledPercentVertical(), 50);
    v->jumpToBottom();
    EXPECT_EQ(v->getInnerContainerPosition().y, 0);
    v->jumpToRight();
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-140, 0));
    v->jumpToPercentBothDirection({25, 75});
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-35, -35));
    EXPECT_FLOAT_EQ(v->getScrolledPercentHorizontal(), 25);
    v->jumpToTop();
    v->jumpToLeft();
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -140));

    EventLog log;
    log.attach(v);
    v->scrollToBottom(0.6f, false);
    scroll_test::wait(0.3);
    EXPECT_NEAR(v->getInnerContainerPosition().y, -70, 0.01);
    EXPECT_TRUE(v->isAutoScrolling());
    scroll_test::wait(0.3);
    EXPECT_EQ(v->getInnerContainerPosition().y, 0);
    EXPECT_FALSE(v->isAutoScrolling());
    EXPECT_EQ(log.count(Ev::AutoscrollEnded), 1);
    EXPECT_EQ(log.count(Ev::ScrollToBottom), 1);

    // Eased: more than half the way at half the time.
    v->scrollToPercentHorizontal(100, 0.6f);
    scroll_test::wait(0.3);
    EXPECT_LT(v->getInnerContainerPosition().x, -70);
    scroll_test::wait(0.3);
    EXPECT_EQ(v->getInnerContainerPosition().x, -140);

    // Targets past the ends are held to them.
    v->scrollToInnerContainerPosition({100, -500}, 0);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -140));

    // A finger on the content stops a timed scroll where it is.
    v->scrollToBottom(1);
    scroll_test::wait(0.2);
    ui_test::began({50, 50});
    float held = v->getInnerContainerPosition().y;
    EXPECT_GT(held, -140);
    scroll_test::wait(1);
    EXPECT_EQ(v->getInnerContainerPosition().y, held);
    ui_test::ended({50, 50});
    scroll_test::wait(1);
    EXPECT_EQ(v->getInnerContainerPosition().y, held);
}

TEST_F(ScrollViewTest, ScrollBarShowsWhileTheContentMovesAndFadesAfter) {
    auto scene = runScene();
    auto v = makeView(scene, Dir::Vertical, {60, 200});
    v->setBackgroundColor({0, 0, 0});
    frame();
    // At half way the bar (4 wide, 2 from the edge) spans y 41.6 to 58.4 at x 74 to 78.
    auto barPixel = [] { return testing_support::pixelAt(Director::getInstance().captureScreen(), 76, 99 - 50); };
    auto besidePixel = [] { return testing_support::pixelAt(Director::getInstance().captureScreen(), 70, 99 - 50); };
    EXPECT_EQ(v->getScrollBarVisibility(), 0);
    EXPECT_EQ(barPixel().r, 0);

    v->jumpToPercentVertical(50);
    frame();
    EXPECT_EQ(v->getScrollBarVisibility(), 1);
    EXPECT_GT(barPixel().r, 60);
    EXPECT_EQ(besidePixel().r, 0);
    scroll_test::wait(0.15);
    EXPECT_EQ(v->getScrollBarVisibility(), 1) << "held a moment";
    scroll_test::wait(0.5);
    EXPECT_EQ(v->getScrollBarVisibility(), 0);
    EXPECT_EQ(barPixel().r, 0);

    v->setScrollBarAutoHideEnabled(false);
    scroll_test::wait(1);
    EXPECT_EQ(v->getScrollBarVisibility(), 1);
    v->setScrollBarEnabled(false);
    frame();
    EXPECT_EQ(v->getScrollBarVisibility(), 0);
    EXPECT_EQ(barPixel().r, 0);
}
