#include "camera/screen/CameraScene.h"

// Sections: sounds and widgets · creation · shown, preview and camera start · shutter and
// leaving · zoom · flash and facing · focus · panels and the back key

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "app/events/Events.h"
#include "camera/bridge/CameraFunctions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/device/Device.h"
#include "engine/files/FileUtils.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Slider.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "presets/browser/PresetLayer.h"
#include "storage/db/SettingsManager.h"
#include "ui/dialogs/MessageDialog.h"

using namespace eng;
using eng::ui::TouchEventType;

namespace {

// --- sounds and widgets

void playEffectSound(const char* name, float volume = 1.0f) {
    if (SettingsManager::getInstance().getAudioFX()) AudioEngine::getInstance().play(name, false, volume);
}

void playClick() {
    if (SettingsManager::getInstance().getAudioClicks()) AudioEngine::getInstance().play("click.wav");
}

// One picture of the camera sheet for all three looks of a toggle.
void showToggle(ui::Button* button, const char* frame) {
    if (button) button->loadTextures(frame, frame, frame, ui::PictureSource::SpriteFrame);
}

void showFocusFrame(ui::ImageView* frame, const char* picture) {
    if (frame) frame->loadTexture(picture, ui::PictureSource::SpriteFrame);
}

// Effect scripts that fail leave the preview as it was; the screen keeps working.
template <class F> void runEffects(const char* what, F&& operation) {
    try {
        operation();
    } catch (const std::exception& e) {
        log::error(std::string("camera screen: ") + what + ": " + e.what());
    }
}

// The current preset's film, FX and border, their archives mounted.
void loadPreset() {
    runEffects("loading the preset", [] {
        FXManager& fx = FXManager::getInstance();
        fx.luaStatus();
        fx.initStructs();
    });
}

} // namespace

// --- creation

RefPtr<CameraScene> CameraScene::createScene() {
    auto scene = RefPtr<CameraScene>::adopt(new CameraScene());
    return scene->init() ? scene : nullptr;
}

bool CameraScene::init() {
    setName("CameraScene");
    // The screens' background (#232323), as the frame's clear colour: the bars around the
    // preview cost no drawing (drawn as panels they cost the preview a few hundredths of its
    // frame rate).
    setBackgroundColor({35, 35, 35});
    screens::addInterfaceDirectory();
    RefPtr<Node> root = loadCentredLayout(kLayout);
    if (!root) return false;
    Director& d = Director::getInstance();

    shoot_ = findNodeByName<ui::Button>(root, "button_shoot");
    shop_ = findNodeByName<ui::Button>(root, "button_shop");
    gallery_ = findNodeByName<ui::Button>(root, "button_gallery");
    flash_ = findNodeByName<ui::Button>(root, "button_flash");
    view_ = findNodeByName<ui::Button>(root, "button_view");
    zoom_ = findNodeByName<ui::Slider>(root, "slider_zoom");
    zoomIndicator_ = findNodeByName(root, "image_zoom");
    picture_ = findNodeByName<ui::ImageView>(root, "image_pic");
    focusPanel_ = findNodeByName<ui::Widget>(root, "panel_focus");
    focusFrame_ = focusPanel_ ? findNodeByName<ui::ImageView>(focusPanel_, "image_focus") : nullptr;
    select_ = findNodeByName<ui::Button>(root, "button_select");
    // "button_settings" opens the settings panel, which does not exist yet: the button stays
    // in the layout without a handler.
    attachHandlers();
    if (picture_) picture_->setVisible(false);

    EventDispatcher& events = d.getEventDispatcher();
    events.addCustomEventListener(events::kCameraNewimageEvent, [this](EventCustom*) { capturedImageArrived(); }, this);
    events.addCustomEventListener(events::kSelectLayerCloseEvent, [this](EventCustom*) { onSelectLayerClosed(); }, this);
    events.addCustomEventListener(events::kOnFocusStartedEvent, [this](EventCustom*) { onFocusStarted(); }, this);
    events.addCustomEventListener(
        events::kOnFocusChangedEvent,
        [this](EventCustom* e) { onFocusChanged(events::payloadText(e->getUserData())); }, this);
    events.addKeyboardListener(
        [this](KeyCode key, bool released) {
            if (released && key == KeyCode::Back && !busy_) Director::getInstance().end();
        },
        this);

    addChild(root);
    return true;
}

void CameraScene::attachHandlers() {
    const auto touches = [this](ui::Widget* widget, void (CameraScene::*handler)(TouchEventType)) {
        if (!widget) return;
        widget->setTouchCallback([this, handler](ui::Widget*, TouchEventType type) {
            RefPtr<CameraScene> keep(this); // a handler may replace the scene
            (this->*handler)(type);
        });
    };
    touches(shoot_, &CameraScene::shootButtonCallback);
    touches(shop_, &CameraScene::shopButtonCallback);
    touches(gallery_, &CameraScene::galleryButtonCallback);
    touches(flash_, &CameraScene::flashButtonCallback);
    touches(view_, &CameraScene::viewButtonCallback);
    touches(focusPanel_, &CameraScene::imagePanelCallback);
    touches(select_, &CameraScene::selectButtonCallback);
    if (zoom_) {
        zoom_->setEventCallback([this](ui::Slider* slider, ui::SliderEventType type) {
            if (type == ui::SliderEventType::PercentChanged) zoomSliderCallback(slider->getPercent());
            else if (type == ui::SliderEventType::BallDown) Device::vibrate(kVibrationSeconds);
        });
    }
}

// --- shown, preview and camera start

void CameraScene::onEnter() {
    Scene::onEnter();
    ImageManager::getInstance();
    loadPreset();
}

void CameraScene::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    startPreview();
    CameraFunctions& camera = CameraFunctions::getInstance();
    camera.setCameraDialog(true);
    camera.startCamera();
    camera.setCameraFacing(false);
    camera.setCameraZoom(0);
}

void CameraScene::startPreview() {
    if (!picture_ || preview_) return;
    pipe_ = RenderPipeFX::create();
    preview_ = RenderFX::create("render_dummy.png");
    if (!pipe_ || !preview_) {
        log::error("camera screen: the preview cannot be made");
        pipe_ = nullptr, preview_ = nullptr;
        return;
    }
    const uint8_t black = 0, neutral[2] = {128, 128};
    blackLuminance_ = Texture2D::create();
    neutralChroma_ = Texture2D::create();
    blackLuminance_->initWithData(&black, PixelFormat::L8, 1, 1);
    neutralChroma_->initWithData(neutral, PixelFormat::LA88, 1, 1);
    workers_.initPreview(pipe_.get());
    workers_.changePreviewSize();
    preview_->setName("renderfx");
    // The sprite has the camera frame's landscape shape, as high in its own coordinates as the
    // frame widget; turned a quarter it is that wide on screen (the layout sizes the widget so).
    const float scale = picture_->getContentSize().height / kFrameHeight;
    preview_->setContentSize({kFrameWidth * scale, kFrameHeight * scale});
    preview_->setAnchorPoint({0.5f, 0.5f});
    preview_->setPosition({picture_->getContentSize().width / 2, picture_->getContentSize().height / 2});
    turnPreview(false);
    // The camera picture covers its box: drawn without blending, llvmpipe spares reading back
    // every pixel below it (about a tenth of the preview's frame rate with a cheap FX).
    preview_->setBlendMode(BlendMode::Opaque);
    preview_->setEffect(pipe_.get());
    loadPreviewEffect();
    picture_->addChild(preview_, 1);
    picture_->setVisible(true);
}

void CameraScene::loadPreviewEffect() {
    if (!preview_) return;
    runEffects("loading the preview effect",
                [this] { FXManager::getInstance().loadPreview(*pipe_, preview_->getContentSize()); });
    // The new program has no frame yet; until the camera's next one it shows black, not the
    // colour the shader makes of textures that are not there.
    pipe_->setTextureYUV(blackLuminance_.get(), neutralChroma_.get());
    preview_->updateEffect();
}

void CameraScene::turnPreview(bool front) {
    if (!preview_) return;
    // The front camera's sensor is mounted the other way round, and its picture is mirrored.
    preview_->setRotation(front ? 270 : 90);
    preview_->setFlippedY(front);
}

void CameraScene::onExit() {
    Scene::onExit();
    // Stops whatever plays and forgets the preloaded sounds; the next screen loads its own.
    AudioEngine::getInstance().end();
}

// --- shutter and leaving

void CameraScene::shootButtonCallback(TouchEventType type) {
    if (type == TouchEventType::Began) {
        playEffectSound("shutter_down.wav");
        Device::vibrate(kVibrationSeconds);
    } else if (type == TouchEventType::Ended) {
        playEffectSound("shutter_up.wav");
        CameraFunctions::getInstance().capturePicture();
        // Until the picture arrives; one that never does leaves it so (the user can still leave).
        shoot_->setEnabled(false);
    }
}

void CameraScene::stopCamera() {
    CameraFunctions& camera = CameraFunctions::getInstance();
    camera.setCameraFlash(false);
    camera.setCameraDialog(false);
    camera.stopCamera();
}

void CameraScene::capturedImageArrived() {
    RefPtr<CameraScene> keep(this);
    stopCamera();
    screens::replaceWith(screens::Screen::Development);
}

void CameraScene::leaveFor(screens::Screen screen) {
    RefPtr<Scene> next = screens::create(screen);
    if (!next) return;
    stopCamera();
    Director::getInstance().replaceScene(next);
}

void CameraScene::shopButtonCallback(TouchEventType type) {
    if (type == TouchEventType::Began) Device::vibrate(kVibrationSeconds);
    else if (type == TouchEventType::Ended) leaveFor(screens::Screen::Shop);
}

void CameraScene::galleryButtonCallback(TouchEventType type) {
    if (type == TouchEventType::Began) Device::vibrate(kVibrationSeconds);
    else if (type == TouchEventType::Ended) leaveFor(screens::Screen::Gallery);
}

// --- zoom

void CameraScene::zoomSliderCallback(int percent) {
    const float p = float(percent) / 100;
    // p to the power 2.325: the zoom grows slowly at first.
    CameraFunctions::getInstance().setCameraZoom(p * std::pow(p, 1.325f));
    setZoom(percent);
}

void CameraScene::setZoom(int percent) {
    if (zoom_) zoom_->setPercent(percent);
    if (!zoomIndicator_ || !zoom_) return;
    // The indicator rides above the ball: the layout puts the slider's left end half a slider
    // width from the left of the indicator's parent.
    const float p = float(percent) / 100;
    zoomIndicator_->setPosition({zoom_->getContentSize().width * (p + 0.5f), zoomIndicator_->getPosition().y});
}

// --- flash and facing

void CameraScene::after(float seconds, std::function<void()> fn) {
    runAction(Sequence::create({DelayTime::create(seconds), CallFunc::create(std::move(fn))}));
}

// A click when touched; on release the camera is told the opposite of what it reports, and
// asked again once it has had the time to change.
void CameraScene::switchButtonTouched(TouchEventType type, bool (CameraFunctions::*get)(),
                                      void (CameraFunctions::*set)(bool), float reportDelay,
                                      void (CameraScene::*report)()) {
    if (type == TouchEventType::Began) {
        playClick();
        Device::vibrate(kVibrationSeconds);
    } else if (type == TouchEventType::Ended) {
        CameraFunctions& camera = CameraFunctions::getInstance();
        (camera.*set)(!(camera.*get)());
        after(reportDelay, [this, report] { (this->*report)(); });
    }
}

void CameraScene::flashButtonCallback(TouchEventType type) {
    switchButtonTouched(type, &CameraFunctions::getCameraFlash, &CameraFunctions::setCameraFlash, kFlashReportDelay,
                        &CameraScene::toggleFlash);
}

void CameraScene::toggleFlash() {
    if (CameraFunctions::getInstance().getCameraFlash()) {
        showToggle(flash_, "button_flash_down.png");
        playEffectSound("flash_charge.wav", 0.2f);
    } else {
        showToggle(flash_, "button_flash_up.png");
    }
}

void CameraScene::viewButtonCallback(TouchEventType type) {
    switchButtonTouched(type, &CameraFunctions::getCameraFacing, &CameraFunctions::setCameraFacing,
                        kFacingReportDelay, &CameraScene::toggleView);
}

void CameraScene::toggleView() {
    const bool front = CameraFunctions::getInstance().getCameraFacing();
    showToggle(view_, front ? "button_selfie_down.png" : "button_selfie_up.png");
    // The other camera may have no flash, or another state.
    after(kFlashReportDelay, [this] { toggleFlash(); });
    setZoom(0);
    CameraFunctions::getInstance().setCameraZoom(0);
    turnPreview(front);
}

// --- focus

void CameraScene::imagePanelCallback(TouchEventType type) {
    if (type == TouchEventType::Began) {
        Device::vibrate(kFocusVibrationSeconds);
        return;
    }
    if (type != TouchEventType::Ended) return;
    const Vec2 touched = focusPanel_->getTouchBeganPosition();
    if (focusFrame_) focusFrame_->setPosition(focusPanel_->convertToNodeSpace(touched));
    if (!preview_) return;
    // Measured on the sprite's own rectangle, which lies as the camera frame does; flipping
    // only mirrors the picture drawn on it, so the front camera's mirroring changes nothing.
    const Vec2 local = preview_->convertToNodeSpace(touched);
    const Size size = preview_->getContentSize();
    CameraFunctions::getInstance().setCameraFocus(local.x / size.width, local.y / size.height);
}

void CameraScene::onFocusStarted() {
    static const char* const kSounds[] = {"focus_000.ogg", "focus_001.ogg"};
    playEffectSound(kSounds[FXManager::getInstance().randomNumber(0, 1)], 0.45f);
    showFocusFrame(focusFrame_, "focus_white.png");
}

void CameraScene::onFocusChanged(const std::string& result) {
    if (result == events::kFocusSuccessful) {
        playEffectSound("focus_ok.wav", 0.4f);
        showFocusFrame(focusFrame_, "focus_green.png");
        // A later success starts the time again.
        scheduleOnce([this](float) { onFocusTimeout(); }, kFocusShownSeconds, "focus_timeout");
    } else {
        playEffectSound("focus_bad.wav", 0.4f);
        showFocusFrame(focusFrame_, "focus_white.png");
    }
}

void CameraScene::onFocusTimeout() { showFocusFrame(focusFrame_, "focus_white.png"); }

// --- panels and the back key

void CameraScene::selectButtonCallback(TouchEventType type) {
    if (type == TouchEventType::Began) {
        playClick();
        Device::vibrate(kVibrationSeconds);
    } else if (type == TouchEventType::Ended) {
        // A browser that cannot be built leaves the camera running.
        if (RefPtr<PresetLayer> presets = PresetLayer::create()) coverWithPanel(presets.get());
    }
}

void CameraScene::coverWithPanel(Node* panel) {
    stopCamera();
    after(kFlashReportDelay, [this] { toggleFlash(); });
    busy_ = true;
    ++covers_;
    addChild(panel, 1);
}

void CameraScene::onSelectLayerClosed() {
    // The panel may have changed the preset: the preview takes its effects.
    loadPreset();
    loadPreviewEffect();
    CameraFunctions& camera = CameraFunctions::getInstance();
    camera.setCameraDialog(true);
    camera.startCamera();
    // A panel opened again within the delay covers the screen anew: this uncovering is void,
    // or the back key would end the application under the open panel.
    after(kUncoverDelay, [this, cover = covers_] {
        if (cover == covers_) busy_ = false;
    });
}
