#pragma once
// The gallery: the saved pictures as a grid of thumbnails, newest first; touching one opens a
// page view of the display pictures at it, from which a picture is exported, shared, deleted
// or looked at in detail. The camera button and the back key go back to a new camera screen,
// from the grid and from the page view alike.
//
// Taps on the page view: a single tap shows or hides the action buttons, a double tap (a
// second touch within kTapWindow) hides them, and a swipe to another page hides them.
//
// Sections of GalleryScene.cpp: making · the grid · opening a picture · paging · taps ·
// closing and leaving. The actions (export, share, delete, details) are in GalleryActions.cpp.
#include <memory>
#include <string>

#include "engine/scene/Scene.h"

class GalleryViewLayer;
namespace gallery {
class GalleryPages;
}
namespace eng::ui {
class Button;
class PageView;
class Text;
class Widget;
enum class TouchEventType;
} // namespace eng::ui

class GalleryScene : public eng::Scene {
public:
    // Null when the layout or one of its widgets is missing.
    static eng::RefPtr<GalleryScene> create();
    static eng::RefPtr<GalleryScene> createScene() { return create(); }
    ~GalleryScene() override;

    static constexpr const char* kLayoutFile = "GalleryScene.csb";
    static constexpr const char* kTexts = "GalleryScene";
    // The opening: from the touched cell, scaled up from a tenth, then settled in place.
    static constexpr float kOpenSeconds = 0.4f;
    static constexpr float kOpenScale = 0.1f;
    static constexpr float kSettleSeconds = 0.05f;
    static constexpr float kTapWindow = 0.1f;
    static constexpr int kSnackbarDuration = 1200;

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Per frame while the page view is open: follows the page the view is on.
    void update(float dt) override;

    void onImageSelected(int index);
    void initGalleryPage(int index);
    void onImageReady(int index);
    void loadTmpImages(int current, bool forward);
    void onDeleteSelected();
    void onPageTouchEvent(eng::ui::TouchEventType type);
    void singleTap();
    // A new camera screen in place of this one.
    void closeScene();

    void cameraButtonCallback() { closeScene(); }
    void closeButtonCallback();
    void saveButtonCallback();
    void shareButtonCallback();
    void deleteButtonCallback();
    void infoButtonCallback();

    GalleryViewLayer* getGridLayer() const { return grid_; }
    gallery::GalleryPages& getPages() const { return *pages_; }
    eng::ui::PageView* getPageView() const { return pageView_; }
    bool isControlsShown() const { return controlsShown_; }
    bool isLoading() const { return loading_; }
    bool isPageViewOpen() const;
    int getCurrentPage() const { return currentPage_; }

private:
    GalleryScene();
    bool init();
    void attach(eng::ui::Button* button, void (GalleryScene::*action)());
    void loadTexts(eng::Node* root);
    void showControls(bool shown);
    // The page view gone, the grid as it was.
    void closePageView();
    // The picture of the current page; empty while the page view is closed.
    std::string currentPicture() const;
    // Whether the current picture's final file is there; says so on the snackbar when not.
    bool finalPictureAvailable(const std::string& name) const;
    void showEmptyNotice();

    GalleryViewLayer* grid_ = nullptr; // a child of the grid panel
    std::unique_ptr<gallery::GalleryPages> pages_;

    eng::ui::Widget* gridPanel_ = nullptr;
    eng::ui::Widget* box_ = nullptr;
    eng::ui::Widget* imagePanel_ = nullptr;
    eng::ui::Widget* controls_ = nullptr;
    eng::ui::PageView* pageView_ = nullptr;
    eng::ui::Text* emptyNotice_ = nullptr;
    eng::Vec2 pageViewHome_; // where the layout puts the page view

    bool controlsShown_ = false;
    int currentPage_ = 0;
    int pictureCount_ = 0;
    int tapCount_ = 0;
    bool tapClean_ = false;
    bool touchDown_ = false; // a touch on the page view has begun and not ended
    bool tapDue_ = false;    // the tap window passed while the touch was still down
    bool loading_ = true;
    std::string deletionMessage_;
    std::string missingMessage_;
};
