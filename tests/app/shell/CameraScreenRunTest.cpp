// The camera screen through the real program with the demo camera: `orvelline --headless
// --camera demo --script FILE`, driven through the real input path and checked by what the
// host camera was told (expect-camera) and by the focus frame on screen. The demo's frames
// come in real time, the script's clock is stepped: nothing here waits for a particular frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "Program.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"

namespace {

eng::Image screenshot(const std::string& path) {
    eng::DecodeResult decoded = eng::decodeImage(eng::FileUtils::getInstance().getDataFromFile(path));
    EXPECT_TRUE(decoded.image) << path << ": " << decoded.error;
    return decoded.image ? *decoded.image : eng::Image();
}

// The focus frame's look in a screenshot of the default window, the frame at the preview's
// middle: the upper left bracket's vertical stroke stands at x 225, y 421 to 435 (pixels,
// from the top). The demo's sky behind it is brighter than the green bracket, so the stroke
// is told by its colour, not by being the brightest there: a plainly green pixel, else a
// white one (the sky there stays warm, its blue well below white).
enum class Bracket { White, Green, Neither };

Bracket bracketAt(const eng::Image& shot) {
    if (shot.width != 540 || shot.height != 960) return Bracket::Neither;
    bool white = false;
    for (int y = 421; y <= 435; ++y)
        for (int x = 222; x <= 228; ++x) {
            const uint8_t* p = shot.row(y) + size_t(x) * 4;
            if (p[1] > 180 && p[0] < 140 && p[2] < 160) return Bracket::Green;
            white = white || std::min({p[0], p[1], p[2]}) > 235;
        }
    return white ? Bracket::White : Bracket::Neither;
}

} // namespace

TEST(CameraScreenRun, ZoomFlashFacingFocusAndTheShutterReachTheHostCamera) {
    testing_support::TempDir dir;
    const std::string script = "wait 1\n"
                               "expect-scene CameraScene\n"
                               "expect-camera source demo\n"
                               "expect-camera running true\n"
                               "expect-camera zoom 0\n"
                               "# half-way along the zoom slider (x 270 to 810 at y 384): 0.5 to the power 2.325\n"
                               "tap-at 540 384\n"
                               "expect-camera zoom 0.1996\n"
                               "tap button_flash\n"
                               "wait 0.2\n"
                               "expect-camera flash on\n"
                               "tap button_flash\n"
                               "wait 0.2\n"
                               "expect-camera flash off\n"
                               "# the desktop has one camera: the view button stays on it and resets the zoom\n"
                               "tap button_view\n"
                               "wait 0.5\n"
                               "expect-camera facing back\n"
                               "expect-camera zoom 0\n"
                               "tap panel_focus\n"
                               "wait 0.8\n"
                               "screenshot " + dir.path() + "focused.png\n"
                               "wait 3\n"
                               "screenshot " + dir.path() + "after.png\n"
                               "tap button_shoot\n"
                               "wait 1\n"
                               "expect-scene RenderScene\n"
                               "expect-camera running false\n";
    std::ofstream(dir / "script.txt") << script;
    // The demo by name: "auto" would take a webcam where the machine has one.
    const testing_support::ProgramRun r = testing_support::runOrvelline(
        "--headless --camera demo --data-dir '" + dir / "data" + "' --script '" + dir / "script.txt" + "'", 120);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(bracketAt(screenshot(dir / "focused.png")), Bracket::Green);
    EXPECT_EQ(bracketAt(screenshot(dir / "after.png")), Bracket::White);
}
