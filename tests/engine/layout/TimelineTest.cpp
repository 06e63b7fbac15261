// Timelines from layout files on the stepped clock: keyframed values at given frames, plays
// once and looping, frame-end callbacks fired once at their frame (once per pass in a loop),
// and callbacks that stop the timeline or remove the node it runs on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace eng;

class TimelineTest : public layout_test::LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // One engine frame is one timeline frame at 60 frames a second.
        Director::getInstance().setAnimationInterval(1.0 / 60);
    }
    // Loads the layout and its timeline and runs the timeline on the root inside a scene.
    void start(const std::string& text) {
        std::string error;
        root = LayoutReader::loadFromText(text, "Anim.csb", {200, 100}, &error);
        ASSERT_TRUE(root) << error;
        timeline = LayoutReader::createTimelineFromText(text, "Anim.csb", &error);
        ASSERT_TRUE(timeline) << error;
        scene = testing_support::runScene();
        scene->addChild(root);
        root->runAction(timeline.get());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance().advance(1.0 / 60);
    }
    Node* box() { return root->getChildByName("box"); }

    RefPtr<Scene> scene;
    RefPtr<Node> root;
    RefPtr<ActionTimeline> timeline; // runAction takes the first reference; this one keeps it
};

namespace {

// "box" in a 200 x 100 root: 20 frames that move it to the middle of the root (linear), fade
// it in (quadOut), scale it (linear), turn it at the end only (constant), and hide it at 15.
const char* kBoxLayout = R"({
  "version": 1,
  "root": {"type": "Node", "name": "root", "size": [200, 100], "children": [
    {"type": "Node", "name": "box", "position": [7, 7], "opacity": 99}]},
  "timelines": [
    {"name": "move", "frameRate": 60, "frames": 20, "tracks": [
      {"node": "box", "property": "position", "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 20, "value": ["50%", "100%"]}]},
      {"node": "box", "property": "opacity", "keys": [{"frame": 0, "value": 0, "ease": "quadOut"}, {"frame": 20, "value": 255}]},
      {"node": "box", "property": "scale", "keys": [{"frame": 0, "value": 1}, {"frame": 20, "value": [2, 4]}]},
      {"node": "box", "property": "rotation", "keys": [{"frame": 0, "value": 0, "ease": "constant"}, {"frame": 20, "value": 90}]},
      {"node": "box", "property": "visible", "keys": [{"frame": 0, "value": true}, {"frame": 15, "value": false}]}
    ], "events": [{"frame": 12, "name": "flash"}]},
    {"name": "spin", "frames": 60, "tracks": [
      {"node": "box", "property": "rotation", "keys": [{"frame": 0, "value": 0}, {"frame": 60, "value": 360}]}]}
  ]
})";

struct BoxState {
    Vec2 position;
    int opacity;
    float scaleX, scaleY, rotation;
    bool visible;
};

BoxState stateOf(Node* n) {
    return {n->getPosition(), n->getOpacity(), n->getScaleX(), n->getScaleY(), n->getRotation(), n->isVisible()};
}

void expectState(const BoxState& got, const BoxState& want) {
    EXPECT_NEAR(got.position.x, want.position.x, 1e-3);
    EXPECT_NEAR(got.position.y, want.position.y, 1e-3);
    EXPECT_EQ(got.opacity, want.opacity);
    EXPECT_NEAR(got.scaleX, want.scaleX, 1e-4);
    EXPECT_NEAR(got.scaleY, want.scaleY, 1e-4);
    EXPECT_NEAR(got.rotation, want.rotation, 1e-4);
    EXPECT_EQ(got.visible, want.visible);
}

} // namespace

TEST_F(TimelineTest, KeyframedValuesAtGivenFrames) {
    start(kBoxLayout);
    ASSERT_FALSE(HasFailure());
    // Nothing moves before an animation is chosen.
    expectState(stateOf(box()), {{7, 7}, 99, 1, 1, 0, true});
    struct Case {
        int frame;
        BoxState want;
    };
    const std::vector<Case> cases = {
        {0, {{0, 0}, 0, 1, 1, 0, true}},
        {10, {{50, 50}, 191, 1.5f, 2.5f, 0, true}}, // quadOut at half time: 3/4 of the way
        {14, {{70, 70}, 232, 1.7f, 3.1f, 0, true}},
        {15, {{75, 75}, 239, 1.75f, 3.25f, 0, false}},
        {20, {{100, 100}, 255, 2, 4, 90, false}},
    };
    // Jumping to a frame and playing up to it show the same values.
    for (const auto& c : cases) {
        SCOPED_TRACE("jump to frame " + std::to_string(c.frame));
        ASSERT_TRUE(timeline->gotoFrameAndPause("move", c.frame));
        EXPECT_FALSE(timeline->isPlaying());
        expectState(stateOf(box()), c.want);
    }
    ASSERT_TRUE(timeline->play("move", false));
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("played to frame " + std::to_string(c.frame));
        frames(c.frame - at);
        at = c.frame;
        EXPECT_EQ(timeline->getCurrentFrame(), c.frame);
        expectState(stateOf(box()), c.want);
    }
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FALSE(timeline->play("nothing", false));
    EXPECT_EQ(timeline->getCurrentAnimationName(), "move");
    EXPECT_EQ(timeline->getDurationInFrames(), 20);
}

TEST_F(TimelineTest, PlayOnceFiresEachFrameCallbackOnceAtItsFrame) {
    start(kBoxLayout);
    ASSERT_FALSE(HasFailure());
    // name -> the engine frames (counted from 1 after the play) in which it fired
    std::map<std::string, std::vector<unsigned long long>> fired;
    unsigned long long begin = 0;
    auto record = [&](const std::string& name) {
        return [&fired, &begin, name] { fired[name].push_back(Director::getInstance().getFrameCount() - begin + 1); };
    };
    timeline->addFrameEndCallFunc(60, "callback_end", record("callback_end"));
    timeline->addFrameEndCallFunc(30, "half", record("half"));
    timeline->addFrameEndCallFunc(0, "start", record("start"));
    timeline->setLastFrameCallFunc(record("last"));
    std::vector<std::pair<std::string, int>> events;
    timeline->setFrameEventCallback([&](const std::string& e, int f) { events.push_back({e, f}); });
    ASSERT_TRUE(timeline->play("spin", false));
    begin = Director::getInstance().getFrameCount();

    frames(59);
    EXPECT_EQ(fired["start"], std::vector<unsigned long long>{1});
    EXPECT_EQ(fired["half"], std::vector<unsigned long long>{30});
    EXPECT_TRUE(fired["callback_end"].empty());
    EXPECT_TRUE(timeline->isPlaying());
    frames(1);
    EXPECT_EQ(fired["callback_end"], std::vector<unsigned long long>{60});
    EXPECT_EQ(fired["last"], std::vector<unsigned long long>{60});
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(box()->getRotation(), 360);
    frames(90);
    EXPECT_EQ(fired["callback_end"].size(), 1u);
    EXPECT_EQ(fired["half"].size(), 1u);
    EXPECT_EQ(fired["last"].size(), 1u);
    EXPECT_TRUE(events.empty()); // "flash" belongs to the other animation

    // Two timeline frames per engine frame: every frame passed still fires, once.
    fired.clear();
    Director::getInstance().setAnimationInterval(1.0 / 30);
    timeline->addFrameEndCallFunc(31, "odd", record("odd"));
    ASSERT_TRUE(timeline->play("spin", false));
    for (int i = 0; i < 40; ++i) Director::getInstance().advance(1.0 / 30);
    EXPECT_EQ(fired["odd"].size(), 1u);
    EXPECT_EQ(fired["callback_end"].size(), 1u);
}

TEST_F(TimelineTest, LoopFiresOncePerPass) {
    start(kBoxLayout);
    ASSERT_FALSE(HasFailure());
    std::map<int, int> count;
    for (int f : {0, 10, 20}) timeline->addFrameEndCallFunc(f, "count", [&count, f] { ++count[f]; });
    std::vector<std::pair<std::string, int>> events;
    timeline->setFrameEventCallback([&](const std::string& e, int f) { events.push_back({e, f}); });
    bool lastFrame = false;
    timeline->setLastFrameCallFunc([&] { lastFrame = true; });
    ASSERT_TRUE(timeline->play("move", true));

    frames(59); // passes start at 0, 20 and 40
    EXPECT_EQ(count[0], 3);
    EXPECT_EQ(count[10], 3);
    EXPECT_EQ(count[20], 2);
    frames(1); // the end of the third pass is the start of the fourth
    EXPECT_EQ(count[0], 4);
    EXPECT_EQ(count[20], 3);
    EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"flash", 12}, {"flash", 12}, {"flash", 12}}));
    frames(5);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_FALSE(lastFrame);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_NEAR(box()->getPosition().x, 25, 1e-3);
}

TEST_F(TimelineTest, CallbackThatStopsTheTimelineAndRemovesItsCallbacks) {
    start(kBoxLayout);
    ASSERT_FALSE(HasFailure());
    int ended = 0, later = 0;
    timeline->addFrameEndCallFunc(30, "callback_end", [&] {
        ++ended;
        timeline->stop();
        timeline->clearFrameEndCallFuncs();
    });
    timeline->addFrameEndCallFunc(30, "after", [&] { ++later; }); // same frame, registered after
    ASSERT_TRUE(timeline->play("spin", true));
    frames(45);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(box()->getRotation(), 180); // held where it stopped

    // Still on its node: it plays again, without the removed callbacks.
    ASSERT_TRUE(timeline->play("spin", false));
    frames(60);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(box()->getRotation(), 360);
}

TEST_F(TimelineTest, CallbackThatRemovesTheNodeItRunsOn) {
    // A panel closing with its out-animation: at the last frame it takes itself away.
    const char* text = R"({"version": 1,
      "root": {"type": "Node", "name": "layer", "children": [{"type": "Panel", "name": "panel_edit"}]},
      "timelines": [{"name": "panel_animation_out", "frames": 45, "tracks": [
        {"node": "panel_edit", "property": "position", "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 45, "value": [0, "-100%"]}]}]}]
    })";
    std::string error;
    auto scene = testing_support::runScene();
    RefPtr<Node> layer = LayoutReader::loadFromText(text, "Out.csb", {300, 500}, &error);
    ASSERT_TRUE(layer) << error;
    layer->setContentSize({300, 500});
    RefPtr<ActionTimeline> timeline = LayoutReader::createTimelineFromText(text, "Out.csb", &error);
    ASSERT_TRUE(timeline) << error;
    // The timeline runs on the scene, above the layout: names are found below it.
    scene->addChild(layer);
    scene->runAction(timeline.get());
    Node* panel = layer->getChildByName("panel_edit");
    int removed = 0;
    timeline->addFrameEndCallFunc(45, "callback_end", [&] {
        ++removed;
        scene->removeChild(layer);
        scene->stopAllActions();
    });
    ASSERT_TRUE(timeline->play("panel_animation_out", false));
    frames(44);
    EXPECT_NEAR(panel->getPosition().y, -500 * 44 / 45.f, 1e-2);
    EXPECT_EQ(timeline->getHost(), scene.get());
    frames(1);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(layer->getParent());
    EXPECT_FALSE(timeline->getHost());
    EXPECT_FALSE(timeline->isPlaying());
    // Off its node, a play changes nothing and stepping the clock is harmless.
    EXPECT_TRUE(timeline->play("panel_animation_out", false));
    frames(10);
    EXPECT_NEAR(panel->getPosition().y, -500, 1e-2);
    EXPECT_EQ(removed, 1);
}

TEST_F(TimelineTest, PlayAskedBeforeTheTimelineRunsShowsItsFirstFrame) {
    std::string error;
    root = LayoutReader::loadFromText(kBoxLayout, "Anim.csb", {200, 100}, &error);
    ASSERT_TRUE(root) << error;
    timeline = LayoutReader::createTimelineFromText(kBoxLayout, "Anim.csb", &error);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->getAnimationNames(), (std::vector<std::string>{"move", "spin"}));
    ASSERT_TRUE(timeline->play("move", false));
    EXPECT_EQ(box()->getOpacity(), 99); // not on a node yet
    scene = testing_support::runScene();
    scene->addChild(root);
    root->runAction(timeline.get());
    EXPECT_EQ(box()->getOpacity(), 0);
    frames(20);
    EXPECT_EQ(box()->getOpacity(), 255);
}
