// The editor's preview is the development pipeline: the preview read back (the picture in the
// border's window with the border over it) is, at the preview's size, the print `orvelline
// develop` makes of the same sample with the same film, FX and border.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeltaE.h"
#include "Program.h"
#include "ScreenTest.h"
#include "develop/compose/Composition.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "fx/host/FXManager.h"
#include "presets/browser/PresetLayer.h"
#include "presets/editor/SelectLayer.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

using namespace eng;

namespace {

using testing_support::meanDeltaE;

using SameAsDevelopTest = testing_support::ScreenTest;

TEST_F(SameAsDevelopTest, ThePreviewIsWhatDevelopMakesOfTheSample) {
    FileUtils& files = FileUtils::getInstance();
    std::vector<std::string> paths = files.getSearchPaths();
    paths.insert(paths.begin(), testing_support::assetDir() + "res/gui/");
    files.setSearchPaths(paths);
    AudioEngine::getInstance().selectBackend("silent");
    // Golden hour through the clean FX in the classic border: no random parts in the FX, so two
    // processes make the same picture.
    const Favorite mine{"1a2b3c4d-0000-4000-8000-0000000000aa", 10002, 20001, 30002, "mine", false, "", "",
                        "plain_sample.jpg"};
    ASSERT_TRUE(SqLiteManager::getInstance().updateFavorite(mine));
    SqLiteManager::getInstance().updateKeyValue("Settings", "preset", mine.id);
    RefPtr<Scene> scene = testing_support::runScene();
    RefPtr<PresetLayer> browser = PresetLayer::create();
    ASSERT_TRUE(browser);
    scene->addChild(browser, 1);
    run("wait 0.1");
    run(std::string("tap ") + mine.id + "/button_edit");
    run("wait 0.5");
    SelectLayer* editor = browser->getEditor();
    ASSERT_TRUE(editor);

    Texture2D* frame = TextureCache::getInstance().getTextureForKey("border");
    ASSERT_TRUE(frame);
    Image preview;
    std::string error;
    ASSERT_TRUE(composePicture(*editor->getPreviewPicture(), *frame, FXManager::getInstance().getBorderRect(), preview,
                               &error))
        << error;

    const std::string sample = FileManager::getInstance().getPresetPath() + "samples/plain_sample.jpg";
    const std::string print = data / "print.png";
    const testing_support::ProgramRun run = testing_support::runOrvelline(
        "develop '" + sample + "' -o '" + print + "' --film warm --fx clean --border classic --size lo --data-dir '" +
            data.path() + "'",
        120);
    ASSERT_EQ(run.status, 0) << run.output;
    DecodeResult developed = decodeImage(files.getDataFromFile(print));
    ASSERT_TRUE(developed.image) << developed.error;
    // The preview's border is the small frame picture: develop's print brought to its size.
    const Image same = resample(*developed.image, preview.width, preview.height);
    const double difference = meanDeltaE(preview, same);
    EXPECT_LT(difference, 1.0);

    // Another film is far from it, so the bound tells the two apart.
    const std::string other = data / "other.png";
    ASSERT_EQ(testing_support::runOrvelline("develop '" + sample + "' -o '" + other +
                                                "' --film cool --fx clean --border classic --size lo --data-dir '" +
                                                data.path() + "'",
                                            120)
                  .status,
              0);
    DecodeResult otherPrint = decodeImage(files.getDataFromFile(other));
    ASSERT_TRUE(otherPrint.image);
    EXPECT_GT(meanDeltaE(preview, resample(*otherPrint.image, preview.width, preview.height)), 2.0);
}

} // namespace
