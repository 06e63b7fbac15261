/*
 * Tests how Config merges two JSON files and values set by hand, and how it converts them when
 * read. Nested objects become dotted keys, the second file wins over the first, and values given
 * to set() win over both even when set before load(). Config is a singleton, so the tests work on
 * one shared object; they use different key names or load their own files before reading.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/files/Config.h"
#include "engine/files/FileUtils.h"

using eng::Config;
using testing_support::TempDir;

namespace {
// A failed assertion leaves just this helper; the calling test is marked as failed but carries on.
void writeText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(eng::FileUtils::getInstance().writeStringToFile(text, path));
}
} // namespace

TEST(Config, LayersFlattenAndLaterOnesWin) {
    TempDir dir;
    // The comment and the trailing comma are deliberate: the reader has to accept both, though
    // strict JSON does not.
    writeText(dir / "defaults.json", R"({
        // shipped defaults
        "store": {"base_url": "http://127.0.0.1:1", "timeout": 30, "retry": {"count": 2}},
        "debug": false,
        "ratio": 0.25,
        "sizes": [1, 2, 3],
        "analytics": {"key": "k", "secret": "s"},
    })");
    writeText(dir / "user.json", R"({"store": {"base_url": "http://127.0.0.1:2"}, "debug": true,
                                     "ratio": null, "analytics": null})");
    Config& config = Config::getInstance();
    config.set("store.timeout", "5"); // command line, set before the files are read
    // A successful load must clear the text, so that an old message is not taken for a new one.
    std::string error = "stale";
    ASSERT_TRUE(config.load(dir / "defaults.json", dir / "user.json", &error));
    EXPECT_EQ(error, "");

    EXPECT_EQ(config.getString("store.base_url"), "http://127.0.0.1:2");
    // Comes from the defaults although the user's file has a store object too: objects are merged
    // key by key, not replaced whole.
    EXPECT_EQ(config.getInt("store.retry.count"), 2);
    EXPECT_EQ(config.getInt("store.timeout"), 5);
    EXPECT_TRUE(config.getBool("debug"));
    // An array is kept as one value, written as JSON without spaces.
    EXPECT_EQ(config.getString("sizes"), "[1,2,3]");
    EXPECT_FALSE(config.has("ratio"));           // a null unsets the default
    EXPECT_FALSE(config.has("analytics.secret")); // ... and everything below it
    EXPECT_FALSE(config.has("store"));            // objects themselves are not values
    EXPECT_EQ(config.getString("missing", "fallback"), "fallback");
}

TEST(Config, MissingFilesAreNoErrorMalformedOnesAreSkipped) {
    TempDir dir;
    Config& config = Config::getInstance();
    // Without an error argument, and with neither file present, load still succeeds and simply
    // adds no values.
    EXPECT_TRUE(config.load(dir / "none.json", dir / "neither.json"));
    EXPECT_FALSE(config.has("anything"));

    writeText(dir / "defaults.json", R"({"a": "default", "b": 1})");
    // Cut off after a complete "a", so a reader that applied values as it went would let "user"
    // through.
    writeText(dir / "broken.json", R"({"a": "user", "b": )");
    // Valid JSON, but without an object at the top there are no keys to take.
    writeText(dir / "array.json", R"([1, 2])");
    for (const char* bad : {"broken.json", "array.json"}) {
        SCOPED_TRACE(bad);
        std::string error;
        // The result is false although the defaults were loaded and can be used, as the reads
        // below show.
        EXPECT_FALSE(config.load(dir / "defaults.json", dir / bad, &error));
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        EXPECT_EQ(config.getString("a"), "default"); // nothing of the bad file was applied
        EXPECT_EQ(config.getInt("b"), 1);
    }
}

// The whole text has to fit the type: "12abc" is not read as 12, nor "2.5" as the integer 2. The
// fallback of -1 differs from the stored values, so it is clear which of the two came back.
TEST(Config, TypedReadsFallBackOnTextTheyCannotRead) {
    Config& config = Config::getInstance();
    config.set("int", "42");
    config.set("negative", "-7");
    config.set("real", "2.5");
    config.set("word", "abc");
    config.set("partly", "12abc");
    config.set("empty", "");
    config.set("yes", "true");
    config.set("one", "1");
    config.set("no", "false");

    EXPECT_EQ(config.getInt("int", -1), 42);
    EXPECT_EQ(config.getInt("negative", -1), -7);
    EXPECT_EQ(config.getInt("real", -1), -1);
    EXPECT_EQ(config.getInt("partly", -1), -1);
    EXPECT_EQ(config.getInt("empty", -1), -1);
    EXPECT_DOUBLE_EQ(config.getDouble("real", -1), 2.5);
    // Whole numbers are also good as doubles, while the reverse above is refused.
    EXPECT_DOUBLE_EQ(config.getDouble("int", -1), 42);
    EXPECT_DOUBLE_EQ(config.getDouble("word", -1), -1);
    EXPECT_TRUE(config.getBool("yes"));
    EXPECT_TRUE(config.getBool("one"));
    // The fallback is the opposite of the stored value, so a false here must have been read;
    // "word" below is no truth value and returns its fallback.
    EXPECT_FALSE(config.getBool("no", true));
    EXPECT_TRUE(config.getBool("word", true));
    EXPECT_FALSE(config.getBool("missing"));
    EXPECT_EQ(config.getString("empty", "fallback"), ""); // present but empty is a value
}

TEST(Config, UserFileFollowsXdgConfigHome) {
    // The path is worked out from the variable alone; no file is written there.
    setenv("XDG_CONFIG_HOME", "/tmp/config-home", 1);
    EXPECT_EQ(Config::userConfigPath(), "/tmp/config-home/orvelline/config.json");
    // Has to go before HOME is tried, because it takes precedence; without it the path goes
    // through .config in the home directory.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(Config::userConfigPath(), "/home/someone/.config/orvelline/config.json");
}
