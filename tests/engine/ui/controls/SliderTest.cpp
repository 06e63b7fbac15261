// Sliders: percent from taps and drags with their events, quiet programmatic changes, the
// ball as a touch target, and the progress bar as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../UiPixels.h"
#include "../UiTestSupport.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/ui/Slider.h"

using namespace eng;
using namespace eng::ui;
using testing_support::runScene;
using ui_test::capture;
using ui_test::expectNear;
using ui_test::frame;
using ui_test::screenAt;
using Events = std::vector<std::string>;

class SliderTest : public testing_support::GLTest {};

namespace {

// A 50 x 4 track from x = 7 to 57 at y = 30..34 with a 10 x 10 ball.
RefPtr<Slider> slider(Node* scene) {
    ui_test::addPicture("track.png", 50, 4, {60, 60, 60, 255});
    ui_test::addPicture("progress.png", 50, 4, {0, 0, 250, 255});
    ui_test::addPicture("ball.png", 10, 10, {250, 250, 250, 255});
    ui_test::addPicture("ball_down.png", 10, 10, {250, 250, 0, 255});
    auto s = Slider::create("track.png", "ball.png");
    s->loadProgressBarTexture("progress.png");
    s->loadBallTextures("ball.png", "ball_down.png", "");
    s->setPosition(32, 32);
    s->setName("slider_zoom");
    scene->addChild(s);
    return s;
}

struct Log {
    Events events;
    void attach(Slider* s) {
        s->setEventCallback([this](Slider* s, SliderEventType t) {
            switch (t) {
            case SliderEventType::PercentChanged: events.push_back("percent " + std::to_string(s->getPercent())); break;
            case SliderEventType::BallDown: events.push_back("down"); break;
            case SliderEventType::BallUp: events.push_back("up"); break;
            case SliderEventType::BallCanceled: events.push_back("canceled"); break;
            }
        });
    }
};

} // namespace

TEST_F(SliderTest, TapsAndDragsSetThePercentAndReportIt) {
    auto scene = runScene();
    auto s = slider(scene);
    frame();
    Log log;
    log.attach(s);

    ui_test::tap({19.5f, 32}); // a quarter along the track
    EXPECT_EQ(log.events, (Events{"down", "percent 25", "up"}));
    EXPECT_EQ(s->getPercent(), 25);

    log.events.clear();
    ui_test::began({19.5f, 32}); // on the ball: no change, no report
    ui_test::moved({32, 33});
    ui_test::moved({32, 31}); // same percent: nothing new
    ui_test::moved({80, 60}); // far off the slider: the drag goes on, clamped
    ui_test::ended({80, 60});
    EXPECT_EQ(log.events, (Events{"down", "percent 50", "percent 100", "up"}));

    log.events.clear();
    ui_test::began({57, 32});
    ui_test::moved({-10, 32});
    ui_test::ended({-10, 32});
    EXPECT_EQ(log.events, (Events{"down", "percent 0", "up"}));

    log.events.clear();
    ui_test::tap({32, 50}); // above the track and the ball
    EXPECT_TRUE(log.events.empty());
}

TEST_F(SliderTest, QuietChangesAndLimits) {
    auto scene = runScene();
    auto s = slider(scene);
    frame();
    Log log;
    log.attach(s);
    struct Case {
        int set, want;
    };
    for (Case c : {Case{40, 40}, Case{150, 100}, Case{-5, 0}, Case{100, 100}}) {
        s->setPercent(c.set);
        EXPECT_EQ(s->getPercent(), c.want) << c.set;
    }
    EXPECT_TRUE(log.events.empty()) << "setPercent reports nothing";

    s->setPercent(50);
    EXPECT_EQ(s->getBallPosition(), Vec2(25, 2));
    // The ball sticks out of the thin track and still takes the touch.
    EXPECT_TRUE(s->hitTest({32, 36}));
    EXPECT_FALSE(s->hitTest({40, 36}));

    s->setEnabled(false);
    ui_test::tap({10, 32});
    EXPECT_EQ(s->getPercent(), 50);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(SliderTest, ProgressBarCoversTheTrackUpToTheBall) {
    auto scene = runScene();
    auto s = slider(scene);
    s->setPercent(60); // the ball centre at x = 7 + 30 = 37
    frame();
    Image img = capture();
    expectNear(screenAt(img, 10, 31), {0, 0, 250, 255}, 0, "progress left of the ball");
    expectNear(screenAt(img, 30, 31), {0, 0, 250, 255}, 0, "progress just before the ball");
    expectNear(screenAt(img, 50, 31), {60, 60, 60, 255}, 0, "track right of the ball");
    expectNear(screenAt(img, 37, 36), {250, 250, 250, 255}, 0, "the ball");
    ui_test::began({37, 32});
    frame();
    expectNear(screenAt(capture(), 37, 36), {250, 250, 0, 255}, 0, "the ball pressed");
    ui_test::moved({37, 60}); // off the slider, still dragging: still pressed
    frame();
    expectNear(screenAt(capture(), 37, 36), {250, 250, 0, 255}, 0, "the ball held off the slider");
    ui_test::ended({37, 60});
}

TEST_F(SliderTest, ScriptedDragMovesTheBall) {
    auto scene = runScene();
    auto s = slider(scene);
    frame();
    std::vector<int> seen;
    s->setEventCallback([&](Slider* sl, SliderEventType t) {
        if (t == SliderEventType::PercentChanged) seen.push_back(sl->getPercent());
    });
    ScriptRunner runner;
    ASSERT_TRUE(runner.runText("drag slider_zoom 57 32\nexpect-text slider_zoom 100")) << runner.error();
    // From the middle (pressed there first) to the end in ten even steps.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 50);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}
