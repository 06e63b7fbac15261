/*
 * Runs the screen on which a picture develops and is then edited, saved or left. Entering copies
 * the chosen preset into a working row; once the transition ends, the picture and border sprites
 * are made and an animation plays until the cover fades off the picture. Buttons open panels that
 * answer through custom events, and each handler passes the pick to FXManager with this screen's
 * pipe_. The flag saved_ decides whether leaving asks first, and changes_ lets a save find out
 * whether edits came after it.
 */
#include "develop/screen/RenderScene.h"

#include <algorithm>

#include "app/events/Events.h"
#include "app/plugins/PluginKit.h"
#include "app/screens/Screens.h"
#include "develop/edit/EditLayer.h"
#include "develop/compose/Placement.h"
#include "develop/screen/SaveLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;

namespace {

constexpr float kVibrationSeconds = 0.02f;
// The id of the row that the edit panel updates and that saving reads for its metadata, so all of
// them must use this same text.
constexpr const char* kWorkingPreset = "tmp";
// The cache key is shared with renderImage, which composes the saved picture from the same texture
// that is shown here.
constexpr const char* kBorderCacheKey = "border";
constexpr const char* kAnimationEnd = "callback_end";

// The z-orders inside the picture panel: the picture under the cover (which keeps the
// layout's 0), the border over both.
constexpr int kPictureZ = -1;
constexpr int kBorderZ = 2;

} // namespace

// --- making

RenderScene::RenderScene() : pipe_(std::make_unique<RenderManager>()), clock_([] { return std::time(nullptr); }) {}

// Defined in this source because destroying pipe_ needs the complete RenderManager type, which is
// included above.
RenderScene::~RenderScene() = default;

RefPtr<RenderScene> RenderScene::createScene() {
    auto scene = RefPtr<RenderScene>::adopt(new RenderScene());
    return scene->init() ? scene : nullptr;
}

ActionTimeline* RenderScene::getTimeline() const { return timeline_.get(); }

// The layout joins the scene and the listeners are added only after every widget is found, so a
// failed init leaves neither behind and createScene returns null.
bool RenderScene::init() {
    setName("RenderScene");
    screens::addInterfaceDirectory();
    RefPtr<Node> root = LayoutReader::load(kLayoutFile);
    if (!root) return false;
    Director& d = Director::getInstance();
    root->setAnchorPoint({0.5f, 0.5f});
    root->setPosition(d.getVisibleOrigin() + Vec2(d.getVisibleSize().width / 2, d.getVisibleSize().height / 2));

    auto* edit = findNodeByName<ui::Button>(root, "button_edit");
    auto* save = findNodeByName<ui::Button>(root, "button_save");
    auto* navigation = findNodeByName<ui::Widget>(root, "panel_realsize");
    auto* camera = navigation ? findNodeByName<ui::Button>(navigation, "button_camera") : nullptr;
    auto* gallery = navigation ? findNodeByName<ui::Button>(navigation, "button_gallery") : nullptr;
    imagePanel_ = findNodeByName<ui::Widget>(root, "panel_image");
    blackCover_ = imagePanel_ ? findNodeByName<ui::Widget>(imagePanel_, "panel_black") : nullptr;
    // One test covers the containers too: without "panel_realsize" both its buttons are null, and
    // without "panel_image" the cover is null.
    if (!edit || !save || !camera || !gallery || !blackCover_) return false;
    // Stays hidden until onEnterTransitionDidFinish has put the picture and the border into it.
    imagePanel_->setVisible(false);
    blackCover_->setVisible(false);

    makeButton(edit, true, &RenderScene::editButtonCallback);
    makeButton(save, true, &RenderScene::saveButtonCallback);
    makeButton(camera, false, &RenderScene::cameraButtonCallback);
    makeButton(gallery, false, &RenderScene::galleryButtonCallback);
    addChild(root);
    listen();
    return true;
}

// Touching down gives the feedback and lifting inside runs the action. `clicks` adds the sound,
// which still depends on the audio setting; the vibration comes either way.
void RenderScene::makeButton(ui::Button* button, bool clicks, void (RenderScene::*action)()) {
    button->setTouchCallback([this, clicks, action](ui::Widget*, ui::TouchEventType type) {
        if (type == ui::TouchEventType::Began) {
            if (clicks && SettingsManager::getInstance().getAudioClicks()) AudioEngine::getInstance().play("click.wav");
            Device::vibrate(kVibrationSeconds);
        } else if (type == ui::TouchEventType::Ended) {
            RefPtr<RenderScene> keep(this); // leaving replaces the scene
            (this->*action)();
        }
    });
}

void RenderScene::listen() {
    EventDispatcher& events = Director::getInstance().getEventDispatcher();
    auto text = [this, &events](const char* name, void (RenderScene::*handler)(const std::string&)) {
        events.addCustomEventListener(
            name, [this, handler](EventCustom* e) { (this->*handler)(events::payloadText(e->getUserData())); }, this);
    };
    // The handlers take whole numbers, so a fraction in the payload is dropped: 12.7 arrives as
    // 12.
    auto number = [this, &events](const char* name, void (RenderScene::*handler)(int)) {
        events.addCustomEventListener(
            name, [this, handler](EventCustom* e) { (this->*handler)(int(events::payloadNumber(e->getUserData()))); },
            this);
    };
    auto none = [this, &events](const char* name, void (RenderScene::*handler)()) {
        events.addCustomEventListener(
            name,
            [this, handler](EventCustom*) {
                // A handler may replace the scene, as onSaveDismiss does through closeScene; this
                // reference keeps the object alive until the handler has returned.
                RefPtr<RenderScene> keep(this);
                (this->*handler)();
            },
            this);
    };
    text(events::kEditlayerFilmSelectedEvent, &RenderScene::onFilmSelected);
    text(events::kEditlayerFxSelectedEvent, &RenderScene::onFXSelected);
    text(events::kEditlayerBorderSelectedEvent, &RenderScene::onBorderSelected);
    none(events::kEditlayerPresetSelectedEvent, &RenderScene::onPresetSelected);
    number(events::kEditlayerBrightnessEvent, &RenderScene::onBrightnessSelected);
    number(events::kEditlayerContrastEvent, &RenderScene::onContrastSelected);
    text(events::kSaveDialogSizeEvent, &RenderScene::onSaveSelected);
    none(events::kImageDialogDismissEvent, &RenderScene::onSaveDismiss);
}

void RenderScene::editButtonCallback() {
    RefPtr<EditLayer> panel = EditLayer::create();
    if (!panel) return;
    addChild(panel, 1);
    // Each opening builds a new panel, so the values kept here restore its sliders: brightness 10
    // puts its slider at 60 percent, contrast 110 puts its own at 60.
    panel->setControls(brightness_, contrast_);
}

void RenderScene::saveButtonCallback() {
    if (RefPtr<SaveLayer> dialog = SaveLayer::create()) addChild(dialog, 1);
}

// --- opening and the animation

void RenderScene::onEnter() {
    Scene::onEnter();
    SqLiteManager& db = SqLiteManager::getInstance();
    Favorite working;
    // A preset that cannot be read gives a default Favorite. Changing the id before the update
    // sends later edits to the working row and leaves the chosen preset as it was.
    if (!db.getFavoriteByID(working, db.getKeyValue("Settings", "preset"))) working = Favorite{};
    working.id = kWorkingPreset;
    db.updateFavorite(working);
    // A picture just opened counts as unsaved, so leaving asks even when nothing was edited.
    saved_ = false;
    // Before the nodes' listeners, which are asked topmost first: a panel or dialog over the
    // screen (added at z-order 1) closes on the key itself, often at once, and the screen must
    // see it there so as not to ask to leave under it as well.
    backListener_ = Director::getInstance().getEventDispatcher().addKeyboardListenerWithFixedPriority(
        [this](KeyCode key, bool released) {
            // Acts on the key's release only. Children at z-order 1 or above are panels and
            // dialogs; the layout sits below that and does not hold the key back.
            if (!released || key != KeyCode::Back) return;
            for (const auto& child : getChildren())
                if (child->getLocalZOrder() >= 1) return;
            RefPtr<RenderScene> keep(this);
            closeScene("camera");
        },
        -1);
}

void RenderScene::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    Analytics::getInstance().logScreen("renderScene", "RenderScene");
    if (SettingsManager::getInstance().getAudioFX()) AudioEngine::getInstance().play("vesk_gear.ogg", false, 1.0f);

    picture_ = pipe_->createRenderSprite(ImageManager::getInstance().getWorkingTexture());
    // Without a picture the panel stays hidden and border_ stays null; setBorder and
    // setImagePosition return early on that.
    if (!picture_) return;
    FXManager::getInstance().initRenderer(*pipe_, "lo");
    picture_->setName("image_render");
    picture_->setAnchorPoint({0, 0});
    imagePanel_->addChild(picture_, kPictureZ);
    // Hidden while the animation runs; animationStopped shows it.
    picture_->setVisible(false);

    border_ = Sprite::create();
    border_->setName("image_border");
    imagePanel_->addChild(border_, kBorderZ);
    // The border comes before setImagePosition, which works from the border's fitted size and
    // anchor.
    setBorder();
    border_->setVisible(true);
    imagePanel_->setVisible(true);
    setImagePosition();

    timeline_ = LayoutReader::createTimeline(kLayoutFile);
    if (!timeline_ || !timeline_->hasAnimation(kAnimation)) {
        animationStopped(); // a layout without its animation shows the picture at once
        return;
    }
    // The callback is registered before play, under a name by which animationStopped can remove it
    // again. Playback does not loop.
    timeline_->addFrameEndCallFunc(kDevelopedFrame, kAnimationEnd, [this] { animationStopped(); });
    runAction(timeline_.get());
    timeline_->play(kAnimation, false);
}

// Reached at the developed frame, or directly when there is no animation to play, so timeline_ may
// be null. The picture is made visible under the cover first, and fading the cover to 0 then
// reveals it.
void RenderScene::animationStopped() {
    if (timeline_) {
        timeline_->stop();
        timeline_->removeFrameEndCallFuncs(kAnimationEnd);
    }
    if (picture_) picture_->setVisible(true);
    blackCover_->runAction(FadeTo::create(kCoverFadeSeconds, 0));
}

void RenderScene::onExit() {
    // The listener was added with a fixed priority in onEnter and is taken off here, as its
    // callback holds a bare pointer to this scene.
    Director::getInstance().getEventDispatcher().removeListener(backListener_);
    // Drops the row that onEnter filled; what was picked on this screen does not carry over to the
    // next visit through it.
    SqLiteManager::getInstance().deleteFavorite(kWorkingPreset);
    ImageManager::getInstance().resetTextures();
    Scene::onExit();
}

// --- placing

void RenderScene::setBorder() {
    if (!border_) return;
    if (Texture2D* frame = TextureCache::getInstance().getTextureForKey(kBorderCacheKey)) border_->setTexture(frame);
    // Only the proportions of the border's content size count: in a panel of 300 by 400, sizes 600
    // by 1000 and 240 by 400 both end as 240 by 400.
    const BorderPlacement placed = placeBorder(imagePanel_->getContentSize(), border_->getContentSize());
    border_->setContentSize(placed.size);
    border_->setAnchorPoint({0.5f, 0.5f});
    border_->setPosition(placed.position);
    blackCover_->setContentSize(placed.size);
    blackCover_->setAnchorPoint({0.5f, 0.5f});
    blackCover_->setPosition(placed.position);
    // Also runs on border changes after the development. The cover has faded to opacity 0 by then
    // and the opacity is not touched here, so showing it does not black out the picture.
    blackCover_->setVisible(true);
}

void RenderScene::setImagePosition() {
    if (!picture_ || !border_) return;
    const Rect placed = placePicture(imagePanel_->getContentSize(), border_->getContentSize(),
                                     border_->getAnchorPoint(), FXManager::getInstance().getBorderRect());
    picture_->setContentSize(placed.size);
    picture_->setAnchorPoint({0, 0});
    // The placed origin is a bottom-left corner, which is right only with the anchor at (0, 0) set
    // above.
    picture_->setPosition(placed.origin);
}

// --- effect changes

void RenderScene::reapplySliders() {
    FXManager& host = FXManager::getInstance();
    host.onBrightnessChanged(*pipe_, brightness_);
    host.onContrastChanged(*pipe_, contrast_);
}

void RenderScene::applyBorder(const std::string& key) {
    // The host must switch first: setBorder then takes the texture cached under "border", and
    // setImagePosition asks the host for the border's window.
    FXManager::getInstance().onBorderChanged(*pipe_, key, false);
    setBorder();
    setImagePosition();
}

void RenderScene::onFilmSelected(const std::string& key) {
    FXManager::getInstance().onFilmChanged(*pipe_, key);
    markChanged();
}

void RenderScene::onFXSelected(const std::string& key) {
    FXManager::getInstance().onFXChanged(*pipe_, key);
    reapplySliders();
    markChanged();
}

void RenderScene::onBorderSelected(const std::string& key) {
    applyBorder(key);
    reapplySliders();
    markChanged();
}

// The event carries no key; the pick is read from the working row, which the edit panel has
// already updated. An effect whose record is not found is skipped and the one in use stays.
void RenderScene::onPresetSelected() {
    SqLiteManager& db = SqLiteManager::getInstance();
    Favorite working;
    if (!db.getFavoriteByID(working, kWorkingPreset)) return;
    FXManager& host = FXManager::getInstance();
    // The border first: the film and FX are cut to its window.
    if (Border border; db.getBorderByID(border, working.border)) applyBorder(border.key);
    if (Film film; db.getFilmByID(film, working.film)) host.onFilmChanged(*pipe_, film.key);
    if (Fx fx; db.getFXByID(fx, working.fx)) host.onFXChanged(*pipe_, fx.key);
    reapplySliders();
}

void RenderScene::onBrightnessSelected(int brightness) {
    // Kept for reapplySliders and for the next opening of the edit panel, besides being applied at
    // once.
    brightness_ = brightness;
    FXManager::getInstance().onBrightnessChanged(*pipe_, brightness);
    markChanged();
}

void RenderScene::onContrastSelected(int contrast) {
    contrast_ = contrast;
    FXManager::getInstance().onContrastChanged(*pipe_, contrast);
    markChanged();
}

// --- leaving

void RenderScene::closeScene(const std::string& destination) {
    if (!saved_) {
        pendingDestination_ = destination;
        if (RefPtr<ImageNotSavedDialog> dialog = ImageNotSavedDialog::create()) addChild(dialog, 1);
        return;
    }
    if (destination == "camera") screens::replaceWith(screens::Screen::Camera);
    else if (destination == "gallery") screens::replaceWith(screens::Screen::Gallery);
}

void RenderScene::markChanged() {
    saved_ = false;
    // A save notes this count when it composes. With 3 noted and an edit raising it to 4 before
    // the file is written, finishSave finds them different and the picture stays unsaved.
    ++changes_;
}

void RenderScene::onSaveDismiss() {
    // Must be set before the call below, or closeScene would open the dialog again instead of
    // leaving.
    saved_ = true;
    closeScene(pendingDestination_);
}
