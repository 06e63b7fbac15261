// The gallery through the real program, `orvelline --headless --script FILE`: pictures shot and
// saved on the camera and development screens, the gallery opened from the camera, paging,
// the details of a picture, deleting one, and the way back; an empty gallery; and pictures the
// gallery must cope with (a gallery copy gone, an effect that is not installed), written by the
// real picture store before the run. Every touch goes through the view's input path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MakePicture.h"
#include "Runs.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"
#include "host/linux/PictureStore.h"

namespace {

namespace fs = std::filesystem;
using e2e::runScript;
using testing_support::TempDir;

// One picture from the camera screen: shot, developed (the cover fades by 5 s), saved at mid
// through the size dialog, and back to the camera. `edit` runs on the development screen first.
std::string shoot(const std::string& edit = "") {
    return "tap button_shoot\n"
           "expect-scene RenderScene\n"
           "wait 5.5\n" +
           edit +
           "tap button_save\n"
           "tap button_mid\n"
           "wait 1.8\n"
           "wait-saved\n"
           "tap button_camera\n"
           "wait 0.2\n"
           "expect-scene CameraScene\n"
           "wait-camera\n";
}

// The default window shows the 1080 x 1920 design at half size. The grid's cells are 348
// points square from x 18, 18 under the 200-point bar: the first row's centres at y 1528. A
// cell touched, and its page view grown to its place.
const std::string kFirstCell = "tap-at 192 1528\nwait 0.6\n";
const std::string kSecondCell = "tap-at 540 1528\nwait 0.6\n";
// A swipe over the page view, and the snap to the page.
const std::string kNextPage = "drag pageview_image 140 960\nwait 0.5\n";
const std::string kPreviousPage = "drag pageview_image 940 960\nwait 0.5\n";
// From the camera screen.
const std::string kToGallery = "tap button_gallery\nwait 0.3\nexpect-scene GalleryScene\n";

// The details dialog of the open page, its three effect names checked, then closed.
std::string details(const std::string& film, const std::string& fx, const std::string& border) {
    return "tap pageview_image\n"
           "wait 0.2\n"
           "expect-visible panel_control\n"
           "tap button_info\n"
           "expect-text text_film " + film + "\n"
           "expect-text text_fx " + fx + "\n"
           "expect-text text_border " + border + "\n"
           "tap text_button_ok\n"
           "wait 0.2\n";
}

// Saved as the picture store saves them, before the program runs: `effects` is "film|fx|border".
void savePicture(const std::string& pictureDir, const std::string& name, const std::string& effects) {
    PictureStore store(pictureDir, [] { return std::time_t(1709647629); }, "Orvelline test");
    const eng::Image picture = testing_support::solidPicture(300, 400, {180, 120, 60, 255});
    ASSERT_TRUE(store.cacheImage(picture.pixels, int(picture.pixels.size()), picture.width, picture.height));
    ASSERT_TRUE(store.saveFinalImage(name, effects)) << store.lastError();
    ASSERT_TRUE(store.saveGalleryImage(name));
    ASSERT_TRUE(store.saveThumbImage(name));
}

// The run's home, configuration and data folders below `dir`, so that nothing reaches the
// user's own: the user directories there name "~/Photos" as the Pictures folder.
std::string userFolders(const TempDir& dir) {
    const std::string home = dir / "home";
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Photos\"\n";
    return "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/.config' XDG_DATA_HOME='" + home + "/.local/share' ";
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(GalleryRun, ThreePicturesNewestFirstDetailsPagingDeletingAndBack) {
    TempDir dir;
    // Two pictures on the first run's preset (Golden Classic: Golden Hour, Old Lens, Classic),
    // the newest on Keepsake (Old Letter, Dust & Scratches, Cream), picked on the edit panel.
    const std::string keepsake = "tap button_edit\nwait 0.5\ntap Keepsake\nback\nwait 1\nexpect-scene RenderScene\n";
    const std::string script = "wait 1\n"
                               "expect-scene CameraScene\n"
                               "wait-camera\n" +
                               shoot() + shoot() + shoot(keepsake) +
                               kToGallery +
                               "expect-count panel_grid/cell 3\n"
                               "expect-hidden text_empty\n"
                               "# the middle one: an older picture\n" +
                               kSecondCell +
                               "expect-visible pageview_image\n" +
                               details("Golden Hour", "Old Lens", "Classic") +
                               "# exported twice, then shared: a run without a window opens no application,\n"
                               "# but the picture's address goes on the clipboard\n"
                               "tap button_save\n"
                               "tap button_save\n"
                               "tap button_share\n"
                               "expect-clipboard file://" + (dir / "data/pictures/final/IMG_*.jpg") + "\n"
                               "# back to the first page: the newest picture\n" +
                               kPreviousPage +
                               details("Old Letter", "Dust & Scratches", "Cream") +
                               "# on to the last page and delete it, asked first\n" +
                               kNextPage + kNextPage +
                               "tap pageview_image\n"
                               "wait 0.2\n"
                               "tap button_delete\n"
                               "expect-visible text_cancel\n"
                               "tap text_ok\n"
                               "wait 0.2\n"
                               "expect-hidden pageview_image\n"
                               "expect-count panel_grid/cell 2\n"
                               "screenshot " + (dir / "deleted.png") + "\n"
                               "# the first cell is still the newest picture\n" +
                               kFirstCell +
                               details("Old Letter", "Dust & Scratches", "Cream") +
                               "back\n"
                               "wait 0.1\n"
                               "expect-scene CameraScene\n";
    const testing_support::ProgramRun r = runScript(dir, "demo", script, userFolders(dir));
    ASSERT_EQ(r.status, 0) << r.output;
    // The oldest picture is gone from all three folders, the other two stay whole.
    const std::string pictures = dir / "data/pictures/";
    const std::vector<std::string> finals = namesIn(pictures + "final");
    ASSERT_EQ(finals.size(), 2u);
    EXPECT_EQ(namesIn(pictures + "gallery"), finals);
    EXPECT_EQ(namesIn(pictures + "thumbnails"), finals);
    // The middle picture, the older of the two left, exported into the Pictures folder the
    // user directories name: the second export under a free name, both the final picture's
    // bytes; nothing in the home folder's default one.
    const std::string exported = dir / "home/Photos/Orvelline/";
    std::vector<std::string> copies = e2e::filesIn(exported);
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{finals[0] + " (2).jpg", finals[0] + ".jpg"}));
    const eng::Bytes picture = eng::FileUtils::getInstance().getDataFromFile(pictures + "final/" + finals[0] + ".jpg");
    ASSERT_FALSE(picture.empty());
    for (const std::string& copy : {finals[0] + ".jpg", finals[0] + " (2).jpg"})
        EXPECT_TRUE(eng::FileUtils::getInstance().getDataFromFile(exported + copy) == picture) << copy;
    EXPECT_FALSE(fs::exists(dir / "home/Pictures"));
    // Two thumbnails left in the first row, the third place empty (in the window's pixels, the
    // design at half size).
    const eng::DecodeResult shot = eng::decodeImage(eng::FileUtils::getInstance().getDataFromFile(dir / "deleted.png"));
    ASSERT_TRUE(shot.image) << shot.error;
    auto background = [&](int x, int y) {
        const uint8_t* p = shot.image->row(y) + size_t(x) * 4;
        return std::abs(p[0] - 35) + std::abs(p[1] - 35) + std::abs(p[2] - 35) < 12;
    };
    EXPECT_FALSE(background(96, 196)) << "the first cell";
    EXPECT_FALSE(background(270, 196)) << "the second cell";
    EXPECT_TRUE(background(444, 196)) << "the third cell";
}

TEST(GalleryRun, AnEmptyGallerySaysSoAndLeadsBack) {
    TempDir dir;
    const testing_support::ProgramRun r = runScript(dir, "demo",
                                                    "wait 1\n" + kToGallery +
                                                    "expect-count panel_grid/cell 0\n"
                                                    "expect-visible text_empty\n"
                                                    "tap button_camera\n"
                                                    "wait 0.1\n"
                                                    "expect-scene CameraScene\n");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(GalleryRun, AMissingGalleryCopyAndAnEffectNotInstalled) {
    TempDir dir;
    const std::string pictures = dir / "data/pictures/";
    // The newer picture names an FX that is not installed; the older has lost its gallery copy.
    savePicture(pictures, "IMG_20240305_140000", "warm|grain|square");
    savePicture(pictures, "IMG_20240305_140100", "warm|no_such_fx|square");
    fs::remove(pictures + "gallery/IMG_20240305_140000.zph");
    const std::string script = "wait 1\n" + kToGallery +
                               "expect-count panel_grid/cell 2\n" +
                               kFirstCell +
                               "# the unknown FX keeps its caption\n" +
                               details("Golden Hour", "FX", "Square") +
                               kNextPage +
                               "expect-visible image_dummy\n" +
                               details("Golden Hour", "Fine Grain", "Square") +
                               "back\n"
                               "wait 0.1\n"
                               "expect-scene CameraScene\n";
    const testing_support::ProgramRun r = runScript(dir, "demo", script);
    EXPECT_EQ(r.status, 0) << r.output;
}
