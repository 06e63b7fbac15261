// The launch: the privacy flag from the stored choice and the region, the plug-in kit's
// order, and leaving and re-entering the foreground.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "StartupFixture.h"
#include "app/plugins/PluginKit.h"
#include "app/startup/Launch.h"
#include "app/startup/SplashScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/Config.h"
#include "engine/scene/Director.h"
#include "host/JavaRegistry.h"
#include "storage/db/SqLiteManager.h"

using namespace startup_test;
using eng::Director;

namespace {

// Answers the host's region question with a fixed value. The lambda keeps its own copy of consent,
// so it stays valid after this function returns; register it before launchApplication, which
// decides the privacy flag.
void reportRegion(bool consent) {
    JavaRegistry::getInstance().registerMethod<bool()>(java::kCountryDetector, "isGDPRCountry", "()Z",
                                                      [consent] { return consent; });
}

// The configuration is shared by the whole process, so SetUp fills in these two entries before a
// test body can launch.
void configureKit() {
    eng::Config::getInstance().set("plugins.app_key", "0123456789abcdef0123456789ABCDEF");
    eng::Config::getInstance().set("plugins.app_secret", "fedcba9876543210");
}

// Launches need a GL context from the base fixture and an audio engine that makes no sound but
// still records its calls, which the background test reads back.
class LaunchTest : public testing_support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        eng::AudioEngine::getInstance().selectBackend("silent");
        configureKit();
    }
    // Built with the fixture, before SetUp runs, so the splash logo is already on disk when a test
    // launches.
    ShippedAssets shipped;
};

// Gives these tests their own suite name on top of the installation fixture. They need no GL
// context, since they read only the stored setting.
class StoredPrivacyTest : public InstallationTest {};

} // namespace

TEST(PrivacyFlagTest, FollowsTheStoredChoiceAndTheRegion) {
    struct Case {
        const char* stored;
        bool region, flag;
    };
    const Case cases[] = {
        {"true", true, true},   {"true", false, false}, // declined: protected where the law asks
        {"false", true, false}, {"false", false, false},
        {"empty", true, true},  {"empty", false, false}, // never asked: no processing before consent
        {"TRUE", true, true},   {"", true, true},         // only "false" switches it off
    };
    // Protection needs both a consent region and a stored value other than "false": "empty" gives
    // true inside the region and false outside it.
    for (const Case& c : cases)
        EXPECT_EQ(pluginPrivacyFlag(c.stored, c.region), c.flag) << "\"" << c.stored << "\" region " << c.region;
}

// Asking for the setting before installation must leave no trace: neither the manager nor the live
// file may come into being just because the value was read.
TEST_F(StoredPrivacyTest, IsTrueWithoutACatalogueAndOpensNothing) {
    EXPECT_EQ(storedPrivacyProtection(), "true");
    EXPECT_FALSE(SqLiteManager::isCreated());
    EXPECT_FALSE(std::filesystem::exists(shipped.livePath()));
}

TEST_F(StoredPrivacyTest, IsReadFromTheCatalogue) {
    shipped.installPrevious("INSERT INTO Settings VALUES ('gdpr_protection', 'false');");
    EXPECT_EQ(storedPrivacyProtection(), "false");
    // Changing the row between two reads shows that the value is fetched again each time and not
    // remembered from the first call.
    ASSERT_TRUE(SqLiteManager::getInstance().updateKeyValue("Settings", "gdpr_protection", "true"));
    EXPECT_EQ(storedPrivacyProtection(), "true");
}

// A catalogue without the row reads "empty", while no catalogue at all reads "true";
// pluginPrivacyFlag treats both as protected in a consent region.
TEST_F(StoredPrivacyTest, WithoutTheKeyIsEmpty) {
    shipped.installPrevious("");
    EXPECT_EQ(storedPrivacyProtection(), "empty");
}

TEST_F(LaunchTest, HandsTheFlagToEveryServiceBeforeTheKitAndTheServicesStartInOrder) {
    shipped.installPrevious("INSERT INTO Settings VALUES ('gdpr_protection', 'true');");
    reportRegion(true);
    ASSERT_TRUE(launchApplication());

    // The whole list is compared, so an extra, missing or reordered call fails. All three privacy
    // calls must come before kit.init, so that no service starts without knowing the flag.
    EXPECT_EQ(PluginKit::getInstance().calls(),
              (std::vector<std::string>{"analytics.privacy=true", "push.privacy=true", "rating.privacy=true",
                                        "kit.init store=googleplay debug=false", "push.init", "rating.init",
                                        "analytics.init", "push.subscribe=true"}));
    // The flag stops analytics from recording but leaves the push subscription in place.
    EXPECT_TRUE(PushNotifications::getInstance().isSubscribed());
    EXPECT_FALSE(Analytics::getInstance().isRecording());

    // A single frame of 1/30 s is far short of the splash's 0.3 s delay, so the splash is still
    // the running scene.
    Director::getInstance().advance(1.0 / 30);
    ASSERT_NE(Director::getInstance().getRunningScene(), nullptr);
    EXPECT_EQ(Director::getInstance().getRunningScene()->getName(), "SplashScene");
}

// Nothing is installed here, so the stored choice reads "true"; the region alone turns the flag
// off and lets analytics record.
TEST_F(LaunchTest, FirstLaunchOutsideAConsentRegionLeavesAnalyticsOn) {
    reportRegion(false);
    launchApplication();
    EXPECT_FALSE(SqLiteManager::isCreated()) << "the catalogue was opened before it was installed";
    EXPECT_TRUE(Analytics::getInstance().isRecording());
}

TEST_F(LaunchTest, BackgroundStopsDrawingAndPausesSoundsUntilTheForeground) {
    reportRegion(true);
    launchApplication();
    Director& d = Director::getInstance();
    d.advance(1.0 / 30);
    auto& audio = eng::AudioEngine::getInstance();
    // Drops whatever the launch itself recorded, so the exact counts below cover only the two
    // events.
    audio.clearRecords();

    eng::InputEvent away;
    away.type = eng::InputEvent::Type::EnterBackground;
    d.handleInput(away);
    const unsigned long long frames = d.getFrameCount();
    // A full second is well past the splash's 0.3 s delay. Had the scheduler kept running, the
    // catalogue would now be installed and the check on the live path would fail.
    d.advance(1);
    EXPECT_EQ(d.getFrameCount(), frames) << "frames were drawn in the background";
    EXPECT_FALSE(std::filesystem::exists(shipped.livePath())) << "the splash timer ran in the background";
    ASSERT_EQ(audio.records().size(), 1u);
    EXPECT_EQ(audio.records()[0].call, eng::AudioCall::PauseAll);

    eng::InputEvent back;
    back.type = eng::InputEvent::Type::EnterForeground;
    d.handleInput(back);
    // The list was not cleared in between, so entry 0 is still the pause and entry 1 is the
    // resume.
    ASSERT_EQ(audio.records().size(), 2u);
    EXPECT_EQ(audio.records()[1].call, eng::AudioCall::ResumeAll);
    // One advance must add exactly one frame: the second spent in the background is not made up
    // afterwards.
    d.advance(1.0 / 30);
    EXPECT_EQ(d.getFrameCount(), frames + 1);
}
