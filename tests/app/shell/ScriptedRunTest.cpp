// The public harness, through the real program: `orvelline --headless --script FILE`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Program.h"
#include "TempDir.h"

namespace {

using RunResult = testing_support::ProgramRun;

// The data directory and the script both sit inside the caller's temporary directory, so one run's
// files stay apart from another's. The name script.txt matters: the failure cases look for it in
// front of the line number in the printed message.
RunResult runScript(const testing_support::TempDir& dir, const std::string& script) {
    return testing_support::runHeadlessScript(dir / "data", dir / "script.txt", script);
}

} // namespace

// One script drives the whole run, and the files it wrote are examined only after the program has
// ended. The absolute paths under dir put the shots and the dump where the checks below open them.
TEST(ScriptedRun, OpensOnTheCameraScreenAndDrivesItThroughTheRealInputPath) {
    testing_support::TempDir dir;
    // The default window shows the 1080 x 1920 design; the zoom slider runs from x 270 to 810
    // at y 384, so its right end is full zoom and its indicator rides 1.5 slider widths along.
    RunResult r = runScript(dir, "# the splash hands over to the camera screen\n"
                           "wait 1\n"
                           "expect-scene CameraScene\n"
                           "expect-visible image_pic/renderfx\n"
                           "tap-at 810 384\n"
                           "screenshot " + dir.path() + "shot.png\n"
                           "screenshot " + dir.path() + "shot.jpg\n"
                           "screenshot " + dir.path() + "shutter.png button_shoot\n"
                           "dump " + dir.path() + "scene.json\n"
                           "# nothing is being saved: the wait ends at once\n"
                           "wait-saved\n"
                           "expect-scene CameraScene\n"
                           "# the back key on the home screen ends the application, and the script with it\n"
                           "back\n");
    // Checked first, with the program's output attached, because a script that stopped early also
    // leaves the later files missing.
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream shot(dir / "shot.png", std::ios::binary);
    // Zeroed so that a missing or short file compares unequal instead of leaving stray bytes in
    // the check.
    char sig[8] = {};
    shot.read(sig, 8);
    // A PNG starts with the byte 0x89 and then the letters PNG, so the comparison skips one byte.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::ifstream jpeg(dir / "shot.jpg", std::ios::binary);
    unsigned char soi[2] = {};
    jpeg.read(reinterpret_cast<char*>(soi), 2);
    EXPECT_TRUE(soi[0] == 0xFF && soi[1] == 0xD8) << "a .jpg shot is a JPEG";
    // The shutter's shot is its 240-point square in the design, half that in the window's pixels.
    std::ifstream part(dir / "shutter.png", std::ios::binary);
    // Enough for the 8-byte signature, the first chunk's length and type (4 bytes each), then the
    // width at offset 16 and the height at 20.
    unsigned char header[24] = {};
    part.read(reinterpret_cast<char*>(header), 24);
    // PNG stores its integers big-endian: the bytes 0, 0, 0, 120 give 120. The array is unsigned
    // char so that a byte above 127 is not sign-extended into the higher bits.
    const auto word = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    EXPECT_EQ(word(16), 120);
    EXPECT_EQ(word(20), 120);
    std::ifstream dump(dir / "scene.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string json((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // These searches match raw text, including the space after each colon, so they depend on the
    // dump's formatting as well as its content.
    EXPECT_NE(json.find("\"name\": \"button_shoot\""), std::string::npos);
    EXPECT_NE(json.find("\"type\": \"RenderFX\""), std::string::npos);
    EXPECT_NE(json.find("\"text\": \"100\""), std::string::npos) << "the slider at its end";
}

// Each script is run on its own and must both fail and print its message. Line numbers in the
// messages count from 1.
TEST(ScriptedRun, FailuresNameTheLineAndExitNonZero) {
    struct Case {
        // The message is a fragment to be found anywhere in the output, not the whole of it.
        std::string script, message;
    };
    // Most scripts wait a second first to get past the splash; the one expecting CameraScene at
    // once relies on still being there.
    const Case cases[] = {
        {"wait 0.1\nexpect-visible nothing_here\n", "script.txt:2: expect-visible nothing_here"},
        {"tap-at 1\n", "usage: tap-at X Y"},
        {"frobnicate\n", "unknown command \"frobnicate\""},
        {"expect-scene CameraScene\n", "the running scene is \"SplashScene\""},
        {"expect-file data/none.db\n", "no file"},
        {"wait soon\n", "not a number of seconds"},
        {"wait 1\nback\nwait 0.1\n", "script.txt:3: wait 0.1\n  the application has ended"},
        {"wait 1\nexpect-picture button_flash button_flash_down.png\n", "shows another picture than button_flash_down.png"},
        {"wait 1\nexpect-picture button_flash no_such.png\n", "no sprite frame \"no_such.png\" is loaded"},
        {"wait 1\nexpect-no-file data/*.db\n", "there is a file"},
        {"wait 1\nexpect-file pictures/final/IMG_*.jpg\n", "no file"},
        {"wait 1\nexpect-picture-keys IMG_* tmp\n", "0 pictures in"},
        {"wait 1\nscreenshot x.png nothing_here\n", "no node at \"nothing_here\""},
        // The last preset of the edit panel's list lies beyond its right edge until scrolled to.
        {"wait 1\ntap button_shoot\nwait 3\ntap button_edit\nwait 0.5\ntap \"Steel Blue\"\n",
         "\"Steel Blue\" is out of view: its centre is outside a parent that clips it"},
    };
    // A new directory for each case keeps files made by one script from satisfying or upsetting
    // another's file checks.
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        RunResult r = runScript(dir, c.script);
        EXPECT_NE(r.status, 0) << c.script;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.script << " printed: " << r.output;
    }
}

// The same script runs under each choice of camera. It expects the demo source, not running, so a
// row with status 0 proves that demo was the source chosen.
TEST(ScriptedRun, TheCameraComesFromTheFlagOrTheConfigurationAndAnUnknownOneIsRefused) {
    testing_support::TempDir dir;
    const std::string script = dir / "script.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before any run reads it.
    std::ofstream(script) << "expect-camera source demo\nexpect-camera running false\n";
    // Status 1 is the script's own expectation failing, as when the configured file source is not
    // demo; status 2 is the camera name being refused.
    const struct {
        std::string configured; // the user's configuration file's camera.source; empty: no file
        std::string flag;
        int status;
        std::string output;
    } cases[] = {
        {"", "--camera demo", 0, ""},
        {"demo", "", 0, ""},
        {"file:/nowhere.jpg", "", 1, "camera source is file, not demo"},
        {"", "--camera webcam9", 2, "no camera is called \"webcam9\": auto, demo, v4l2:/dev/videoN, pipewire or file:PATH"},
        {"webcam9", "--camera demo", 0, ""}, // the flag wins
    };
    // The configuration directory is new for each row, so a row without a file cannot pick up an
    // earlier one's; the data directory is shared by them all.
    for (const auto& c : cases) {
        testing_support::TempDir config;
        if (!c.configured.empty()) {
            std::filesystem::create_directories(config / "orvelline");
            // The value is pasted into the JSON unescaped, so a row's source must not contain
            // quotes or backslashes.
            std::ofstream(config / "orvelline/config.json") << "{\"camera\": {\"source\": \"" << c.configured << "\"}}";
        }
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); // the program reads the user's file from there
        // The flag is left unquoted so that it splits into option and value, while the paths are
        // quoted to stay whole.
        const RunResult r = testing_support::runOrvelline(
            c.flag + " --headless --script '" + script + "' --data-dir '" + (dir / "data") + "'", 60);
        // Compared exactly, unlike in the failure cases above, to tell a refused camera from a
        // failed script.
        EXPECT_EQ(r.status, c.status) << c.configured << " " << c.flag << ": " << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.configured << " " << c.flag << " printed: " << r.output;
    }
}
