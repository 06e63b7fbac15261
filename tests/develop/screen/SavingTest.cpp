// Saving from the development screen: the size dialog, the timed sequence and its progress,
// the three files with their name and effect keys, the saved flag, and a write that fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ScreenFixture.h"
#include "app/events/Events.h"
#include "app/services/Utils.h"
#include "develop/screen/SaveLayer.h"
#include "engine/gl/Caches.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "engine/layout/NodeLookup.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "host/JavaRegistry.h"
#include "storage/db/SqLiteManager.h"
#include "ui/dialogs/Dialogs.h"

namespace fs = std::filesystem;
using namespace eng;
using screentest::RenderSceneTest;

namespace {

const std::string kName = "IMG_20240305_140709";

std::vector<std::string> filesBelow(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

class SavingTest : public RenderSceneTest {
protected:
    // Every size event the screen hears, with the frame it came in.
    void SetUp() override {
        RenderSceneTest::SetUp();
        Director::getInstance().getEventDispatcher().addCustomEventListenerWithFixedPriority(
            events::kSaveDialogSizeEvent,
            [this](EventCustom* e) { sizes.push_back({events::payloadText(e->getUserData()), now()}); }, 1);
    }
    SavingLayer* progress() const {
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<SavingLayer*>(child.get())) return layer;
        return nullptr;
    }
    SaveLayer* sizeDialog() const {
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<SaveLayer*>(child.get())) return layer;
        return nullptr;
    }
    static double now() { return Director::getInstance().getTotalTime(); }
    // The image's size as decoded.
    static Size pictureSize(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        return readImageSize(bytes.data(), bytes.size(), w, h) ? Size(float(w), float(h)) : Size();
    }

    struct Heard {
        std::string size;
        double time;
    };
    std::vector<Heard> sizes;
};

} // namespace

TEST_F(SavingTest, MidCountsToAHundredAndWritesTheThreeFiles) {
    open();
    advance(2.5); // developed
    run("tap button_save");
    ASSERT_TRUE(sizeDialog());
    run("press button_mid");
    const double chosen = now(); // the release comes with the next frame
    run("release button_mid");
    ASSERT_TRUE(sizeDialog());
    EXPECT_FALSE(findNodeByName(sizeDialog(), "panel")->isVisible()) << "hidden at once";
    // Each counter value as a drawn frame showed it, with the time it first showed at.
    std::vector<std::pair<std::string, double>> shown;
    double closedAt = -1;
    const double frameTime = 1.0 / 30;
    while (now() < chosen + 3 && closedAt < 0) {
        frame();
        if (SavingLayer* p = progress()) {
            const std::string counter = p->getCounter()->getString();
            if (shown.empty() || shown.back().first != counter) shown.push_back({counter, now()});
            EXPECT_FLOAT_EQ(p->getBar()->getPercent(), std::stof(counter)) << counter;
        } else if (!shown.empty()) {
            closedAt = now();
        }
    }
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].size, "mid");
    // Times are those of the frames that showed them: within a frame of the sequence's.
    EXPECT_NEAR(sizes[0].time - chosen, 0.2, frameTime * 1.01) << "0.2 s after the choice";
    EXPECT_FALSE(sizeDialog());
    std::vector<std::string> counters;
    for (const auto& [text, at] : shown) counters.push_back(text);
    EXPECT_EQ(counters, (std::vector<std::string>{"0 / 100", "16 / 100", "33 / 100", "66 / 100", "77 / 100",
                                                  "88 / 100", "100 / 100"}));
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_NEAR(shown[1].second - shown[0].second, 0.2, frameTime * 1.01) << "16 after 0.2 s";
    const double gaps[] = {0.2, 0.2, 0.2, 0.2, 0.1}; // 33, 66, 77, 88 and 100 after the one before
    for (size_t i = 2; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i].second - shown[i - 1].second, gaps[i - 2], frameTime * 1.01) << shown[i].first;
    EXPECT_NEAR(closedAt - shown.back().second, 0.1, frameTime * 1.01) << "closed 0.1 s after 100";

    store->waitIdle();
    frame();
    EXPECT_EQ(filesBelow(pictures()), (std::vector<std::string>{"final/" + kName + ".jpg", "gallery/" + kName + ".zph",
                                                                 "thumbnails/" + kName + ".zph"}));
    // The metadata is the working preset's keys; the size is the border's at "mid".
    Film film;
    Fx fx;
    Border border;
    ASSERT_TRUE(SqLiteManager::getInstance().getFavoriteEffects("tmp", film, fx, border));
    const std::vector<std::string> info = Utils::infoImage(kName);
    ASSERT_EQ(info.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(info.begin() + 3, info.end()),
              (std::vector<std::string>{film.key, fx.key, border.key}));
    EXPECT_EQ(info[0], "2024-03-05 14:07:09");
    FXManager::getInstance().changeRenderSize(scene->getRenderPipe(), "mid");
    Texture2D* midFrame = TextureCache::getInstance().getTextureForKey("border");
    ASSERT_TRUE(midFrame);
    const Size mid(float(midFrame->getPixelsWide()), float(midFrame->getPixelsHigh()));
    FXManager::getInstance().changeRenderSize(scene->getRenderPipe(), "lo");
    EXPECT_EQ(pictureSize(pictures() + "final/" + kName + ".jpg"), mid);

    // Back at the screen's size, with nothing of the composition kept.
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("final_image"), nullptr);
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture()->getPixelsWide() <=
                  ImageManager::getInstance().getWorkingTexture()->getPixelsWide(),
              true)
        << "the picture is cut from the working texture again";
    EXPECT_TRUE(scene->isSaved());
    EXPECT_FALSE(showing<AlertDialogERROR>());
    run("tap button_gallery");
    EXPECT_EQ(running(), "GalleryStandIn") << "saved: leaves without asking";
}

TEST_F(SavingTest, AChangeAfterSavingAsksAgainButAPresetChoiceDoesNot) {
    struct Case {
        const char* event;
        std::string text; // the payload, or empty for a number
        intptr_t number;
        bool asks;
    };
    const Case cases[] = {
        {events::kEditlayerFilmSelectedEvent, "warm", 0, true},
        {events::kEditlayerFxSelectedEvent, "grain", 0, true},
        {events::kEditlayerBorderSelectedEvent, "square", 0, true},
        {events::kEditlayerBrightnessEvent, "", 12, true},
        {events::kEditlayerContrastEvent, "", 80, true},
        {events::kEditlayerPresetSelectedEvent, "", 0, false},
    };
    for (const Case& c : cases) {
        open();
        saveAt("button_small");
        ASSERT_TRUE(scene->isSaved()) << c.event;
        Director::getInstance().getEventDispatcher().dispatchCustomEvent(
            c.event, c.text.empty() ? events::numberPayload(c.number) : events::textPayload(c.text));
        EXPECT_EQ(scene->isSaved(), !c.asks) << c.event;
        run("tap button_camera");
        EXPECT_EQ(showing<ImageNotSavedDialog>(), c.asks) << c.event;
        EXPECT_EQ(running(), c.asks ? "RenderScene" : "CameraStandIn") << c.event;
    }
}

// The writing can end after the progress dialog has gone; a change made in between is not in
// the saved picture, so the screen must still ask on leaving.
TEST_F(SavingTest, AChangeWhileTheFilesAreStillBeingWrittenKeepsThePictureUnsaved) {
    open();
    // The store reports its writing as still running until the test lets it answer.
    bool held = true;
    JavaRegistry& registry = JavaRegistry::getInstance();
    const auto* real = registry.find<std::string(std::string)>(java::kUtils, "getSaveState",
                                                                "(Ljava/lang/String;)Ljava/lang/String;");
    ASSERT_NE(real, nullptr);
    const std::function<std::string(std::string)> answer = *real;
    registry.registerMethod<std::string(std::string)>(
        java::kUtils, "getSaveState", "(Ljava/lang/String;)Ljava/lang/String;",
        [&held, answer](std::string name) { return held ? std::string(Utils::kSaving) : answer(name); });
    saveAt("button_small");
    ASSERT_EQ(progress(), nullptr);
    ASSERT_TRUE(scene->isSaving());
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kEditlayerFilmSelectedEvent,
                                                                     events::textPayload("warm"));
    held = false;
    advance(0.1);
    EXPECT_FALSE(scene->isSaving());
    EXPECT_TRUE(fs::exists(pictures() + "final/" + kName + ".jpg"));
    EXPECT_FALSE(scene->isSaved());
    run("tap button_camera");
    EXPECT_TRUE(showing<ImageNotSavedDialog>());
}

TEST_F(SavingTest, TheSizeDialogClosesWithoutAWord) {
    for (const char* way : {"tap text_button_cancel", "tap-at 540 1800", "back"}) {
        open();
        run("tap button_save");
        ASSERT_TRUE(sizeDialog()) << way;
        run("tap-at 540 1000"); // the box itself is not outside
        ASSERT_TRUE(sizeDialog()) << way;
        run(way);
        EXPECT_FALSE(sizeDialog()) << way;
        advance(1.0);
        EXPECT_TRUE(sizes.empty()) << way;
        EXPECT_FALSE(progress()) << way;
    }
}

TEST_F(SavingTest, AFailedWriteShowsTheErrorAndLeavesThePictureUnsaved) {
    open();
    advance(2.5);
    fs::create_directories(pictures());
    ::chmod(data.path().c_str(), 0755);
    ::chmod(pictures().c_str(), 0555);
    // Permission bits do not bind root: the writes run as an ordinary user for the case.
    if (::geteuid() == 0) { ASSERT_EQ(::seteuid(65534), 0); }
    run("tap button_save");
    run("tap button_large");
    advance(0.2 + 1.2 + 0.1);
    store->waitIdle();
    if (::getuid() == 0) { ASSERT_EQ(::seteuid(0), 0); }
    frame();
    EXPECT_FALSE(progress()) << "the progress dialog closes all the same";
    EXPECT_TRUE(showing<AlertDialogERROR>());
    EXPECT_EQ(filesBelow(pictures()), std::vector<std::string>()) << "no file, whole or partial";
    EXPECT_FALSE(scene->isSaved());
    EXPECT_TRUE(scene->getPicture()->isVisible()) << "the picture stays on screen";
    run("tap text_ok");
    EXPECT_FALSE(showing<AlertDialogERROR>());
    run("tap button_camera");
    EXPECT_TRUE(showing<ImageNotSavedDialog>());
    EXPECT_EQ(running(), "RenderScene");

    // Once the directory can be written, the same picture saves.
    ::chmod(pictures().c_str(), 0755);
    run("tap text_ok");
    saveAt("button_small");
    EXPECT_TRUE(scene->isSaved());
    EXPECT_EQ(filesBelow(pictures()).size(), 3u);
}
