// The widget demonstration through the real program: opened from the demo scene, its widgets
// driven through the real input path, and back again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Program.h"
#include "TempDir.h"

namespace {

int runScript(const testing_support::TempDir& dir, const std::string& script, std::string& output) {
    testing_support::ProgramRun r = testing_support::runHeadlessScript(dir / "data", dir / "script.txt", script);
    output += r.output;
    return r.status;
}

} // namespace

TEST(WidgetDemoRun, OpensDrivesItsWidgetsAndGoesBack) {
    testing_support::TempDir dir;
    std::string output;
    // The default 540 x 960 window shows the 1080 x 1920 design; after the intro the brightness
    // slider's track runs from x 88 to 992 at y 908.
    int status = runScript(dir,
                           "wait 3\n"
                           "expect-scene DemoScene\n"
                           "tap button_widgets\n"
                           "wait 1\n"
                           "expect-scene WidgetDemoScene\n"
                           "expect-text text_brightness_value 0\n"
                           "drag slider_brightness 1000 908\n"
                           "expect-text text_brightness_value +50\n"
                           "expect-text text_counter \"64 / 100\"\n"
                           "tap button_save\n"
                           "wait 2.5\n"
                           "expect-text text_counter \"100 / 100\"\n"
                           "expect-text text_message \"Saved to the gallery\"\n"
                           "back\n"
                           "wait 0.2\n"
                           "expect-scene DemoScene\n"
                           "tap button_widgets\n"
                           "wait 1\n"
                           "tap button_back\n"
                           "wait 0.2\n"
                           "expect-scene DemoScene\n",
                           output);
    EXPECT_EQ(status, 0) << output;
}
