// Timers, actions and the fade transition on the stepped clock: the same steps give the same
// results, frame for frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLFixture.h"
#include "engine/scene/Scene.h"

using namespace eng;
using testing_support::GLTest;
using testing_support::runScene;

namespace {

unsigned long long frame() { return Director::getInstance().getFrameCount(); }

} // namespace

TEST_F(GLTest, ActionsFollowTheSteppedClockExactly) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(MoveTo::create(1.0f, {300, 0}));
    Director::getInstance().advance(0.5);
    EXPECT_NEAR(node->getPosition().x, 150, 1e-3);
    Director::getInstance().advance(0.5);
    EXPECT_FLOAT_EQ(node->getPosition().x, 300);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    // A sequence: fade to 0 in 0.2 s, scale in 0.3 s with a move beside it, then a callback
    // at exactly 0.5 s (frame 15 after the start at 30 frames a second).
    node->setOpacity(255);
    unsigned long long start = frame(), calledAt = 0;
    node->runAction(Sequence::create({FadeTo::create(0.2f, 0),
                                      Spawn::create({ScaleTo::create(0.3f, 2.f), MoveBy::create(0.1f, {0, 30})}),
                                      CallFunc::create([&] { calledAt = frame() + 1; })}));
    Director::getInstance().advance(0.2);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
    Director::getInstance().advance(0.1);
    EXPECT_FLOAT_EQ(node->getPosition().y, 30);
    Director::getInstance().advance(0.2);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(calledAt - start, 15u);
}

TEST_F(GLTest, RepeatForeverKeepsItsPeriod) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    int rounds = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; })})));
    Director::getInstance().advance(1.0);
    EXPECT_EQ(rounds, 10);
}

TEST_F(GLTest, TimersFireOnTheirFramesAndDieWithTheirNode) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    std::vector<std::string> log;
    node->scheduleOnce([&](float) { log.push_back("once@" + std::to_string(frame() + 1)); }, 0.3f, "once");
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    unsigned long long start = frame();
    Director::getInstance().advance(1.0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "once@" + std::to_string(start + 9));
    EXPECT_EQ(ticks, 10);

    node->unschedule("tick");
    Director::getInstance().advance(0.5);
    EXPECT_EQ(ticks, 10);

    // A node outside the running scene keeps its timers paused; removed, it loses them.
    auto loose = Node::create();
    int looseTicks = 0;
    loose->schedule([&](float) { ++looseTicks; }, 0, "t");
    Director::getInstance().advance(0.2);
    EXPECT_EQ(looseTicks, 0);
    scene->addChild(loose);
    Director::getInstance().advance(0.2);
    EXPECT_EQ(looseTicks, 6);
    loose->removeFromParent();
    EXPECT_FALSE(loose->isScheduled("t"));
}

TEST_F(GLTest, SteppedClockCarriesRemainders) {
    runScene();
    Director& d = Director::getInstance();
    auto before = frame();
    for (int i = 0; i < 30; ++i) d.advance(1.0 / 60); // half-frames add up to 15 frames
    EXPECT_EQ(frame() - before, 15u);
}

namespace {
// A scene that writes its life-cycle calls, with the frame number, into a shared log.
class LoggingScene : public Scene {
public:
    LoggingScene(std::string name, std::vector<std::string>& log) : log_(log) { setName(name); }
    void onEnter() override {
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        note("finish");
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }

private:
    void note(const char* what) { log_.push_back(getName() + ":" + what + "@" + std::to_string(frame())); }
    std::vector<std::string>& log_;
};
} // namespace

TEST_F(GLTest, FadeTransitionRunsDeterministically) {
    std::vector<std::string> log;
    Director& d = Director::getInstance();
    auto a = makeRef<LoggingScene>("A", log);
    auto bg = LayerColor::create({255, 255, 255, 255}, 64, 64);
    a->addChild(bg);
    d.runWithScene(a);
    d.advance(1.0 / 30);
    auto b = makeRef<LoggingScene>("B", log);
    auto bgB = LayerColor::create({0, 0, 255, 255}, 64, 64);
    b->addChild(bgB);
    d.replaceSceneWithFade(b, 1.0f, Color3B::black());
    d.advance(1.0 / 30); // the fade starts
    EXPECT_TRUE(d.isInTransition());

    d.advance(0.5 - 1.0 / 30); // halfway: the screen is the fade colour
    auto px = testing_support::pixelAt(d.captureScreen(), 32, 32);
    EXPECT_LE(px.r + px.g + px.b, 30);
    d.advance(0.5);
    EXPECT_FALSE(d.isInTransition());
    EXPECT_EQ(d.getRunningScene(), b.get());
    px = testing_support::pixelAt(d.captureScreen(), 32, 32);
    EXPECT_EQ(px.b, 255);
    EXPECT_EQ(px.r, 0);

    std::vector<std::string> want = {"A:enter@0", "A:finish@0", "B:enter@1", "A:exit@30", "B:finish@30"};
    EXPECT_EQ(log, want);

    d.shutdown(); // the scenes write into `log` when they exit
}

TEST_F(GLTest, PlainReplaceExitsTheOldSceneBeforeTheNewEnters) {
    std::vector<std::string> log;
    Director& d = Director::getInstance();
    d.runWithScene(makeRef<LoggingScene>("A", log));
    d.advance(1.0 / 30);
    d.replaceScene(makeRef<LoggingScene>("B", log));
    d.advance(1.0 / 30);
    std::vector<std::string> want = {"A:enter@0", "A:finish@0", "A:exit@1", "B:enter@1", "B:finish@1"};
    EXPECT_EQ(log, want);
    d.shutdown(); // the scenes write into `log` when they exit
}
