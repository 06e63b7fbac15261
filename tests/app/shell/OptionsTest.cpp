// The two command lines, the application's and develop's, read the options they share alike.
#include <gtest/gtest.h>

#include "app/shell/Options.h"
#include "develop/command/DevelopOptions.h"

namespace {

// Gives all the options in one line and checks that each value lands in its own field; 720x1280
// must be split into width 720 and height 1280.
TEST(Options, ApplicationCommandLine) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--script", "s.txt", "--size", "720x1280", "--data-dir", "/d",
                              "--set", "store.base_url=http://x", "--camera", "file:/p.jpg"}, o, error)) << error;
    EXPECT_EQ(o.camera, "file:/p.jpg");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.common.dataDir, "/d");
    ASSERT_EQ(o.common.settings.size(), 1u);
    EXPECT_EQ(o.common.settings[0].second, "http://x");

    // Each entry fails for one reason. --headless is refused alone though it passes above beside
    // --script, and 10x10 is refused though it has the form of a size.
    const std::vector<std::vector<std::string>> bad = {
        {"--headless"}, {"--size", "720"}, {"--size", "10x10"}, {"--set", "novalue"}, {"--bogus"}, {"--script"},
        {"stray"}, {"--camera"}};
    for (auto& args : bad) {
        // Fresh options for each line, so nothing set by an earlier one can affect the result.
        Options x;
        EXPECT_FALSE(parseOptions(args, x, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// Runs the same words through both parsers and expects the same verdict, the same error text and
// the same shared values.
TEST(CommandLines, TheApplicationAndDevelopReadTheSharedOptionsAlike) {
    using Settings = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::vector<std::string> words;
        bool ok;
        Settings settings = {};
        std::string dataDir = {};
    };
    // --set splits at the first equals sign: "a=b=c" gives key a and value "b=c". The value may be
    // empty, the key may not. In "--set --help" the second word is taken as the value and refused
    // for having no equals sign, so it does not ask for help.
    const Case cases[] = {
        {{"--set", "a=b"}, true, {{"a", "b"}}},
        {{"--set", "a="}, true, {{"a", ""}}},
        {{"--set", "a=b=c", "--set", "x=1"}, true, {{"a", "b=c"}, {"x", "1"}}},
        {{"--set", "=b"}, false},
        {{"--set", "ab"}, false},
        {{"--set"}, false},
        {{"--data-dir", "/d", "--assets", "/a"}, true, {}, "/d"},
        {{"--data-dir", "-d"}, true, {}, "-d"}, // a value is the next word, whatever it starts with
        {{"--set", "--help"}, false},
        {{"--assets"}, false},
        {{"-"}, false},
        {{"--"}, false},
        {{"--nope"}, false},
        {{"--help"}, true},
        {{"-h"}, true},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& w : c.words) joined += w + " ";
        std::vector<std::string> app = c.words;
        // Develop gets an input and an output of its own, so that the shared words decide the
        // outcome.
        std::vector<std::string> develop = {"a.jpg", "-o", "b.jpg"};
        develop.insert(develop.end(), c.words.begin(), c.words.end());
        Options o;
        DevelopOptions d;
        std::string appError, developError;
        EXPECT_EQ(parseOptions(app, o, appError), c.ok) << "orvelline " << joined << appError;
        EXPECT_EQ(parseDevelopOptions(develop, d, developError), c.ok) << "orvelline develop " << joined << developError;
        EXPECT_EQ(appError, developError) << joined;
        if (!c.ok) {
            EXPECT_FALSE(appError.empty()) << joined;
            // After a refusal the options are not compared; only the verdict and the message
            // count.
            continue;
        }
        for (const eng::CommonOptions* common : {&o.common, &d.common}) {
            EXPECT_EQ(common->settings, c.settings) << joined;
            EXPECT_EQ(common->dataDir, c.dataDir) << joined;
            EXPECT_EQ(common->help, c.words.front() == "--help" || c.words.front() == "-h") << joined;
        }
        // No shared word or value may be taken for a picture: the "/d" after --data-dir must not
        // join the inputs.
        EXPECT_EQ(d.inputs, (std::vector<std::string>{"a.jpg"})) << joined;
    }
}

} // namespace
