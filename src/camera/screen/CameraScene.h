#pragma once
// The home screen: the live camera through the current preset's effects, tap to focus, a zoom
// slider, the flash and camera-facing toggles and the shutter. Its buttons lead to the gallery
// and the shop, through the screens' routes by name; a taken picture leads to the development
// screen. Panels laid over it (the preset browser, the settings) stop the camera while they
// cover it and tell it through "select_layer_close_event" when they close.
//
// The camera is reached only through CameraFunctions, the Java side's camera class; its
// flash and facing are asked back a moment after each change (0.1 s, 0.45 s), as the camera
// needs that long to report the new state, and the buttons show what it reports.
#include <functional>
#include <string>

#include "app/screens/Screens.h"
#include "camera/bridge/CameraFunctions.h"
#include "camera/bridge/CameraWorkers.h"
#include "engine/scene/Scene.h"
#include "fx/render/RenderFX.h"

namespace eng::ui {
class Button;
class ImageView;
class Slider;
class Widget;
enum class TouchEventType;
} // namespace eng::ui

class CameraScene : public eng::Scene {
public:
    // Null when the layout cannot be loaded.
    static eng::RefPtr<CameraScene> createScene();

    static constexpr const char* kLayout = "MainScene.csb";
    // The camera's landscape frame, which the preview sprite takes the shape of.
    static constexpr float kFrameWidth = 1280, kFrameHeight = 960;
    static constexpr float kVibrationSeconds = 0.02f;
    static constexpr float kFocusVibrationSeconds = 0.015f;
    static constexpr float kFlashReportDelay = 0.1f;
    static constexpr float kFacingReportDelay = 0.45f;
    static constexpr float kFocusShownSeconds = 3;
    static constexpr float kUncoverDelay = 0.5f;

    // Lays a panel over the screen at z order 1: the camera stops and the back key is left to
    // the panel until it has closed ("select_layer_close_event") and half a second passed.
    void coverWithPanel(eng::Node* panel);
    bool isBusy() const { return busy_; }

    // Widgets found in the layout (null when it lacks them) and the preview once it runs.
    eng::ui::ImageView* getPreviewFrame() const { return picture_; }
    RenderFX* getPreviewSprite() const { return preview_.get(); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

private:
    CameraScene() = default;
    bool init();
    void attachHandlers();

    void shootButtonCallback(eng::ui::TouchEventType type);
    void shopButtonCallback(eng::ui::TouchEventType type);
    void galleryButtonCallback(eng::ui::TouchEventType type);
    void zoomSliderCallback(int percent);
    void flashButtonCallback(eng::ui::TouchEventType type);
    void viewButtonCallback(eng::ui::TouchEventType type);
    void switchButtonTouched(eng::ui::TouchEventType type, bool (CameraFunctions::*get)(),
                             void (CameraFunctions::*set)(bool), float reportDelay, void (CameraScene::*report)());
    void imagePanelCallback(eng::ui::TouchEventType type);
    // Opens the preset browser over the screen.
    void selectButtonCallback(eng::ui::TouchEventType type);

    void capturedImageArrived();
    void onSelectLayerClosed();
    void onFocusStarted();
    void onFocusChanged(const std::string& result);
    void onFocusTimeout();
    void toggleFlash();
    void toggleView();

    // The preview: pipe, sprite, its size and turn, the effect's program.
    void startPreview();
    void loadPreviewEffect();
    // Sets the preview's turn and mirroring for the facing.
    void turnPreview(bool front);
    // Flash off, the camera told the screen no longer shows it, and stopped.
    void stopCamera();
    // For the gallery and the shop: the camera stops and the screen goes, when that screen
    // exists yet; otherwise nothing happens.
    void leaveFor(screens::Screen screen);
    // Runs fn after the delay; each call has its own timer, so quick taps each get theirs.
    void after(float seconds, std::function<void()> fn);
    void setZoom(int percent);

    eng::ui::Button* shoot_ = nullptr;
    eng::ui::Button* shop_ = nullptr;
    eng::ui::Button* gallery_ = nullptr;
    eng::ui::Button* flash_ = nullptr;
    eng::ui::Button* view_ = nullptr;
    eng::ui::Button* select_ = nullptr;
    eng::ui::Slider* zoom_ = nullptr;
    eng::Node* zoomIndicator_ = nullptr;
    eng::ui::ImageView* picture_ = nullptr;
    eng::ui::Widget* focusPanel_ = nullptr;
    eng::ui::ImageView* focusFrame_ = nullptr;

    eng::RefPtr<RenderPipeFX> pipe_;
    eng::RefPtr<RenderFX> preview_;
    eng::RefPtr<eng::Texture2D> blackLuminance_, neutralChroma_; // the preview before a frame
    CameraWorkers workers_;
    bool busy_ = false;
    int covers_ = 0; // panels laid over the screen so far
};
