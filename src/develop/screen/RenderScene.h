#pragma once
// The development screen: the taken picture developed through the working preset's film, FX
// and border, a short development animation, the edit panel and saving, and the way back to
// the camera or on to the gallery, asking first when the picture has not been saved.
//
// The working preset is the catalogue's "tmp" row: a copy of the current preset written when
// the screen opens, changed by the edit panel, read by saving, deleted when the screen goes.
//
// Sections of RenderScene.cpp: making · opening and the animation · placing · effect changes ·
// leaving. Saving (the size dialog's answer, the timed sequence, composing and writing) is in
// RenderSaving.cpp.
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

class RenderManager;
namespace eng {
class ActionTimeline;
class EventCustom;
namespace ui {
class Button;
class Widget;
} // namespace ui
} // namespace eng

class RenderScene : public eng::Scene {
public:
    // Null when the layout or one of its widgets is missing.
    static eng::RefPtr<RenderScene> createScene();
    ~RenderScene() override;

    // The animation frame at which the picture appears, and how long the cover then fades.
    static constexpr int kDevelopedFrame = 60;
    static constexpr float kCoverFadeSeconds = 3.0f;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void setBorder();
    void setImagePosition();
    void animationStopped();
    // "camera" or "gallery"; anything else does nothing.
    void closeScene(const std::string& destination);

    void onFilmSelected(const std::string& key);
    void onFXSelected(const std::string& key);
    void onBorderSelected(const std::string& key);
    void onPresetSelected();
    void onBrightnessSelected(int brightness);
    void onContrastSelected(int contrast);
    void onSaveDismiss();

    // --- saving (RenderSaving.cpp)
    // The size dialog's answer: runs the timed save sequence at that size ("lo", "mid", "hi").
    void onSaveSelected(const std::string& size);
    // "IMG_%Y%m%d_%H%M%S" of the clock's local time.
    void getImageNameFromTimeStamp(std::string& name);
    // Composes picture and border at the size and hands the pixels to the Java side; false
    // when nothing could be composed.
    bool renderImage(const std::string& size);
    // kind "final", "gallery" or "thumbnail"; any other does nothing.
    void saveImage(const std::string& name, const std::string& kind);
    void updateSaveStatus(int percent);

    // The clock the picture names are taken from; the system's by default.
    using Clock = std::function<std::time_t()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // While the save sequence runs, and afterwards until the Java side has said how the
    // writing ended.
    bool isSaving() const { return saving_; }
    bool isSaved() const { return saved_; }
    int getBrightness() const { return brightness_; }
    int getContrast() const { return contrast_; }
    eng::Sprite* getPicture() const { return picture_.get(); }
    eng::Sprite* getBorderSprite() const { return border_.get(); }
    eng::ui::Widget* getImagePanel() const { return imagePanel_; }
    eng::ui::Widget* getBlackCover() const { return blackCover_; }
    eng::ActionTimeline* getTimeline() const;
    RenderManager& getRenderPipe() const { return *pipe_; }

    static constexpr const char* kLayoutFile = "RenderScene.csb";
    static constexpr const char* kAnimation = "image_animation";

private:
    RenderScene();
    bool init();
    void listen();
    void makeButton(eng::ui::Button* button, bool clicks, void (RenderScene::*action)());
    void editButtonCallback();
    void saveButtonCallback();
    void cameraButtonCallback() { closeScene("camera"); }
    void galleryButtonCallback() { closeScene("gallery"); }
    void reapplySliders();
    void applyBorder(const std::string& key);
    // Saving's end: the saved flag from what the Java side wrote (RenderSaving.cpp).
    void awaitSaveOutcome(const std::string& name);
    void finishSave(bool written);
    // The picture now looks other than when it was last saved.
    void markChanged();

    std::unique_ptr<RenderManager> pipe_;
    eng::RefPtr<eng::Sprite> picture_;
    eng::RefPtr<eng::Sprite> border_;
    int brightness_ = 0;
    int contrast_ = 100;
    bool saved_ = false;
    eng::EventDispatcher::ListenerId backListener_ = 0; // the back key, while the screen is on stage
    bool saving_ = false;
    // Changes made so far, and their count when the running save composed its picture: the
    // writing can end after the progress dialog has gone, and a change made meanwhile is not
    // in the saved picture.
    unsigned changes_ = 0;
    unsigned changesSaved_ = 0;
    std::string pendingDestination_;
    eng::ui::Widget* imagePanel_ = nullptr;
    eng::ui::Widget* blackCover_ = nullptr;
    eng::RefPtr<eng::ActionTimeline> timeline_;
    eng::RefPtr<eng::Node> savingLayer_;
    Clock clock_;
};
