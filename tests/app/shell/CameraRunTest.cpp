// A photo as the camera (`--camera file:PATH`) through the real program and input path: the
// camera screen runs on it, the flash lights the window as the picture is taken, and the
// picture leads to the development screen with the camera stopped and the flash off.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "MakePicture.h"
#include "Program.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"

TEST(CameraRun, APhotoIsShotWithTheFlashAndDeveloped) {
    testing_support::TempDir dir;
    const std::string photo = dir / "photo.png";
    eng::FileUtils::getInstance().writeDataToFile(
        eng::encodePNG(testing_support::solidPicture(480, 640, {200, 120, 60, 255})), photo);
    std::ofstream(dir / "script.txt") << "wait 1\n"
                                         "expect-scene CameraScene\n"
                                         "expect-camera source file\n"
                                         "expect-camera running true\n"
                                         "tap button_flash\n"
                                         "wait 0.2\n"
                                         "expect-camera flash on\n"
                                         "tap button_shoot\n"
                                         "screenshot " + dir.path() + "shot.png\n"
                                         "wait 1\n"
                                         "expect-scene RenderScene\n"
                                         "expect-camera running false\n"
                                         "expect-camera flash off\n";
    const testing_support::ProgramRun r = testing_support::runOrvelline(
        "--headless --camera 'file:" + photo + "' --script '" + dir / "script.txt" + "' --data-dir '" + dir / "data" + "'",
        120);
    ASSERT_EQ(r.status, 0) << r.output;
    // The top bar, dark on either screen, is white while the flash lasts.
    eng::DecodeResult shot = eng::decodeImage(eng::FileUtils::getInstance().getDataFromFile(dir / "shot.png"));
    ASSERT_TRUE(shot.image) << shot.error;
    const uint8_t* p = shot.image->row(20) + 270 * 4;
    EXPECT_GE(p[0] + p[1] + p[2], 3 * 200);
}
