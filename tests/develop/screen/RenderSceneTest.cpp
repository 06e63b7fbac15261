// The development screen: the working preset, the development animation, where border and
// picture go, the effect changes and the saved flag, and leaving with or without asking.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenFixture.h"
#include "app/events/Events.h"
#include "app/screens/Screens.h"
#include "develop/edit/EditLayer.h"
#include "develop/compose/Placement.h"
#include "engine/layout/NodeLookup.h"
#include "engine/ui/Slider.h"
#include "engine/gl/Caches.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"
#include "storage/db/SqLiteManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;
using screentest::RenderSceneTest;

namespace {

// The tests read the screen's state straight after this returns, without running a frame, so they
// rely on the listeners having acted by then.
void send(const char* event, void* payload) {
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(event, payload);
}

void sendText(const char* event, const std::string& text) { send(event, events::textPayload(text)); }

// Looks the uniform up afresh on each call, so it also holds after an effect change. A missing
// uniform gives NAN, which equals nothing, so the comparison fails instead of a null pointer being
// read.
float uniform(RenderScene& s, const char* name) {
    const ProgramState::Uniform* u = s.getRenderPipe().getProgramState()->findUniform(name);
    return u ? u->f[0] : NAN;
}

} // namespace

// Checks the placement arithmetic alone, with no screen open: first the border within the panel,
// then the picture within the border.
TEST(Placement, BordersAndPicturesFollowThePanelAndTheWindow) {
    struct Case {
        const char* what;
        Size panel, border;
        Size shown;
    };
    // The border is scaled until it meets the panel's width, or its height if the width would make
    // it too tall. A 1000 x 1500 border in an 800 x 1000 panel would be 1200 high at full width,
    // so the height decides and it becomes about 667 x 1000. Small borders are enlarged too: 500 x
    // 500 becomes 800 x 800.
    const Case borders[] = {
        {"portrait: as wide as the panel", {800, 1400}, {1000, 1500}, {800, 1200}},
        {"portrait taller than the panel: by its height, whole", {800, 1000}, {1000, 1500}, {1000 * 1000.f / 1500, 1000}},
        {"square counts as portrait", {800, 1400}, {500, 500}, {800, 800}},
        {"landscape in a tall panel: by its width", {800, 1400}, {1500, 1000}, {800, 1000 * 800.f / 1500}},
        {"landscape in a short panel: by its height, whole", {800, 200}, {1500, 1000}, {300, 200}},
    };
    for (const Case& c : borders) {
        const BorderPlacement placed = placeBorder(c.panel, c.border);
        EXPECT_NEAR(placed.size.width, c.shown.width, 1e-3) << c.what;
        EXPECT_NEAR(placed.size.height, c.shown.height, 1e-3) << c.what;
        EXPECT_EQ(placed.position, Vec2(c.panel.width / 2, c.panel.height / 2)) << c.what;
    }
    // The window is given in fractions of the border. Its size is 0.8 * 800 = 640 by 0.6 * 1200 =
    // 720. The origin adds the border's own margin in the panel: 0 + 0.1 * 800 = 80 across, and
    // (1400 - 1200) / 2 + 0.2 * 1200 = 340 up the other axis.
    const Rect picture = placePicture({800, 1400}, {800, 1200}, {0.5f, 0.5f}, {0.1f, 0.2f, 0.8f, 0.6f});
    EXPECT_NEAR(picture.size.width, 640, 1e-3);
    EXPECT_NEAR(picture.size.height, 720, 1e-3);
    EXPECT_NEAR(picture.origin.x, 80, 1e-3);
    EXPECT_NEAR(picture.origin.y, 340, 1e-3);
}

TEST_F(RenderSceneTest, TheWorkingPresetLivesAsLongAsTheScreen) {
    SqLiteManager& db = SqLiteManager::getInstance();
    Favorite preset, working;
    ASSERT_TRUE(db.getFavoriteByID(preset, screentest::kPreset));
    open();
    ASSERT_TRUE(db.getFavoriteByID(working, "tmp"));
    EXPECT_EQ(working.id, "tmp");
    // The identifiers differ by design, so they are made equal before the whole records are
    // compared.
    working.id = preset.id;
    EXPECT_EQ(working, preset) << "a copy of the current preset but for the identifier";

    run("tap button_camera");
    run("tap text_cancel"); // leave without saving
    EXPECT_EQ(running(), "CameraStandIn");
    Favorite gone;
    // Passes if the lookup fails or fills in some other record; only a record still called "tmp"
    // counts as left behind.
    EXPECT_FALSE(db.getFavoriteByID(gone, "tmp") && gone.id == "tmp");
    // The picture's textures are let go: the placeholder stands in.
    EXPECT_EQ(ImageManager::getInstance().getWorkingTexture()->getPixelsWide(), 320);
}

TEST_F(RenderSceneTest, ThePictureDevelopsBehindTheCoverInsideTheBorder) {
    open();
    ASSERT_TRUE(scene->getPicture() && scene->getBorderSprite() && scene->getTimeline());
    EXPECT_TRUE(scene->getImagePanel()->isVisible());
    EXPECT_TRUE(scene->getBlackCover()->isVisible());
    // The border fills the panel's width, centred; the cover takes its place; the picture its window.
    const Size panel = scene->getImagePanel()->getContentSize();
    Sprite* border = scene->getBorderSprite();
    // The expected height comes from the proportions of the border texture itself, so no picture
    // size is written into the test.
    Texture2D* borderFrame = TextureCache::getInstance().getTextureForKey("border");
    ASSERT_TRUE(borderFrame);
    EXPECT_NEAR(border->getContentSize().width, panel.width, 1e-3);
    EXPECT_NEAR(border->getContentSize().height, panel.width * borderFrame->getPixelsHigh() / borderFrame->getPixelsWide(), 1e-2);
    EXPECT_EQ(border->getPosition(), Vec2(panel.width / 2, panel.height / 2));
    EXPECT_EQ(scene->getBlackCover()->getContentSize(), border->getContentSize());
    EXPECT_EQ(scene->getBlackCover()->getPosition(), border->getPosition());
    // The picture's position is measured as a corner: the border's margin in the panel plus the
    // window's fraction of the border. The border's own position, above, is its centre.
    const Rect window = FXManager::getInstance().getBorderRect();
    const Size b = border->getContentSize();
    Sprite* picture = scene->getPicture();
    EXPECT_NEAR(picture->getContentSize().width, b.width * window.size.width, 1e-2);
    EXPECT_NEAR(picture->getPosition().x, (panel.width - b.width) / 2 + b.width * window.origin.x, 1e-2);
    EXPECT_NEAR(picture->getPosition().y, (panel.height - b.height) / 2 + b.height * window.origin.y, 1e-2);
    // Picture, cover, border from back to front: the cover hides the developing picture while the
    // frame stays in view.
    EXPECT_LT(picture->getLocalZOrder(), scene->getBlackCover()->getLocalZOrder());
    EXPECT_GT(border->getLocalZOrder(), scene->getBlackCover()->getLocalZOrder());

    // Stops one frame short of the reveal. The isPlaying test ends the loop if the timeline stops
    // early, so the next check fails rather than the loop running for ever.
    ActionTimeline* timeline = scene->getTimeline();
    while (timeline->isPlaying() && timeline->getCurrentFrame() < RenderScene::kDevelopedFrame - 1) frame();
    EXPECT_EQ(timeline->getCurrentFrame(), RenderScene::kDevelopedFrame - 1);
    EXPECT_FALSE(picture->isVisible()) << "hidden until frame 60";
    frame();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(timeline->isPlaying());
    // The fade begins only once the timeline has ended, so the cover is still opaque on the frame
    // that shows the picture.
    EXPECT_EQ(scene->getBlackCover()->getOpacity(), 255);
    advance(1.5);
    EXPECT_NEAR(scene->getBlackCover()->getOpacity(), 128, 10) << "half-way through the 3 s fade";
    // 2.9 s into the 3 s fade about 255 * 0.1 / 3 = 8 is left; the 0.2 s after it passes the end.
    advance(1.4);
    EXPECT_GT(scene->getBlackCover()->getOpacity(), 0);
    advance(0.2);
    EXPECT_EQ(scene->getBlackCover()->getOpacity(), 0);
}

TEST_F(RenderSceneTest, AWideBorderFitsWholeInsideThePanel) {
    open();
    sendText(events::kEditlayerBorderSelectedEvent, "wide");
    const Size panel = scene->getImagePanel()->getContentSize();
    const Size shown = scene->getBorderSprite()->getContentSize();
    // Without a landscape border the checks below would not exercise the wide case.
    ASSERT_GT(shown.width, shown.height);
    EXPECT_LE(shown.width, panel.width + 1e-3);
    EXPECT_LE(shown.height, panel.height + 1e-3);
    // At least one side has to touch the panel, so a border that fits but is smaller than it could
    // be fails as well.
    EXPECT_TRUE(std::abs(shown.width - panel.width) < 1e-3 || std::abs(shown.height - panel.height) < 1e-3);
    EXPECT_EQ(scene->getBlackCover()->getContentSize(), shown);
    const Rect window = FXManager::getInstance().getBorderRect();
    EXPECT_NEAR(scene->getPicture()->getContentSize().height, shown.height * window.size.height, 1e-2);
    EXPECT_NEAR(scene->getPicture()->getPosition().y,
                (panel.height - shown.height) / 2 + shown.height * window.origin.y, 1e-2);
}

TEST_F(RenderSceneTest, EveryWayOutAsksUntilTheUserAgreesToLeave) {
    struct Case {
        const char* action;
        const char* destination;
    };
    for (const Case& c : {Case{"tap button_camera", "CameraStandIn"}, Case{"tap button_gallery", "GalleryStandIn"},
                          Case{"back", "CameraStandIn"}}) {
        // Each round ends on another screen, so the next needs a new one.
        open();
        run(c.action);
        EXPECT_EQ(running(), "RenderScene") << c.action;
        EXPECT_TRUE(showing<ImageNotSavedDialog>()) << c.action;
        run("tap text_ok"); // stay
        EXPECT_FALSE(showing<ImageNotSavedDialog>()) << c.action;
        EXPECT_EQ(running(), "RenderScene") << c.action;
        // Asks a second time, to show that choosing to stay does not use up the question.
        run(c.action);
        run("tap text_cancel"); // leave
        EXPECT_EQ(running(), c.destination) << c.action;
    }
}

TEST_F(RenderSceneTest, TheBackKeyClosesAPanelOrDialogOverTheScreenWithoutAskingToLeave) {
    for (const char* opener : {"tap button_edit", "tap button_save"}) {
        open();
        run(opener);
        run("wait 0.5");
        run("back");
        EXPECT_FALSE(showing<ImageNotSavedDialog>()) << opener;
        run("wait 1");
        // The edit panel sits at order 1, so no child at 1 or above means nothing is left over the
        // screen.
        EXPECT_TRUE(std::none_of(scene->getChildren().begin(), scene->getChildren().end(),
                                 [](const auto& c) { return c->getLocalZOrder() >= 1; }))
            << opener << ": closed";
        run("back"); // with nothing over it, the screen asks as before
        EXPECT_TRUE(showing<ImageNotSavedDialog>()) << opener;
        run("back");
        // Accepts either outcome of the second press, the dialog closed or still there, but not a
        // second dialog on top.
        EXPECT_LE(std::count_if(scene->getChildren().begin(), scene->getChildren().end(),
                                [](const auto& c) { return dynamic_cast<ImageNotSavedDialog*>(c.get()) != nullptr; }),
                  1)
            << opener << ": the key does not ask twice";
    }
}

TEST_F(RenderSceneTest, AScreenNotRegisteredIsNoWayOut) {
    // With no factory the gallery cannot be built, so agreeing to leave has nowhere to go.
    screens::setFactory(screens::Screen::Gallery, nullptr);
    open();
    run("tap button_gallery");
    run("tap text_cancel");
    EXPECT_EQ(running(), "RenderScene");
    EXPECT_TRUE(scene->isSaved()) << "the answer was heard; only the gallery is missing";
    // No dialog is answered this time: the earlier agreement left the screen marked as saved, so
    // it leaves at once.
    run("tap button_camera");
    EXPECT_EQ(running(), "CameraStandIn");
}

TEST_F(RenderSceneTest, AnFXChangeKeepsTheSliders) {
    open();
    send(events::kEditlayerBrightnessEvent, events::numberPayload(-30));
    send(events::kEditlayerContrastEvent, events::numberPayload(140));
    EXPECT_EQ(scene->getBrightness(), -30);
    EXPECT_EQ(scene->getContrast(), 140);
    // The shader takes hundredths of the slider values: -30 becomes -0.3 and 140 becomes 1.4.
    EXPECT_FLOAT_EQ(uniform(*scene, "uBrightnessAmount"), -0.3f);
    // Two effects in a row, so the values must survive a change from one picked effect to another
    // as well as the first pick.
    for (const char* fx : {"grain", "clean"}) {
        sendText(events::kEditlayerFxSelectedEvent, fx);
        EXPECT_FLOAT_EQ(uniform(*scene, "uBrightnessAmount"), -0.3f) << fx;
        EXPECT_FLOAT_EQ(uniform(*scene, "uContrastAmount"), 1.4f) << fx;
    }
}

TEST_F(RenderSceneTest, TheEditButtonOpensThePanelOnTheScreensValuesAndItsPicksReachThePicture) {
    open();
    send(events::kEditlayerBrightnessEvent, events::numberPayload(-20));
    send(events::kEditlayerContrastEvent, events::numberPayload(130));
    run("tap button_edit");
    EditLayer* panel = nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* p = dynamic_cast<EditLayer*>(child.get())) panel = p;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getLocalZOrder(), 1);
    // Slider positions are offset from the screen's values: -20 + 50 = 30 for brightness, 130 - 50
    // = 80 for contrast.
    EXPECT_EQ(findNodeByName<ui::Slider>(panel, "slider_brightness")->getPercent(), 30);
    EXPECT_EQ(findNodeByName<ui::Slider>(panel, "slider_contrast")->getPercent(), 80);

    advance(0.5); // slid in
    const ProgramState::Uniform* lookup = scene->getRenderPipe().getProgramState()->findUniform("uLookupTex");
    ASSERT_TRUE(lookup);
    Texture2D* before = lookup->texture.get();
    run("tap button_film");
    run("tap 10004"); // "Cool"
    Favorite working;
    ASSERT_TRUE(SqLiteManager::getInstance().getFavoriteByID(working, "tmp"));
    // The pick is written to the working copy, the "tmp" record, not just shown on the screen.
    EXPECT_EQ(working.film, 10004);
    // Fetched again, because the pointer found earlier may belong to the state before the film
    // changed.
    lookup = scene->getRenderPipe().getProgramState()->findUniform("uLookupTex");
    EXPECT_NE(lookup->texture.get(), before) << "the film's lookup picture is the new film's";
    EXPECT_FALSE(scene->isSaved());
}
