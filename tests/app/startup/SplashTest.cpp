// The splash on the stepped clock: what it shows, and the installation and hand-over 0.3 s
// after it appeared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "StartupFixture.h"
#include "app/startup/SplashScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/scene/Director.h"

using namespace startup_test;
using eng::Director;

namespace {

class SplashTest : public testing_support::GLTest {
protected:
    SplashTest() {
        // A 9:16 frame: the visible area is the frame, 108 x 192 points.
        frameWidth = 108;
        frameHeight = 192;
    }
    void SetUp() override {
        GLTest::SetUp();
        eng::AudioEngine::getInstance().selectBackend("silent");
        reportVersion("101", "1.1");
        SplashScene::setNextSceneFactory([this] {
            ++handOvers;
            handOverAt = Director::getInstance().getTotalTime();
            next = eng::Scene::create();
            next->setName("next");
            return next;
        });
    }
    void TearDown() override {
        SplashScene::setNextSceneFactory(nullptr);
        next.reset();
        GLTest::TearDown();
    }
    eng::RefPtr<SplashScene> start() {
        auto splash = SplashScene::createScene();
        EXPECT_TRUE(splash);
        Director::getInstance().runWithScene(splash);
        Director::getInstance().advance(1.0 / 30); // the first frame: the splash enters
        return splash;
    }

    ShippedAssets shipped;
    int handOvers = 0;
    double handOverAt = 0; // the clock when finishSplash asked for the next scene
    eng::RefPtr<eng::Scene> next;
};

} // namespace

TEST_F(SplashTest, ShowsTheLogoSquareAtTheCentreOverTheBackground) {
    auto splash = start();
    ASSERT_TRUE(splash);
    Director& d = Director::getInstance();
    ASSERT_EQ(d.getRunningScene(), splash.get());
    EXPECT_TRUE(eng::Device::getKeepScreenOn());

    ASSERT_EQ(splash->getChildren().size(), 2u);
    eng::Node* background = splash->getChildByName("background");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getLocalZOrder(), 0);
    EXPECT_EQ(background->getContentSize().width, 108);
    EXPECT_EQ(background->getContentSize().height, 192);

    eng::Sprite* logo = splash->getLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getParent(), splash.get());
    EXPECT_EQ(logo->getLocalZOrder(), 2);
    EXPECT_EQ(logo->getPosition().x, 54);
    EXPECT_EQ(logo->getPosition().y, 96);
    // The 32-pixel logo is drawn as a square of half the visible width.
    ASSERT_NE(logo->getTexture(), nullptr);
    EXPECT_EQ(logo->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(logo->getContentSize().width, 54);
    EXPECT_EQ(logo->getContentSize().height, 54);

    // The corner shows the background; the centre the white logo.
    eng::Image frame = d.captureScreen();
    auto corner = testing_support::pixelAt(frame, 2, 2);
    EXPECT_EQ(corner.r, 35);
    EXPECT_EQ(corner.g, 35);
    EXPECT_EQ(corner.b, 35);
    auto centre = testing_support::pixelAt(frame, 54, 96);
    EXPECT_EQ(centre.r, 255);
    auto outside = testing_support::pixelAt(frame, 54, 96 + 30); // just below the 54-point square
    EXPECT_EQ(outside.r, 35);
}

TEST_F(SplashTest, InstallsPreloadsAndFadesOverOnce0_3SecondsAfterAppearing) {
    auto splash = start();
    Director& d = Director::getInstance();
    const double appeared = d.getTotalTime() - 1.0 / 30; // the splash entered at the start of its first frame
    eng::AudioEngine::getInstance().clearRecords();
    const double frame = 1.0 / 30;

    d.advance(0.25);
    EXPECT_EQ(handOvers, 0);
    EXPECT_FALSE(std::filesystem::exists(shipped.livePath())) << "installed before the delay";

    while (handOvers == 0 && d.getTotalTime() < 2) d.advance(frame);
    ASSERT_EQ(handOvers, 1);
    EXPECT_NEAR(handOverAt - appeared, 0.3, frame + 1e-6);
    EXPECT_EQ(shipped.setting("versioncode"), "101");
    std::vector<std::string> preloaded;
    for (const auto& r : eng::AudioEngine::getInstance().records())
        if (r.call == eng::AudioCall::Preload) preloaded.push_back(r.name);
    EXPECT_EQ(preloaded, (std::vector<std::string>{"focus_001.ogg", "focus_000.ogg", "focus_ok.wav", "focus_bad.wav",
                                                   "click.wav", "ding.wav", "vesk_gear.ogg", "shutter_down.wav",
                                                   "shutter_up.wav", "flash_charge.wav"}));

    // The fade takes 0.33 s, to within a frame, from the end of the frame that asked for it
    // (the clock counts a frame once it is over).
    const double askedAt = handOverAt + frame;
    d.advance(frame);
    EXPECT_TRUE(d.isInTransition());
    while (d.isInTransition() && d.getTotalTime() < 3) d.advance(frame);
    EXPECT_EQ(d.getRunningScene(), next.get());
    EXPECT_NEAR(d.getTotalTime() - askedAt, 0.33, frame + 1e-6);

    d.advance(2);
    EXPECT_EQ(handOvers, 1);
}
