// The camera screen in the application's default window, on the shipped catalogue and effects,
// driven through the real input path (taps by widget name and design point, the back key) on
// the stepped clock. The Java camera is a fake registered in the registry: it records what
// the screen told it and answers flash and facing as a camera would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "ShippedScreen.h"
#include "TempDir.h"
#include "app/events/Events.h"
#include "app/screens/Screens.h"
#include "camera/bridge/CameraNatives.h"
#include "camera/bridge/CameraWorkers.h"
#include "camera/screen/CameraScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/image/Image.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Slider.h"
#include "fx/host/FXManager.h"
#include "host/JavaRegistry.h"
#include "presets/browser/PresetLayer.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"

using namespace eng;

namespace {

// What the camera was told, one text per command ("setCameraZoom(0.1996)"), and the state a
// camera reports back.
struct FakeCamera {
    // Filled in the order the lambdas below run. The two getters answer without adding an entry,
    // so the expected lists in the tests hold commands and no queries.
    std::vector<std::string> calls;
    // Written by setCameraFlash and read back by getCameraFlash. A test may also write it
    // directly, between a tap and the report, to play a camera that did not keep what it was told.
    bool flash = false;
    bool front = false;

    // The registered lambdas capture this, so the fake must stay at one address for as long as the
    // screen can call the camera. Being a fixture member gives it that lifetime.
    void install() {
        JavaRegistry& r = JavaRegistry::getInstance();
        // Registers a command without arguments, which logs its bare name. The lambda keeps the
        // pointer and not a copy of the text, so name must be a string literal.
        const auto command = [this, &r](const char* name) {
            r.registerMethod<void()>(java::kCameraControl, name, "()V", [this, name] { calls.push_back(name); });
        };
        command("startCamera");
        command("stopCamera");
        command("capturePicture");
        // The state changes along with the log entry, so a later getCameraFlash answers with what
        // was last asked for, unless a test has altered it.
        r.registerMethod<void(bool)>(java::kCameraControl, "setCameraFlash", "(Z)V", [this](bool on) {
            flash = on;
            calls.push_back(std::string("setCameraFlash(") + (on ? "true" : "false") + ")");
        });
        r.registerMethod<bool()>(java::kCameraControl, "getCameraFlash", "()Z", [this] { return flash; });
        r.registerMethod<void(bool)>(java::kCameraControl, "setCameraFacing", "(Z)V", [this](bool on) {
            front = on;
            calls.push_back(std::string("setCameraFacing(") + (on ? "true" : "false") + ")");
        });
        r.registerMethod<bool()>(java::kCameraControl, "getCameraFacing", "()Z", [this] { return front; });
        r.registerMethod<void(bool)>(java::kCameraControl, "setCameraDialog", "(Z)V", [this](bool on) {
            calls.push_back(std::string("setCameraDialog(") + (on ? "true" : "false") + ")");
        });
        r.registerMethod<void(float)>(java::kCameraControl, "setCameraZoom", "(F)V",
                                      [this](float z) { calls.push_back("setCameraZoom(" + number(z) + ")"); });
        r.registerMethod<void(float, float)>(java::kCameraControl, "setCameraFocus", "(FF)V", [this](float x, float y) {
            calls.push_back("setCameraFocus(" + number(x) + ", " + number(y) + ")");
        });
    }
    // Four fixed decimals let float arguments be compared as text without a tolerance: 0.5 to the
    // power 2.325 is about 0.19958 and becomes "0.1996".
    static std::string number(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", double(v));
        return text;
    }
    // Hands over the log and leaves it empty, so an expectation covers just the commands since the
    // previous take(). Tests also call it and drop the result, to forget what showing the screen
    // sent.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

// Gives each test its own data directory, fake camera and script runner. The tests act through
// run() or the bridge's native functions, step the clock with frame() or wait(), then read the
// results from take(), played() and the nodes.
class CameraSceneTest : public testing_support::DefaultWindowTest {
protected:
    void SetUp() override {
        DefaultWindowTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked here before the rest relies on a working window.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(testing_support::installBuiltAssets(data.path()));
        // A fixed seed makes whatever the effects draw at random the same on each run.
        FXManager::getInstance().seedRandom(7);
        // Calls to the engine are still recorded with this backend, and those records are what
        // played() reads.
        AudioEngine::getInstance().selectBackend("silent");
        // The camera methods and the natives are registered before a scene exists, because showing
        // the screen already sends commands to the camera.
        camera.install();
        registerCameraNatives();
    }
    void TearDown() override {
        // Gives up the fixture's reference first, so that it does not keep the scene alive past
        // the base class's teardown.
        scene.reset();
        DefaultWindowTest::TearDown();
    }
    // The screen, made and shown as start-up shows it; `beforeShown` may change it first.
    void show(const std::function<void(CameraScene&)>& beforeShown = {}) {
        // A further call in the same test replaces the scene, which the looping tests use to start
        // each case on a new screen. Node pointers taken from the earlier scene must not be used
        // after that.
        scene = CameraScene::createScene();
        ASSERT_TRUE(scene);
        // Runs between creation and showing, so a changed widget size is in place when the screen
        // first appears.
        if (beforeShown) beforeShown(*scene);
        Director::getInstance().runWithScene(scene);
        frame();
    }
    // runLine gives an empty text on success, and anything else fails the test with the script
    // line as its message. The assertion returns from this helper alone, so the calling test goes
    // on.
    void run(const std::string& line) { ASSERT_EQ(runner.runLine(line), "") << line; }
    static void frame() { Director::getInstance().advance(Director::getInstance().getAnimationInterval()); }
    // Advances by the whole span in a single call, where frame() advances by one animation
    // interval.
    static void wait(double seconds) { Director::getInstance().advance(seconds); }
    // Searches from the current scene's root and gives null when no node has the name, which the
    // tests use to show that the preset browser has gone.
    template <class T = Node> T* find(const char* name) const { return findNodeByName<T>(scene.get(), name); }

    // Whether the button shows the sheet's frame in all three looks.
    bool shows(const char* button, const char* frameName) const {
        const SpriteFrame* expected = SpriteFrameCache::getInstance().getSpriteFrame(frameName);
        auto* b = find<ui::Button>(button);
        // A missing frame or button counts as not showing, so a misspelt name fails an EXPECT_TRUE
        // instead of dereferencing null.
        if (!expected || !b) return false;
        const SpriteFrame& got = b->getNormalPicture().getFrame();
        // The rectangle is compared as well as the texture, because frames cut from one sheet
        // share its texture and differ in where they lie on it.
        return got.texture == expected->texture && got.rect == expected->rect;
    }
    bool focusShows(const char* frameName) const {
        const SpriteFrame* expected = SpriteFrameCache::getInstance().getSpriteFrame(frameName);
        auto* f = find<ui::ImageView>("image_focus");
        if (!expected || !f) return false;
        const SpriteFrame& got = f->getPicture().getFrame();
        return got.texture == expected->texture && got.rect == expected->rect;
    }
    // The sounds played since the last call, as "name@volume".
    static std::vector<std::string> played() {
        // Four decimals are cut to the first four characters, so 0.45, which a float holds as
        // slightly less, is first rounded to "0.4500" and then becomes "0.45". This suits volumes
        // below 10.
        std::vector<std::string> names;
        for (const AudioRecord& r : AudioEngine::getInstance().records())
            if (r.call == AudioCall::Play) names.push_back(r.name + "@" + FakeCamera::number(r.volume).substr(0, 4));
        // Clears the other kinds of record too, so a test looking for something other than Play
        // must read records() before calling this.
        AudioEngine::getInstance().clearRecords();
        return names;
    }

    // Members are destroyed in reverse order, so the directory outlives everything declared after
    // it, and the fake camera outlives the scene that calls it.
    testing_support::TempDir data;
    FakeCamera camera;
    RefPtr<CameraScene> scene;
    ScriptRunner runner;
};

using Calls = std::vector<std::string>;

// Design points of the layout (1080 x 1920, origin bottom left): the zoom slider runs from
// x 270 to 810 at y 384; the preview covers y 280 to 1720.
constexpr float kSliderLeft = 270, kSliderWidth = 540, kSliderY = 384;

TEST_F(CameraSceneTest, ShownItStartsTheBackCameraThroughTheCurrentPresetsPreview) {
    show();
    // The order matters as well as the content. The zoom is sent even though it is 0, so the
    // camera starts from the value the slider shows.
    EXPECT_EQ(camera.take(), (Calls{"setCameraDialog(true)", "startCamera", "setCameraFacing(false)", "setCameraZoom(0.0000)"}));
    // A first run starts on the catalogue's starting preset, Golden Classic, whose FX is 20004.
    EXPECT_EQ(FXManager::getInstance().getFX().id, 20004) << "the shipped starting preset's FX";
    RenderFX* preview = scene->getPreviewSprite();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->getName(), "renderfx");
    EXPECT_EQ(preview->getParent(), scene->getPreviewFrame());
    EXPECT_TRUE(scene->getPreviewFrame()->isVisibleInTree());
    // The bridge must hold the very effect this sprite draws with. Otherwise frames passed to
    // sendPreview below would not show up on the screen.
    EXPECT_EQ(CameraWorkers::registeredPipe(), preview->getEffect()) << "frames reach the sprite's pipe";
    EXPECT_FALSE(preview->getEffect()->getFragmentSource().empty()) << "the FX's preview shader";

    // Before the first frame the preview is black, whatever the shader makes of no texture.
    const Image shot = Director::getInstance().captureScreen();
    // Two points well apart, so one dark spot in the effect cannot pass for a black preview. The
    // bound of 24 leaves room for a slight tint.
    for (auto [x, y] : {std::pair{60, 160}, std::pair{480, 640}}) {
        const testing_support::Px px = testing_support::pixelAt(shot, x, y);
        EXPECT_LT(std::max({px.r, px.g, px.b}), 24) << "at " << x << "," << y << ": " << px.r << " " << px.g << " " << px.b;
    }
    // The camera's frames reach the preview: a light grey one of the frame's size.
    std::vector<uint8_t> nv21(1280 * 960 * 3 / 2, 128);
    std::fill(nv21.begin(), nv21.begin() + 1280 * 960, 200);
    Java_com_zephra_orvelline_CameraControl_sendPreview(nullptr, nullptr, nv21, 1280, 960);
    // The new frame is looked for after a step of the clock, which gives the screen a chance to
    // draw it.
    frame();
    const testing_support::Px lit = testing_support::pixelAt(Director::getInstance().captureScreen(), 60, 160);
    // The bound lies well below the 200 sent, since the preset's effect may change the brightness
    // and tint on the way.
    EXPECT_GT(std::min({lit.r, lit.g, lit.b}), 120) << lit.r << " " << lit.g << " " << lit.b;
}

TEST_F(CameraSceneTest, ThePreviewIsTheFrameShapeAsHighAsItsWidgetAndTurnedAQuarter) {
    struct Case {
        float pictureHeight;
        Size own;      // the sprite's own size
        Size onScreen; // what it covers in the widget, turned
    };
    // The sprite is as high as the widget and 4/3 as wide: 1080 gives 1440 x 1080, and 900 gives
    // 1200 x 900. The quarter turn then swaps the two sides on the screen.
    for (const Case c : {Case{1080, {1440, 1080}, {1080, 1440}}, Case{900, {1200, 900}, {900, 1200}}}) {
        SCOPED_TRACE(c.pictureHeight);
        show([&](CameraScene& s) { s.getPreviewFrame()->setContentSize({1080, c.pictureHeight}); });
        RenderFX* preview = scene->getPreviewSprite();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->getContentSize(), c.own);
        EXPECT_EQ(preview->getRotation(), 90);
        EXPECT_FALSE(preview->isFlippedY());
        // The box is measured after rotation, in the parent's coordinates, so its centre should be
        // the middle of the 1080 wide widget, at 540 and half the picture height.
        const Rect box = preview->getBoundingBox();
        EXPECT_NEAR(box.size.width, c.onScreen.width, 0.01);
        EXPECT_NEAR(box.size.height, c.onScreen.height, 0.01);
        EXPECT_NEAR(box.minX() + box.size.width / 2, 540, 0.01);
        EXPECT_NEAR(box.minY() + box.size.height / 2, c.pictureHeight / 2, 0.01);
    }
}

TEST_F(CameraSceneTest, TheZoomGrowsAsThePercentToThePower2point325AndTheIndicatorFollowsTheBall) {
    show();
    camera.take();
    struct Case {
        float fraction; // along the slider
        const char* zoom;
        // Counted in slider widths as 0.5 plus the fraction, so the indicator stands at 270, 540
        // or 810 for a fraction of 0, 0.5 or 1.
        float indicatorX;
    };
    // 0 % last: a tap on the percent the slider already shows reports nothing.
    for (const Case c : {Case{0.5f, "0.1996", 1.0f}, Case{1, "1.0000", 1.5f}, Case{0, "0.0000", 0.5f}}) {
        // For the fraction 0.5 this taps at 270 + 0.5 * 540 = 540, the middle of the slider.
        run("tap-at " + std::to_string(kSliderLeft + c.fraction * kSliderWidth) + " " + std::to_string(kSliderY));
        EXPECT_EQ(camera.take(), Calls{std::string("setCameraZoom(") + c.zoom + ")"}) << c.fraction;
        EXPECT_NEAR(find("image_zoom")->getPosition().x, c.indicatorX * kSliderWidth, 0.01) << c.fraction;
    }
}

TEST_F(CameraSceneTest, TheFlashButtonShowsWhatTheCameraReportsATenthOfASecondAfterEachTap) {
    show();
    camera.take();
    played();
    // The count runs on across tests in one process, so it is compared with its value before the
    // tap and not with a fixed number.
    const int vibrations = Device::getVibrationCount();
    run("tap button_flash");
    EXPECT_EQ(camera.take(), Calls{"setCameraFlash(true)"});
    EXPECT_TRUE(shows("button_flash", "button_flash_up.png")) << "not before the camera reports";
    wait(0.1);
    EXPECT_TRUE(shows("button_flash", "button_flash_down.png"));
    // The charging sound comes with a report that the flash is on. The two taps further down end
    // in a report of off and give a click alone.
    EXPECT_EQ(played(), (std::vector<std::string>{"click.wav@1.00", "flash_charge.wav@0.20"}));
    EXPECT_EQ(Device::getVibrationCount(), vibrations + 1);

    // A camera that turns the flash off again on its own (it has none): the report shows off.
    run("tap button_flash");
    EXPECT_EQ(camera.take(), Calls{"setCameraFlash(false)"});
    wait(0.2);
    EXPECT_TRUE(shows("button_flash", "button_flash_up.png"));
    run("tap button_flash");
    EXPECT_EQ(camera.take(), Calls{"setCameraFlash(true)"});
    // Changed after the tap's command and before its report, so the button can match only if the
    // screen asks the camera again instead of trusting what it requested.
    camera.flash = false;
    wait(0.1);
    EXPECT_TRUE(shows("button_flash", "button_flash_up.png"));
    EXPECT_EQ(played(), (std::vector<std::string>{"click.wav@1.00", "click.wav@1.00"}));

    // Two quick taps: each toggles the camera's flash, and each report shows the state then.
    run("tap button_flash");
    run("tap button_flash");
    EXPECT_EQ(camera.take(), (Calls{"setCameraFlash(true)", "setCameraFlash(false)"}));
    // Long enough for the reports of both taps. The flash is off by the time they arrive, so
    // neither may leave the button showing on.
    wait(0.2);
    EXPECT_TRUE(shows("button_flash", "button_flash_up.png"));
}

TEST_F(CameraSceneTest, TheFrontCameraResetsTheZoomAndMirrorsThePreviewAtThreeQuarters) {
    show();
    // Moves the zoom to full first. At the starting value of 0, the reset checked below would not
    // be visible.
    run("tap-at " + std::to_string(kSliderLeft + kSliderWidth) + " " + std::to_string(kSliderY));
    camera.take();
    run("tap button_view");
    EXPECT_EQ(camera.take(), Calls{"setCameraFacing(true)"});
    // Together with the wait after it, this brackets the report: 0.4 s is just before it and 0.5 s
    // just after.
    wait(0.4);
    EXPECT_TRUE(shows("button_view", "button_selfie_up.png")) << "the camera reports after 0.45 s";
    wait(0.1);
    EXPECT_TRUE(shows("button_view", "button_selfie_down.png"));
    // The tap itself sent the facing alone. The zoom command arrives with the report, together
    // with the new button look and the turned preview.
    EXPECT_EQ(camera.take(), Calls{"setCameraZoom(0.0000)"});
    EXPECT_EQ(find<ui::Slider>("slider_zoom")->getPercent(), 0);
    EXPECT_NEAR(find("image_zoom")->getPosition().x, 0.5f * kSliderWidth, 0.01);
    // The back camera uses 90 degrees without a flip. The front one needs both the other quarter
    // turn and the flip, so the two are checked together.
    EXPECT_EQ(scene->getPreviewSprite()->getRotation(), 270);
    EXPECT_TRUE(scene->getPreviewSprite()->isFlippedY());

    run("tap button_view");
    wait(0.5);
    EXPECT_TRUE(shows("button_view", "button_selfie_up.png"));
    EXPECT_EQ(scene->getPreviewSprite()->getRotation(), 90);
    EXPECT_FALSE(scene->getPreviewSprite()->isFlippedY());
}

TEST_F(CameraSceneTest, FocusTurnsTheFrameGreenForThreeSecondsWhenItSucceeds) {
    show();
    camera.take();
    played();
    // A quarter across the preview from its left, a quarter down from its top: turned, the
    // frame's own x runs down the screen and its y from left to right.
    run("tap-at 270 1360");
    Node* focus = find("image_focus");
    EXPECT_NEAR(focus->getPosition().x, 270, 0.5);
    // The marker's position counts from the preview's lower edge, which lies at 280 in design
    // points, so the tap at 1360 puts it at 1080.
    EXPECT_NEAR(focus->getPosition().y, 1360 - 280, 0.5);
    EXPECT_EQ(camera.take(), Calls{"setCameraFocus(0.2500, 0.2500)"});

    // The Java camera reports its focusing through the bridge.
    Java_com_zephra_orvelline_CameraControl_onFocusStart(nullptr, nullptr);
    Java_com_zephra_orvelline_CameraControl_onFocusChanged(nullptr, nullptr, true);
    EXPECT_TRUE(focusShows("focus_green.png"));
    const std::vector<std::string> sounds = played();
    // Fatal, because the next lines index both entries. The first may be either of two starting
    // sounds, so the test does not depend on which one is drawn.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(sounds[0] == "focus_000.ogg@0.45" || sounds[0] == "focus_001.ogg@0.45") << sounds[0];
    EXPECT_EQ(sounds[1], "focus_ok.wav@0.40");
    // Stops at 2.9 s and then at 3.1 s, on either side of the three seconds.
    wait(2.9);
    EXPECT_TRUE(focusShows("focus_green.png"));
    wait(0.2);
    EXPECT_TRUE(focusShows("focus_white.png"));

    // A failed focus leaves the marker white and is told apart by its sound alone.
    Java_com_zephra_orvelline_CameraControl_onFocusChanged(nullptr, nullptr, false);
    EXPECT_TRUE(focusShows("focus_white.png"));
    EXPECT_EQ(played(), std::vector<std::string>{"focus_bad.wav@0.40"});
}

TEST_F(CameraSceneTest, TheShutterTakesOnePictureAndThePictureLeadsToTheDevelopmentScreen) {
    show();
    camera.take();
    played();
    // Press and release are sent separately because each has its own sound. A tap would run them
    // together.
    run("press button_shoot");
    EXPECT_EQ(played(), std::vector<std::string>{"shutter_down.wav@1.00"});
    run("release button_shoot");
    EXPECT_EQ(played(), std::vector<std::string>{"shutter_up.wav@1.00"});
    EXPECT_EQ(camera.take(), Calls{"capturePicture"});
    EXPECT_FALSE(find<ui::Button>("button_shoot")->isEnabled());
    // The button is disabled until the picture arrives, so the tap runs through the script but
    // must not reach the camera.
    run("tap button_shoot");
    EXPECT_EQ(camera.take(), Calls{}) << "one picture at a time";

    auto development = Scene::create();
    development->setName("RenderScene");
    // The factory holds a reference to the local scene, so the scene has to exist whenever the
    // screen asks for it. A scene with a known name stands in for the real one, as the test is
    // about the switch and not about development.
    screens::setFactory(screens::Screen::Development, [&] { return development; });
    // The Java camera delivers the picture taken.
    std::vector<uint8_t> pixels(64 * 48 * 4, 180);
    Java_com_zephra_orvelline_CameraControl_storePicture(nullptr, nullptr, java::Bitmap{64, 48, 64 * 4, pixels}, 64, 48);
    // Leaving the screen sends these three in this order, whether for a picture, another screen or
    // a panel. The flash goes off while the camera is still running.
    EXPECT_EQ(camera.take(), (Calls{"setCameraFlash(false)", "setCameraDialog(false)", "stopCamera"}));
    frame();
    run("expect-scene RenderScene");
    // Reads the records directly, since played() keeps the Play calls and would discard the End
    // call looked for here.
    EXPECT_TRUE(std::find_if(AudioEngine::getInstance().records().begin(), AudioEngine::getInstance().records().end(),
                             [](const AudioRecord& r) { return r.call == AudioCall::End; }) !=
                AudioEngine::getInstance().records().end())
        << "the screen that left shut the sounds down";
}

TEST_F(CameraSceneTest, GalleryAndShopLeadOnlyToScreensThatExist) {
    for (const char* button : {"button_gallery", "button_shop"}) {
        SCOPED_TRACE(button);
        show();
        camera.take();
        run(std::string("tap ") + button);
        // Without a factory for the target the screen must stay and not shut the camera down, or
        // the user would be left with a dead preview.
        EXPECT_EQ(camera.take(), Calls{}) << "not registered yet: the camera keeps running";
        run("expect-scene CameraScene");

        auto next = Scene::create();
        next->setName("Next");
        const auto screen = std::string(button) == "button_gallery" ? screens::Screen::Gallery : screens::Screen::Shop;
        screens::setFactory(screen, [&] { return next; });
        run(std::string("tap ") + button);
        EXPECT_EQ(camera.take(), (Calls{"setCameraFlash(false)", "setCameraDialog(false)", "stopCamera"}));
        frame();
        run("expect-scene Next");
        // Clears the factory before the local scene it refers to goes out of scope, and leaves the
        // target unregistered again.
        screens::setFactory(screen, {});
    }
}

TEST_F(CameraSceneTest, TheBackKeyEndsTheApplicationUnlessAPanelCoversTheScreen) {
    show();
    camera.take();
    // A plain layer is enough to cover the screen. It does not announce its own closing, so the
    // test dispatches the closing event itself.
    scene->coverWithPanel(Layer::create());
    EXPECT_EQ(camera.take(), (Calls{"setCameraFlash(false)", "setCameraDialog(false)", "stopCamera"}));
    run("back");
    EXPECT_FALSE(Director::getInstance().hasEnded());

    // The panel says it has closed.
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kSelectLayerCloseEvent);
    // Coming back starts the camera without sending the facing or the zoom again, unlike the first
    // showing.
    EXPECT_EQ(camera.take(), (Calls{"setCameraDialog(true)", "startCamera"}));
    wait(0.4);
    run("back");
    EXPECT_FALSE(Director::getInstance().hasEnded()) << "still within half a second";
    // Covered again within the half second: the first closing's delay leaves it covered.
    scene->coverWithPanel(Layer::create());
    // Makes 0.6 s since the first closing, so its half-second delay has run out while the second
    // panel is open. That must not give the back key to the screen.
    wait(0.2);
    run("back");
    EXPECT_FALSE(Director::getInstance().hasEnded()) << "a panel covers the screen again";
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kSelectLayerCloseEvent);
    wait(0.5);
    run("back");
    EXPECT_TRUE(Director::getInstance().hasEnded());
}

TEST_F(CameraSceneTest, ThePresetButtonOpensTheBrowserOverTheStoppedCameraAndAPickReachesThePreview) {
    show();
    RenderFX* preview = scene->getPreviewSprite();
    ASSERT_TRUE(preview);
    // Kept to compare with the source after the pick, because the sprite and its effect stay the
    // same objects.
    const std::string shipped = preview->getEffect()->getFragmentSource();
    camera.take();
    played();
    run("tap button_select");
    EXPECT_EQ(played(), (std::vector<std::string>{"click.wav@1.00"}));
    ASSERT_TRUE(find<PresetLayer>("PresetLayer"));
    // Drawn above the screen's own widgets, which by default lie at 0.
    EXPECT_EQ(find<PresetLayer>("PresetLayer")->getLocalZOrder(), 1);
    EXPECT_EQ(camera.take(), (Calls{"setCameraFlash(false)", "setCameraDialog(false)", "stopCamera"}));
    EXPECT_TRUE(scene->isBusy());

    // Garden Party: Full Bloom, Clean and Classic, where the screen started on Golden Classic
    // (Golden Hour, Old Lens).
    run("tap preset_garden_party/panel_click");
    EXPECT_EQ(find("PresetLayer"), nullptr);
    EXPECT_EQ(camera.take(), (Calls{"setCameraDialog(true)", "startCamera"}));
    Film film;
    ASSERT_TRUE(SqLiteManager::getInstance().getFilmByID(film, 10009));
    // The film picked is compared with the row read from the database by its number, so the test
    // does not repeat the key's text.
    EXPECT_EQ(FXManager::getInstance().getFilm().key, film.key);
    EXPECT_EQ(FXManager::getInstance().getFX().id, 20001);
    // The bridge keeps a registered effect, so replacing the sprite here would also mean
    // registering a new one. Changing the program in place keeps the connection.
    EXPECT_EQ(scene->getPreviewSprite(), preview) << "the same sprite and pipe, with the new FX's program";
    EXPECT_NE(preview->getEffect()->getFragmentSource(), shipped);

    // The back key closes an open browser and leaves the screen to itself half a second later.
    run("tap button_select");
    ASSERT_TRUE(find("PresetLayer"));
    // The first back key is used up by closing the browser. Ending the application takes another
    // one, after the delay.
    run("back");
    EXPECT_EQ(find("PresetLayer"), nullptr);
    EXPECT_FALSE(Director::getInstance().hasEnded());
    wait(0.5);
    run("back");
    EXPECT_TRUE(Director::getInstance().hasEnded());
}

TEST_F(CameraSceneTest, SwitchedOffSoundsStaySilent) {
    // Both switches are set before the screen is made, so it starts with effects and clicks off.
    SettingsManager::getInstance().setAudioFX(false);
    SettingsManager::getInstance().setAudioClicks(false);
    show();
    played();
    run("tap button_flash");
    run("tap button_shoot");
    // Past the tenth of a second after which the flash report would play the charging sound, so
    // that sound is covered too.
    wait(0.2);
    Java_com_zephra_orvelline_CameraControl_onFocusStart(nullptr, nullptr);
    EXPECT_EQ(played(), std::vector<std::string>{});
    // The flash still works with the sounds off, which shows that the silence does not come from
    // taps that were ignored.
    EXPECT_TRUE(shows("button_flash", "button_flash_down.png"));
}

} // namespace
