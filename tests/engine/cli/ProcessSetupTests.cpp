// The set-up every program does with its command line: --set wins over both configuration
// files, and the picture-size limit follows the configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "engine/cli/ProcessSetup.h"
#include "engine/files/Config.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"

namespace {

// Spreads three settings over the layers so that each shows a different winner: store.url is in
// both files and ends as "b", name goes from "user" to "flag", and images.max_pixels drops from
// 1000 to 640.
TEST(ProcessSetup, SetValuesWinOverTheAssetAndUserConfigurationAndReachThePixelLimit) {
    testing_support::TempDir dir;
    // The streams below do not create directories, so these must exist first.
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::create_directories(dir / "config/orvelline");
    std::ofstream(dir / "assets/config.json") << R"({"images": {"max_pixels": 1000}, "store": {"url": "a"}})";
    std::ofstream(dir / "config/orvelline/config.json") << R"({"store": {"url": "b"}, "name": "user"})";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

    eng::CommandLine line;
    eng::CommonOptions options;
    // Ties the options to the parser, so it has to come before read(), which fills them in.
    eng::addCommonOptions(line, options);
    std::vector<std::string> operands;
    std::string error;
    ASSERT_TRUE(line.read({"--assets", dir / "assets/", "--data-dir", dir / "data/", "--set", "images.max_pixels=640",
                           "--set", "name=flag"},
                          operands, error))
        << error;
    // Runs after XDG_CONFIG_HOME has been set, since that is how the user's file is found.
    eng::setUpProcess(options, "test");

    EXPECT_EQ(eng::FileUtils::getInstance().getAssetRoot(), dir / "assets/");
    EXPECT_EQ(eng::FileUtils::getInstance().getWritablePath(), dir / "data/");
    const eng::Config& config = eng::Config::getInstance();
    EXPECT_EQ(config.getString("store.url"), "b");
    EXPECT_EQ(config.getString("name"), "flag");
    // Asks the image code itself, to show that the value was passed on and not merely stored.
    EXPECT_EQ(eng::imagePixelLimit(), 640u);
}

} // namespace
