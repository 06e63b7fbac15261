/*
 * Runs script lines one at a time and checks what the setting and camera commands answer: an empty
 * string when the expectation holds, otherwise a message, which is matched by a fragment. The
 * setting test starts without a catalogue and then installs one. The camera test changes a demo
 * camera directly and reads its state back through the commands.
 */
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "StartupFixture.h"
#include "app/startup/ScriptCommands.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/scene/Scheduler.h"
#include "host/linux/camera/CameraControl.h"
#include "storage/db/SqLiteManager.h"

using namespace startup_test;
using testing_support::GLTest;

// The order matters: the first line must fail without creating the manager, and the same line must
// pass once a catalogue is installed, with the commands registered only once.
TEST_F(InstallationTest, ExpectSettingReadsTheCatalogueOnceItExists) {
    eng::ScriptRunner runner;
    addSettingCommands(runner);
    EXPECT_NE(runner.runLine("expect-setting versioncode 100").find("no catalogue at"), std::string::npos);
    EXPECT_FALSE(SqLiteManager::isCreated());

    shipped.installPrevious("INSERT INTO Settings VALUES ('versioncode', '100'), ('versionname', 'two words');");
    EXPECT_EQ(runner.runLine("expect-setting versioncode 100"), "");
    // The quotes make the two words a single argument; the next line shows that a key without a
    // row reads "empty".
    EXPECT_EQ(runner.runLine("expect-setting versionname \"two words\""), "");
    EXPECT_EQ(runner.runLine("expect-setting gdpr_protection empty"), "");
    EXPECT_NE(runner.runLine("expect-setting versioncode 101").find("\"versioncode\" reads \"100\", not \"101\""),
              std::string::npos);
    EXPECT_NE(runner.runLine("expect-setting versioncode").find("usage: expect-setting KEY VALUE"), std::string::npos);
}

TEST_F(GLTest, ExpectCameraReadsWhatTheCameraWasTold) {
    testing_support::runScene(); // the camera tells the user things on the screen
    eng::Scheduler scheduler;
    // Declared after the scheduler and before the runner, so the camera is destroyed before the
    // scheduler it was given and after the runner whose commands refer to it.
    linuxhost::CameraControl camera(linuxhost::makeCameraSource("demo"), scheduler);
    eng::ScriptRunner runner;
    addCameraCommands(runner, camera);
    for (const char* line : {"expect-camera running false", "expect-camera flash off", "expect-camera facing back",
                             "expect-camera zoom 0", "expect-camera source demo"})
        EXPECT_EQ(runner.runLine(line), "") << line;

    camera.startCamera();
    camera.setCameraFlash(true);
    camera.setCameraFacing(true);
    // The value is chosen to probe the tolerance of the comparison: 0.2 is 0.0004 away and passes,
    // 0.201 is 0.0014 away and fails.
    camera.setCameraZoom(0.1996f); // the slider at half way
    const struct {
        const char* line;
        const char* error; // empty: passes
    } cases[] = {
        {"expect-camera running true", ""},
        {"expect-camera flash on", ""},
        {"expect-camera facing back", ""}, // one camera: asking for the front one changes nothing
        {"expect-camera zoom 0.1996", ""},
        {"expect-camera zoom 0.2", ""},
        {"expect-camera zoom 0.201", "camera zoom is 0.199600, not 0.201"},
        {"expect-camera zoom wide", "zoom wide is not a number"},
        {"expect-camera flash off", "camera flash is on, not off"},
        {"expect-camera colour red", "usage: expect-camera"},
        {"expect-camera running", "usage: expect-camera"},
    };
    for (const auto& c : cases) {
        const std::string got = runner.runLine(c.line);
        // An empty expected error demands an empty answer; searching for an empty fragment would
        // succeed on any message.
        if (*c.error == 0) EXPECT_EQ(got, "") << c.line;
        else EXPECT_NE(got.find(c.error), std::string::npos) << c.line << " said: " << got;
    }
    camera.stopCamera();
    EXPECT_EQ(runner.runLine("expect-camera running false"), "");
}
