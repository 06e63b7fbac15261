// The message dialogs over a running scene in the application's default window, driven
// through the real input path (taps by widget name, the back key): what each sends, in which
// order against its own removal, its texts by language, and how it looks.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <functional>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "MakePicture.h"
#include "TempDir.h"
#include "app/events/Events.h"
#include "engine/device/Device.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "engine/ui/Text.h"
#include "engine/net/HttpClient.h"
#include "httpd/Server.h"
#include "ui/dialogs/DetailImageDialog.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;

namespace {

class DialogsTest : public testing_support::DefaultWindowTest {
protected:
    void SetUp() override {
        DefaultWindowTest::SetUp();
        FileUtils& files = FileUtils::getInstance();
        files.setAssetRoot(testing_support::assetDir());
        files.setSearchPaths({texts.path(), testing_support::assetDir() + "res/gui/"});
        scene = testing_support::runScene();
        // What the screen below would hear: every event a dialog sends, with its text and
        // whether the dialog was still attached, and the back key.
        for (const char* name : {events::kImageDeleteDialogEvent, events::kDeleteDialogOkEvent,
                                 events::kImageDialogDismissEvent, events::kPresetDialogDismissEvent,
                                 events::kCloseDialogEvent}) {
            std::string event = name;
            Director::getInstance().getEventDispatcher().addCustomEventListenerWithFixedPriority(
                event,
                [this, event](EventCustom* e) {
                    std::string text = events::payloadText(e->getUserData());
                    heard.push_back(event + (text.empty() ? "" : "(" + text + ")") +
                                    (open && open->getParent() ? " attached" : " removed"));
                },
                1);
        }
        Director::getInstance().getEventDispatcher().addKeyboardListener(
            [this](KeyCode key, bool released) {
                if (released && key == KeyCode::Back) heard.push_back("scene: back");
            },
            scene.get());
    }
    void TearDown() override {
        open.reset();
        scene.reset();
        DefaultWindowTest::TearDown();
    }
    void show(RefPtr<MessageDialog> dialog) {
        ASSERT_TRUE(dialog);
        open = dialog;
        scene->addChild(dialog, 1);
        frame();
    }
    // The picture viewer, attached to the scene as the shop attaches it.
    RefPtr<DetailImageDialog> showViewer() {
        auto viewer = DetailImageDialog::create();
        EXPECT_TRUE(viewer);
        if (viewer) scene->addChild(viewer, 1);
        frame();
        return viewer;
    }
    // Lets the download finish and its completion run, as the next frames would.
    static void settle() {
        EXPECT_TRUE(HttpClient::getInstance().waitIdle(20));
        frame();
    }
    void run(const std::string& line) {
        std::string error = runner.runLine(line);
        ASSERT_EQ(error, "") << line;
    }
    static void frame() { Director::getInstance().advance(Director::getInstance().getAnimationInterval()); }
    bool isOpen() const { return open && open->getParent() == scene.get(); }

    testing_support::TempDir texts; // first on the search paths: a test's own text files
    RefPtr<Scene> scene;
    RefPtr<MessageDialog> open;
    std::vector<std::string> heard;
    ScriptRunner runner;
};

// Design points outside the box (in the dim band above it) and on its empty middle.
const char* const kTapOutside = "tap-at 540 1700";
const char* const kTapBox = "tap-at 300 1000";

using Factory = std::function<RefPtr<MessageDialog>()>;

RefPtr<MessageDialog> deletePreset() {
    auto d = DeletePresetDialog::create();
    if (d) d->setIndex("3f2b8c1e-9d4a-4c6b-8e2f-1a7d5c9b0e34");
    return d;
}

} // namespace

TEST_F(DialogsTest, EachWayOutOfEachDialog) {
    const std::string closed = std::string(events::kCloseDialogEvent) + "(isclosed) attached";
    struct Case {
        const char* dialog;
        Factory make;
        const char* action;               // a script line
        std::vector<std::string> heard;   // in order
        bool staysOpen;
    };
    const Factory imageDelete = [] { return ImageDeleteDialog::create(); };
    const Factory imageNotSaved = [] { return ImageNotSavedDialog::create(); };
    const Factory presetNotSaved = [] { return PresetNotSavedDialog::create(); };
    const Factory noName = [] { return PresetNoNameDialog::create(); };
    const Factory installed = [] { return InstallSuccessDialog::create(); };
    const Factory error = [] { return AlertDialogERROR::create(); };
    const Case cases[] = {
        {"ImageDeleteDialog", imageDelete, "tap text_ok", {"delete_dialog__event attached"}, false},
        {"ImageDeleteDialog", imageDelete, "tap text_cancel", {}, false},
        {"ImageDeleteDialog", imageDelete, kTapOutside, {}, false},
        {"ImageDeleteDialog", imageDelete, "back", {"scene: back"}, false},
        {"ImageDeleteDialog", imageDelete, kTapBox, {}, true},
        {"DeletePresetDialog", deletePreset, "tap text_ok",
         {"delete_dialog_ok_event(3f2b8c1e-9d4a-4c6b-8e2f-1a7d5c9b0e34) attached"}, false},
        {"DeletePresetDialog", deletePreset, "tap text_cancel", {}, false},
        {"DeletePresetDialog", deletePreset, kTapOutside, {}, false},
        {"DeletePresetDialog", deletePreset, "back", {"scene: back"}, true},
        // The "not saved" questions are gone before their listener hears the answer.
        {"ImageNotSavedDialog", imageNotSaved, "tap text_ok", {}, false},
        {"ImageNotSavedDialog", imageNotSaved, "tap text_cancel", {"image_dialog_dismiss_event removed"}, false},
        {"ImageNotSavedDialog", imageNotSaved, kTapOutside, {}, false},
        {"ImageNotSavedDialog", imageNotSaved, "back", {"scene: back"}, true},
        {"PresetNotSavedDialog", presetNotSaved, "tap text_ok", {}, false},
        {"PresetNotSavedDialog", presetNotSaved, "tap text_cancel", {"preset_dialog_dismiss_event removed"}, false},
        {"PresetNotSavedDialog", presetNotSaved, kTapOutside, {}, false},
        {"PresetNotSavedDialog", presetNotSaved, "back", {"scene: back"}, true},
        {"PresetNoNameDialog", noName, "tap text_ok", {}, false},
        {"PresetNoNameDialog", noName, kTapOutside, {}, false},
        {"PresetNoNameDialog", noName, "back", {"scene: back"}, true},
        {"InstallSuccessDialog", installed, "tap text_ok", {closed}, false},
        {"InstallSuccessDialog", installed, kTapOutside, {closed}, false},
        {"InstallSuccessDialog", installed, "back", {closed, "scene: back"}, false},
        {"InstallSuccessDialog", installed, kTapBox, {}, true},
        {"AlertDialogERROR", error, "tap text_ok", {closed}, false},
        {"AlertDialogERROR", error, kTapOutside, {}, true},
        {"AlertDialogERROR", error, "back", {closed, "scene: back"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + ": " + c.action);
        if (open) open->removeFromParent();
        heard.clear();
        show(c.make());
        run(c.action);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(isOpen(), c.staysOpen);
        // Whatever is left of a closed dialog hears nothing more.
        heard.clear();
        run("back");
        if (!c.staysOpen) {
            EXPECT_EQ(heard, std::vector<std::string>{"scene: back"});
        }
    }
}

TEST_F(DialogsTest, ButtonsVibrateOnTouchAndActOnlyOnAReleaseInside) {
    show(ImageDeleteDialog::create());
    int before = Device::getVibrationCount();
    // A touch that begins on the button and ends outside it vibrates once and does nothing.
    run("press text_ok");
    EXPECT_EQ(Device::getVibrationCount(), before + 1);
    EXPECT_FLOAT_EQ(Device::getLastVibrationSeconds(), 0.02f);
    run("release text_cancel");
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(isOpen());
    // The touch outside the box does not vibrate.
    run(kTapBox);
    EXPECT_EQ(Device::getVibrationCount(), before + 1);
    run("tap text_ok");
    EXPECT_EQ(Device::getVibrationCount(), before + 2);
    EXPECT_EQ(heard, std::vector<std::string>{"delete_dialog__event attached"});
    EXPECT_FALSE(isOpen());
}

TEST_F(DialogsTest, TextsInTheDevicesLanguageThenEnglishThenTheLayouts) {
    auto label = [this](const char* name) {
        return static_cast<ui::Text*>(ScriptRunner::findNode(name))->getString();
    };
    // The shipped texts: German for a German device, English for one whose language has none.
    setenv("LANG", "de_DE.UTF-8", 1);
    show(ImageDeleteDialog::create());
    EXPECT_EQ(label("text_title"), "Dieses Bild löschen?");
    EXPECT_EQ(label("text_ok"), "Löschen");
    open->removeFromParent();
    setenv("LANG", "nl_NL.UTF-8", 1);
    show(ImageDeleteDialog::create());
    EXPECT_EQ(label("text_title"), "Delete this picture?");
    EXPECT_EQ(label("text_cancel"), "Keep");
    open->removeFromParent();

    // A language without "cancel": that button keeps the layout's text.
    ASSERT_TRUE(FileUtils::getInstance().createDirectory(texts / "i18n"));
    ASSERT_TRUE(writeFileAtomically(texts / "i18n/PresetNotSavedDialog.json",
                                    R"({"nl": {"title": "Niet bewaard", "message": "Weg?", "ok": "Blijven"},
                                        "en": {"cancel": "Discard"}})"));
    show(PresetNotSavedDialog::create());
    EXPECT_EQ(label("text_title"), "Niet bewaard");
    EXPECT_EQ(label("text_message"), "Weg?");
    EXPECT_EQ(label("text_ok"), "Blijven");
    EXPECT_EQ(label("text_cancel"), "Cancel");
    open->removeFromParent();

    // A file whose top level is an array leaves every layout text.
    ASSERT_TRUE(writeFileAtomically(texts / "i18n/PresetNoNameDialog.json", R"([{"nl": {"title": "x"}}])"));
    show(PresetNoNameDialog::create());
    EXPECT_EQ(label("text_title"), "Notice");
    EXPECT_EQ(label("text_ok"), "OK");
    open->removeFromParent();

    // The error notice shows its layout's texts until the caller names its file; the bundle's
    // name replaces the success notice's title.
    setenv("LANG", "en_US.UTF-8", 1);
    auto error = AlertDialogERROR::create();
    show(error);
    EXPECT_EQ(label("text_title"), "Error");
    EXPECT_EQ(label("text_header"), "Something went wrong");
    error->loadText("ErrorInstallDialog.json");
    EXPECT_EQ(label("text_title"), "Installation failed");
    EXPECT_EQ(label("text_header"), "The bundle could not be installed");
    error->removeFromParent();
    auto installed = InstallSuccessDialog::create();
    show(installed);
    installed->SetTitle("Summer Light");
    EXPECT_EQ(label("text_title"), "Summer Light");
    EXPECT_EQ(label("text_message"), "Its films, FX and borders are ready in the edit panel.");
}

// Each dialog in the default window over a light screen, written to <build>/tests/dialog_*.png
// to be looked at: the screen below dimmed, the dark box centred across the width and height.
TEST_F(DialogsTest, DarkBoxCentredOverADimmedScreen) {
    auto backdrop = LayerColor::create({200, 200, 200, 255}, 1080, 1920);
    scene->addChild(backdrop, 0);
    struct Case {
        const char* name;
        Factory make;
        int boxHeight; // design points, as in its layout
    };
    const Case cases[] = {
        {"ImageDeleteDialog", [] { return ImageDeleteDialog::create(); }, 520},
        {"DeletePresetDialog", [] { return DeletePresetDialog::create(); }, 520},
        {"ImageNotSavedDialog", [] { return ImageNotSavedDialog::create(); }, 520},
        {"PresetNotSavedDialog", [] { return PresetNotSavedDialog::create(); }, 520},
        {"PresetNoNameDialog", [] { return PresetNoNameDialog::create(); }, 520},
        {"InstallSuccessDialog", [] { return InstallSuccessDialog::create(); }, 520},
        {"AlertDialogERROR", [] {
             auto d = AlertDialogERROR::create();
             if (d) d->loadText("ErrorInstallDialog");
             return RefPtr<MessageDialog>(d);
         }, 620},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (open) open->removeFromParent();
        show(c.make());
        Image shot = Director::getInstance().captureScreen();
        ASSERT_EQ(shot.width, kFrameWidth);
        writeFileAtomically(testing_support::buildDir() + "tests/dialog_" + c.name + ".png", encodePNG(shot));
        // The box is 936 of 1080 points wide (pixels 36 to 504) and centred vertically.
        const int halfHeight = c.boxHeight / 4; // half the box, in pixels of the half-size window
        const int top = kFrameHeight / 2 - halfHeight, bottom = kFrameHeight / 2 + halfHeight;
        auto isBox = [](testing_support::Px p) {
            return std::abs(p.r - 0x2E) <= 6 && std::abs(p.g - 0x2E) <= 6 && std::abs(p.b - 0x2E) <= 6;
        };
        auto isDimmed = [](testing_support::Px p) { return std::abs(p.r - 80) <= 6 && p.r == p.b; };
        EXPECT_TRUE(isDimmed(testing_support::pixelAt(shot, 20, kFrameHeight / 2)));
        EXPECT_TRUE(isDimmed(testing_support::pixelAt(shot, 520, kFrameHeight / 2)));
        EXPECT_TRUE(isDimmed(testing_support::pixelAt(shot, kFrameWidth / 2, top - 12)));
        EXPECT_TRUE(isDimmed(testing_support::pixelAt(shot, kFrameWidth / 2, bottom + 12)));
        EXPECT_TRUE(isBox(testing_support::pixelAt(shot, 44, kFrameHeight / 2)));
        EXPECT_TRUE(isBox(testing_support::pixelAt(shot, 496, kFrameHeight / 2)));
        EXPECT_TRUE(isBox(testing_support::pixelAt(shot, 60, top + 12)));
        EXPECT_TRUE(isBox(testing_support::pixelAt(shot, 60, bottom - 12)));
    }
}

// The picture viewer against a loopback server: a picture answered with 200 is stretched over
// "panel_image"; a 404, data that is no picture, or an answer after the viewer closed shows
// nothing; every way out sends the close event once.
TEST_F(DialogsTest, PictureViewerShowsTheDownloadedPictureOrNothing) {
    const Bytes png = encodePNG(testing_support::solidPicture(96, 72, {230, 40, 40, 255}));
    // "/late.png" is held until the test lets it go, so that it surely answers after a close.
    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    httpd::Server server([&](const httpd::Request& request) {
        if (request.path == "/late.png") {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return letGo; });
        }
        if (request.path == "/banner.png" || request.path == "/late.png") {
            httpd::Response r;
            r.headers = {{"Content-Type", "image/png"}};
            r.body.assign(png.begin(), png.end());
            return r;
        }
        if (request.path == "/junk.webp") return httpd::Response::text(200, "not a picture");
        return httpd::Response::text(404, "no such banner");
    });
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    auto viewer = showViewer();
    viewer->loadImage(server.baseUrl() + "/banner.png");
    settle();
    ASSERT_NE(viewer->getImage(), nullptr);
    Node* frameNode = ScriptRunner::findNode("panel_image");
    EXPECT_EQ(viewer->getImage()->getContentSize().width, frameNode->getContentSize().width);
    EXPECT_EQ(viewer->getImage()->getContentSize().height, frameNode->getContentSize().height);
    Image shot = Director::getInstance().captureScreen();
    writeFileAtomically(testing_support::buildDir() + "tests/dialog_DetailImageDialog.png", encodePNG(shot));
    // The picture fills the frame (1080 x 810 points: the whole width, 405 pixels high).
    for (auto [x, y] : {std::pair{4, 480}, std::pair{536, 480}, std::pair{270, 280}, std::pair{270, 680}}) {
        testing_support::Px p = testing_support::pixelAt(shot, x, y);
        EXPECT_TRUE(p.r > 200 && p.g < 70) << x << "," << y;
    }
    EXPECT_LT(testing_support::pixelAt(shot, 270, 260).r, 60); // dim panel above the frame
    run("tap panel_image");
    EXPECT_EQ(heard, std::vector<std::string>{std::string(events::kCloseDialogEvent) + "(isclosed) removed"});
    EXPECT_EQ(viewer->getParent(), nullptr);

    // Nothing to show: the empty viewer still closes, by a touch or by the back key.
    for (const char* path : {"/missing.png", "/junk.webp"}) {
        SCOPED_TRACE(path);
        heard.clear();
        viewer = showViewer();
        viewer->loadImage(server.baseUrl() + path);
        settle();
        EXPECT_EQ(viewer->getImage(), nullptr);
        run("back");
        EXPECT_EQ(heard.size(), 2u);
        EXPECT_EQ(viewer->getParent(), nullptr);
    }

    // An answer that comes after the viewer closed is dropped.
    heard.clear();
    viewer = showViewer();
    viewer->loadImage(server.baseUrl() + "/late.png");
    run(kTapOutside);
    {
        std::lock_guard<std::mutex> lock(mutex);
        letGo = true;
    }
    released.notify_all();
    settle();
    EXPECT_EQ(viewer->getImage(), nullptr);
    EXPECT_EQ(heard.size(), 1u);
    server.stop();
}
