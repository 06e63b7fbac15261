// One picture's whole road through the real program, `orvelline --headless --script FILE`, with
// the camera sources a user has (the demo and a photo from disk): the camera screen and its
// controls, shooting, developing, the edit panel, saving at "mid" and the three files, leaving
// without saving, and a picture folder that cannot be written; and a preset picked in the preset
// browser, which the live preview then shows. Every touch goes through the
// view's input path; what the scripts cannot see (screenshots, the saved picture's colours),
// the test reads from the files they leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MakePicture.h"
#include "Pictures.h"
#include "Program.h"
#include "Runs.h"
#include "TempDir.h"
#include "engine/image/Image.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using e2e::filesIn;
using e2e::load;
using e2e::meanChroma;
using e2e::runScript;

// The mean difference of two pictures' channels, 0 to 255; 255 when their sizes differ.
double meanDifference(const eng::Image& a, const eng::Image& b) {
    if (a.empty() || a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

struct Mean {
    double r = 0, g = 0, b = 0;
};
// The mean colour of a part of the picture, given as fractions of its width and height (rows
// from the top).
Mean meanColour(const eng::Image& image, double left, double top, double right, double bottom) {
    Mean m;
    int n = 0;
    const int bpp = eng::bytesPerPixel(image.format);
    for (int y = int(top * image.height); y < int(bottom * image.height); ++y)
        for (int x = int(left * image.width); x < int(right * image.width); ++x, ++n) {
            const uint8_t* p = image.row(y) + size_t(x) * bpp;
            m.r += p[0], m.g += p[1], m.b += p[2];
        }
    if (n) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

// The camera screen's zoom for the slider at half way: the percent to the power 2.325.
std::string halfZoom() {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", std::pow(0.5, 2.325));
    return text;
}

// The camera screen and the development screen, as a user goes through them. The default window
// shows the 1080 x 1920 design at half size; the zoom slider runs from x 270 to 810 at y 384
// and the preview covers y 280 to 1720. The shots of the print's panel go to SHOTS.
std::string wholeRoad(const std::string& source, const std::string& shots) {
    return "expect-scene SplashScene\n"
           "wait 1\n"
           "expect-scene CameraScene\n"
           "expect-camera source " + source + "\n"
           "expect-camera running true\n"
           "wait-camera\n"
           "screenshot " + shots + "camera.png\n"
           "# the zoom: the slider half-way\n"
           "tap-at 540 384\n"
           "expect-text slider_zoom 50\n"
           "expect-camera zoom " + halfZoom() + "\n"
           "# the flash: on, then shown a tenth of a second later as the camera reports; then off\n"
           "tap button_flash\n"
           "expect-camera flash on\n"
           "wait 0.2\n"
           "expect-picture button_flash button_flash_down.png\n"
           "tap button_flash\n"
           "expect-camera flash off\n"
           "wait 0.2\n"
           "expect-picture button_flash button_flash_up.png\n"
           "# the view: one camera, so it stays facing away and the button says so; the zoom starts over\n"
           "tap button_view\n"
           "wait 0.6\n"
           "expect-camera facing back\n"
           "expect-picture button_view button_selfie_up.png\n"
           "expect-camera zoom 0\n"
           "expect-text slider_zoom 0\n"
           "# focus in the preview: the camera reports success 0.6 s later, green for 3 s, then white\n"
           "tap-at 540 1000\n"
           "wait 0.7\n"
           "expect-picture image_focus focus_green.png\n"
           "wait 2.8\n"
           "expect-picture image_focus focus_green.png\n"
           "wait 0.2\n"
           "expect-picture image_focus focus_white.png\n"
           "# shoot: the development screen, the picture behind the cover until frame 60 (2 s)\n"
           "tap button_shoot\n"
           "expect-scene RenderScene\n"
           "wait 1.9\n"
           "expect-hidden image_render\n"
           "wait 0.2\n"
           "expect-visible image_render\n"
           "wait 3.2\n"
           "screenshot " + shots + "developed.png\n"
           "screenshot " + shots + "0.png panel_image\n"
           "wait 0.1\n"
           "screenshot " + shots + "0-again.png panel_image\n"
           "# the edit panel: a preset (Keepsake: sepia, dust, cream border), then a film, an FX and a\n"
           "# border of their own; each list shows the working preset's pick, and a first run starts on\n"
           "# Golden Classic, so these are on screen\n"
           "tap button_edit\n"
           "wait 0.5\n"
           "tap Keepsake\n"
           "screenshot " + shots + "1.png panel_image\n"
           "tap button_film\n"
           "tap 10009\n"
           "screenshot " + shots + "2.png panel_image\n"
           "tap button_fx\n"
           "tap 20004\n"
           "screenshot " + shots + "3.png panel_image\n"
           "tap button_border\n"
           "tap 30006\n"
           "screenshot " + shots + "4.png panel_image\n"
           "screenshot " + shots + "edit.png\n"
           "# the back key closes the panel, and only the panel: the size dialog opens next\n"
           "back\n"
           "wait 1\n"
           "expect-scene RenderScene\n"
           "# save at mid: the counter as the sequence runs (its steps come 0.2 s apart, the last 0.1 s)\n"
           "tap button_save\n"
           "screenshot " + shots + "sizes.png\n"
           "press button_mid\n"
           "release button_mid\n"
           "wait 0.267\n"
           "expect-text text_counter \"0 / 100\"\n"
           "wait 0.2\n"
           "expect-text text_counter \"16 / 100\"\n"
           "wait 0.2\n"
           "expect-text text_counter \"33 / 100\"\n"
           "screenshot " + shots + "saving.png\n"
           "wait 0.2\n"
           "expect-text text_counter \"66 / 100\"\n"
           "wait 0.2\n"
           "expect-text text_counter \"77 / 100\"\n"
           "wait 0.15\n"
           "expect-text text_counter \"88 / 100\"\n"
           "wait 0.1\n"
           "expect-text text_counter \"100 / 100\"\n"
           "wait 0.2\n"
           "wait-saved\n"
           "expect-file pictures/final/IMG_*.jpg\n"
           "expect-file pictures/gallery/IMG_*.zph\n"
           "expect-file pictures/thumbnails/IMG_*.zph\n"
           "expect-picture-keys IMG_* tmp\n"
           "screenshot " + shots + "saved.png\n"
           "# saved: the way back to the camera does not ask\n"
           "tap button_camera\n"
           "wait 0.1\n"
           "expect-scene CameraScene\n";
}

// A picture only its own colours can be mistaken for: warm red above, blue below, portrait as a
// phone's photo.
eng::Image redOverBlue() {
    return testing_support::makePicture(600, 800, [](int, int y) {
        return y < 400 ? eng::Color4B{210, 50, 40, 255} : eng::Color4B{40, 70, 210, 255};
    });
}

} // namespace

TEST(EndToEnd, ShootDevelopEditAndSaveAtMidFromEachSource) {
    struct Case {
        std::string name; // what expect-camera source answers
        bool photo;       // --camera file:PHOTO, else the demo
    };
    for (const Case& c : {Case{"demo", false}, Case{"file", true}}) {
        TempDir dir;
        std::string camera = "demo";
        if (c.photo) {
            std::ofstream(dir / "photo.png", std::ios::binary) << [] {
                const eng::Bytes png = eng::encodePNG(redOverBlue());
                return std::string(png.begin(), png.end());
            }();
            camera = "file:" + (dir / "photo.png");
        }
        const testing_support::ProgramRun r = runScript(dir, camera, wholeRoad(c.name, dir.path()));
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.output;

        // Each pick changed the print, and a print left alone stays as it is.
        EXPECT_EQ(meanDifference(load(dir / "0.png"), load(dir / "0-again.png")), 0) << c.name;
        for (int i = 1; i <= 4; ++i)
            EXPECT_GT(meanDifference(load(dir / (std::to_string(i - 1) + ".png")), load(dir / (std::to_string(i) + ".png"))), 1)
                << c.name << ": pick " << i << " left the print as it was";

        std::vector<std::string> files = filesIn(dir / "data/pictures");
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), 3u) << c.name;
        const std::string name = fs::path(files[0]).stem().string();
        EXPECT_EQ(files, (std::vector<std::string>{"final/" + name + ".jpg", "gallery/" + name + ".zph",
                                                    "thumbnails/" + name + ".zph"}));
        EXPECT_EQ(name.rfind("IMG_", 0), 0u) << name;
        if (!c.photo) continue;
        // The photo came the whole way, upright: red in the window's upper part, blue in its lower.
        const eng::Image final = load(dir / ("data/pictures/final/" + name + ".jpg"));
        ASSERT_FALSE(final.empty());
        const Mean upper = meanColour(final, 0.35, 0.2, 0.65, 0.3);
        const Mean lower = meanColour(final, 0.35, 0.5, 0.65, 0.6);
        EXPECT_GT(upper.r - upper.b, 60) << upper.r << " " << upper.g << " " << upper.b;
        EXPECT_GT(lower.b - lower.r, 60) << lower.r << " " << lower.g << " " << lower.b;
    }
}

TEST(EndToEnd, LeavingUnsavedAsksAndTheAnswerDecides) {
    TempDir dir;
    const testing_support::ProgramRun r = runScript(dir, "demo",
                                                    "wait 1\n"
                                                    "tap button_shoot\n"
                                                    "wait 3\n"
                                                    "tap button_camera\n"
                                                    "expect-scene RenderScene\n"
                                                    "expect-visible text_cancel\n"
                                                    "# stay\n"
                                                    "tap text_ok\n"
                                                    "expect-scene RenderScene\n"
                                                    "expect-visible image_render\n"
                                                    "# the back key asks the same; this time leave\n"
                                                    "back\n"
                                                    "expect-visible text_cancel\n"
                                                    "tap text_cancel\n"
                                                    "wait 0.1\n"
                                                    "expect-scene CameraScene\n"
                                                    "expect-no-file pictures/final/*.jpg\n");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(EndToEnd, APictureFolderThatCannotBeWrittenShowsTheErrorAndNothingIsSaved) {
    TempDir dir;
    fs::create_directories(dir / "data/pictures");
    fs::permissions(dir / "data/pictures", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Permission bits do not bind root: then the program runs as nobody, on a directory of its own.
    std::string prefix;
    if (::geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
        prefix = "HOME='" + dir.path() + "' setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const testing_support::ProgramRun r = runScript(dir, "demo",
                                                    "wait 1\n"
                                                    "tap button_shoot\n"
                                                    "wait 3\n"
                                                    "tap button_save\n"
                                                    "tap button_mid\n"
                                                    "wait 1.6\n"
                                                    "wait-saved\n"
                                                    "expect-text text_title \"Not saved\"\n"
                                                    "expect-no-file pictures/final/*\n"
                                                    "expect-no-file pictures/gallery/*\n"
                                                    "expect-no-file pictures/thumbnails/*\n"
                                                    "expect-visible image_render\n"
                                                    "tap text_ok\n"
                                                    "# not marked saved: leaving still asks\n"
                                                    "tap button_camera\n"
                                                    "expect-visible text_cancel\n"
                                                    "expect-scene RenderScene\n",
                                                    prefix);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(filesIn(dir / "data/pictures"), std::vector<std::string>()) << "no file, whole or partial";
}

TEST(EndToEnd, APresetPickedInTheBrowserIsWhatTheLivePreviewShows) {
    TempDir dir;
    const std::string before = dir / "before.png", after = dir / "after.png";
    const testing_support::ProgramRun r = runScript(
        dir, "demo",
        "wait 1\n"
        "expect-setting preset preset_golden_classic\n"
        "wait-camera\n"
        "wait-camera\n"
        "screenshot " + before + " renderfx\n"
        "tap button_select\n"
        "expect-visible preset_golden_classic/image_highlight\n"
        "expect-camera running false\n"
        "# the back key closes the browser, not the application\n"
        "back\n"
        "expect-camera running true\n"
        "wait 0.6\n"
        "tap button_select\n"
        "# Silver Square, further down: a film in black and white\n"
        "drag listview 540 1900\n"
        "wait 2\n"
        "tap preset_silver_square/panel_click\n"
        "expect-setting preset preset_silver_square\n"
        "expect-setting preset_new false\n"
        "expect-camera running true\n"
        "wait-camera\n"
        "wait-camera\n"
        "screenshot " + after + " renderfx\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const double colourful = meanChroma(load(before)), grey = meanChroma(load(after));
    EXPECT_GT(colourful, 20) << "the demo through Golden Classic";
    EXPECT_LT(grey, 6) << "the demo through Silver Square";
}
