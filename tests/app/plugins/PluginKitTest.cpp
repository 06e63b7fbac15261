/*
 * Checks the plugin kit's start and the three services that depend on it. A service starts only
 * after its privacy flag has been given and the kit has accepted a key and a secret. The analytics
 * tests go on to read the record file, which must stay absent until recording is allowed and then
 * hold one JSON object on each line. Kit and services are singletons, so their state is shared by
 * whatever uses them in the same process.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/plugins/PluginKit.h"
#include "engine/files/FileUtils.h"

namespace {

// An accepted pair: 32 hexadecimal digits, in which both letter cases are allowed, and a secret of
// 16.
const char* kKey = "0123456789abcdef0123456789ABCDEF";
const char* kSecret = "fedcba9876543210";

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own directory and no
// record file from another.
class AnalyticsTest : public ::testing::Test {
protected:
    // Set before analytics starts, so that the record file is created in the temporary directory
    // where recordPath looks for it.
    void SetUp() override { eng::FileUtils::getInstance().setWritablePath(dir.path()); }
    // Keeps the order the services need: flag, kit, then analytics. A failed ASSERT_TRUE here
    // leaves only this helper, and the calling test goes on.
    void start(bool privacyProtection) {
        Analytics::getInstance().setPrivacyProtection(privacyProtection);
        ASSERT_TRUE(PluginKit::getInstance().init(kKey, kSecret, "googleplay", false));
        ASSERT_TRUE(Analytics::getInstance().init());
    }
    std::string recordPath() const { return dir / Analytics::kRecordFile; }
    testing_support::TempDir dir;
};

} // namespace

// Each refused case spoils one half of the pair and leaves the other valid, so the message must
// name exactly the spoilt one.
TEST(PluginKitTest, TakesOnlyKeysAndSecretsOfTheirShapeAndNeverRepeatsThem) {
    struct Case {
        std::string key, secret;
        const char* named; // the configuration key the message names
    };
    const Case cases[] = {
        {"0123456789abcdef0123456789abcde", kSecret, "plugins.app_key"},    // 31 digits
        {"0123456789abcdef0123456789abcdeg", kSecret, "plugins.app_key"},   // not hexadecimal
        {"", kSecret, "plugins.app_key"},
        {kKey, "fedcba987654321", "plugins.app_secret"},                    // 15 digits
        {kKey, "fedcba98 7654321", "plugins.app_secret"},
        {kKey, "fedcba98765432100", "plugins.app_secret"},                  // 17 digits
    };
    PluginKit& kit = PluginKit::getInstance();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(kit.init(c.key, c.secret, "googleplay", false, &error)) << c.key << " / " << c.secret;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // Searching for an empty string succeeds at position 0 in any message, so the empty key is
        // left out of this check.
        if (!c.key.empty()) {
            EXPECT_EQ(error.find(c.key), std::string::npos) << "the key is in the message";
        }
        EXPECT_EQ(error.find(c.secret), std::string::npos) << "the secret is in the message";
        EXPECT_FALSE(kit.isInitialised());
    }
    ASSERT_TRUE(kit.init(kKey, kSecret, "googleplay", false));
    EXPECT_TRUE(kit.isInitialised());
    EXPECT_EQ(kit.getStoreName(), "googleplay");
    EXPECT_FALSE(kit.isDebug());
    // The kit's own list of calls must not hold the credentials either, even after a successful
    // start.
    for (const std::string& call : kit.calls()) {
        EXPECT_EQ(call.find(kKey), std::string::npos);
        EXPECT_EQ(call.find(kSecret), std::string::npos);
    }
}

// Needs a kit that is not yet initialised and services without a flag; each condition is then met
// one at a time, so a refusal can have only the cause its message gives.
TEST(PluginKitTest, ServicesStartOnlyWithTheirPrivacyFlagAndAnInitialisedKit) {
    PushNotifications& push = PushNotifications::getInstance();
    RatingPrompt& rating = RatingPrompt::getInstance();
    EXPECT_FALSE(push.init()) << "started without its privacy flag";
    // Giving the flag is what counts, not its value: push starts with false here and rating starts
    // with true below.
    push.setPrivacyProtection(false);
    EXPECT_FALSE(push.init()) << "started before the kit";

    ASSERT_TRUE(PluginKit::getInstance().init(kKey, kSecret, "googleplay", false));
    EXPECT_TRUE(push.init());
    EXPECT_FALSE(push.getPrivacyProtection());
    EXPECT_FALSE(rating.init()) << "the rating prompt has not been given its flag";
    rating.setPrivacyProtection(true);
    EXPECT_TRUE(rating.init());
    EXPECT_TRUE(rating.getPrivacyProtection());
}

TEST_F(AnalyticsTest, WritesNothingWhilePrivacyProtectionIsOn) {
    // Analytics still initialises with protection on; what stays off is the recording, so both log
    // calls must leave no file behind.
    start(true);
    Analytics& analytics = Analytics::getInstance();
    EXPECT_FALSE(analytics.isRecording());
    analytics.logScreen("renderScene", "RenderScene");
    analytics.logEvent("fx", {{"film_id", "10001"}});
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
}

TEST_F(AnalyticsTest, RecordsScreensAndEventsOneObjectALineOnceStarted) {
    Analytics& analytics = Analytics::getInstance();
    // The flag alone is not enough: with protection off but init not yet called, the screen is
    // dropped and does not turn up later among the two lines.
    analytics.setPrivacyProtection(false);
    analytics.logScreen("too early");
    EXPECT_FALSE(std::filesystem::exists(recordPath())) << "recorded before it was initialised";

    start(false);
    EXPECT_EQ(analytics.getRecordPath(), recordPath());
    analytics.logScreen("galleryScene", "GalleryScene");
    // The last value holds quotes and a line break. Written unescaped, the break would split the
    // event over two lines and the count below would be 3.
    const AnalyticsParams params = {{"film_id", "10001"},     {"fx_id", "20001"},   {"border_id", "30001"},
                                    {"film_name", "neutral"}, {"fx_name", "clean"}, {"border_name", "say \"cheese\"\n"}};
    analytics.logEvent("fx", params);

    const std::vector<std::string> lines = readLines(recordPath());
    // An ASSERT, since lines[0] and lines[1] are read next.
    ASSERT_EQ(lines.size(), 2u);
    rapidjson::Document screen, event;
    ASSERT_FALSE(screen.Parse(lines[0].c_str()).HasParseError()) << lines[0];
    EXPECT_STREQ(screen["screen"].GetString(), "galleryScene");
    EXPECT_STREQ(screen["class"].GetString(), "GalleryScene");
    EXPECT_TRUE(screen["time"].IsString());

    ASSERT_FALSE(event.Parse(lines[1].c_str()).HasParseError()) << lines[1];
    EXPECT_STREQ(event["event"].GetString(), "fx");
    const auto& recorded = event["params"];
    ASSERT_EQ(recorded.MemberCount(), params.size());
    size_t i = 0;
    // Compares by position, so the parameters must be written in the order they were passed:
    // film_id first, border_name last.
    for (auto it = recorded.MemberBegin(); it != recorded.MemberEnd(); ++it, ++i) {
        EXPECT_EQ(it->name.GetString(), params[i].first);
        EXPECT_EQ(it->value.GetString(), params[i].second);
    }
}
