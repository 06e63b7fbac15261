// The public harness, through the real program: `orvelline --headless --script FILE`.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Program.h"
#include "TempDir.h"

namespace {

using RunResult = testing_support::ProgramRun;

RunResult runScript(const testing_support::TempDir& dir, const std::string& script) {
    return testing_support::runHeadlessScript(dir / "data", dir / "script.txt", script);
}

} // namespace

TEST(ScriptedRun, DrivesTheDemoSceneThroughTheRealInputPath) {
    testing_support::TempDir dir;
    RunResult r = runScript(dir, "# the splash hands over to the demo scene, whose shutter flashes the viewfinder\n"
                           "wait 1\n"
                           "expect-scene DemoScene\n"
                           "expect-hidden flash\n"
                           "tap shutter\n"
                           "expect-visible flash\n"
                           "wait 1\n"
                           "expect-hidden flash\n"
                           "screenshot " + dir.path() + "shot.png\n"
                           "dump " + dir.path() + "scene.json\n");
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream shot(dir / "shot.png", std::ios::binary);
    char sig[8] = {};
    shot.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::ifstream dump(dir / "scene.json");
    std::string json((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"name\": \"shutter\""), std::string::npos);
    EXPECT_NE(json.find("\"type\": \"Sprite\""), std::string::npos);
}

TEST(ScriptedRun, FailuresNameTheLineAndExitNonZero) {
    struct Case {
        std::string script, message;
    };
    const Case cases[] = {
        {"wait 0.1\nexpect-visible nothing_here\n", "script.txt:2: expect-visible nothing_here"},
        {"tap-at 1\n", "usage: tap-at X Y"},
        {"frobnicate\n", "unknown command \"frobnicate\""},
        {"expect-scene CameraScene\n", "the running scene is \"SplashScene\""},
        {"expect-file data/none.db\n", "no file"},
        {"wait soon\n", "not a number of seconds"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        RunResult r = runScript(dir, c.script);
        EXPECT_NE(r.status, 0) << c.script;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.script << " printed: " << r.output;
    }
}
