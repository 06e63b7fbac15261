/*
 * Runs a screen with two states, a thumbnail grid and a page view over it, told apart by whether
 * the image panel is visible. init() wires the layout, and the grid is made once the enter
 * transition has finished. A selection event from the grid leads through onImageSelected() to
 * initGalleryPage(), whose animation ends in onImageReady(), where the neighbouring pictures are
 * loaded. From then on update() follows the current page and moves the window of loaded pages,
 * while touches on the view are sorted into taps. closePageView() undoes all of this and brings
 * back the grid.
 */
#include "gallery/screen/GalleryScene.h"

#include "app/events/Events.h"
#include "app/plugins/PluginKit.h"
#include "app/screens/Screens.h"
#include "engine/device/Device.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "gallery/screen/GalleryPages.h"
#include "gallery/thumbnails/GalleryViewLayer.h"
#include "ui/dialogs/MessageDialog.h"

using namespace eng;
using ui::TouchEventType;

namespace {

constexpr float kVibrationSeconds = 0.02f;
constexpr const char* kSingleTap = "singleTap";

} // namespace

// --- making

GalleryScene::GalleryScene() = default;
// Defined here, where GalleryPages is a complete type: the header just declares that class, and
// the unique_ptr needs its full definition to delete it.
GalleryScene::~GalleryScene() = default;

RefPtr<GalleryScene> GalleryScene::create() {
    auto scene = RefPtr<GalleryScene>::adopt(new GalleryScene());
    return scene->init() ? scene : nullptr;
}

bool GalleryScene::init() {
    setName("GalleryScene");
    setBackgroundColor({35, 35, 35});
    screens::addInterfaceDirectory();
    RefPtr<Node> root = loadCentredLayout(kLayoutFile);
    if (!root) return false;

    gridPanel_ = findNodeByName<ui::Widget>(root, "panel_grid");
    box_ = findNodeByName<ui::Widget>(root, "panel_box");
    imagePanel_ = findNodeByName<ui::Widget>(root, "panel_image");
    controls_ = findNodeByName<ui::Widget>(root, "panel_control");
    pageView_ = imagePanel_ ? findNodeByName<ui::PageView>(imagePanel_, "pageview_image") : nullptr;
    auto* navigation = findNodeByName<ui::Widget>(root, "panel_realsize");
    auto* camera = navigation ? findNodeByName<ui::Button>(navigation, "button_camera") : nullptr;
    auto* close = imagePanel_ ? findNodeByName<ui::Button>(imagePanel_, "button_close") : nullptr;
    auto button = [this](const char* name) { return controls_ ? findNodeByName<ui::Button>(controls_, name) : nullptr; };
    ui::Button *save = button("button_save"), *share = button("button_share"), *remove = button("button_delete"),
               *info = button("button_info");
    // The rest of the class uses these widgets without a test. The empty notice is looked up after
    // this check because a layout may lack it, and showEmptyNotice() allows for that.
    if (!gridPanel_ || !box_ || !pageView_ || !camera || !close || !save || !share || !remove || !info) return false;
    emptyNotice_ = findNodeByName<ui::Text>(root, "text_empty");

    gridPanel_->setVisible(true);
    box_->setVisible(false);
    imagePanel_->setVisible(false);
    controls_->setVisible(false);
    pages_ = std::make_unique<gallery::GalleryPages>(pageView_);

    attach(camera, &GalleryScene::cameraButtonCallback);
    attach(close, &GalleryScene::closeButtonCallback);
    attach(save, &GalleryScene::saveButtonCallback);
    attach(share, &GalleryScene::shareButtonCallback);
    attach(remove, &GalleryScene::deleteButtonCallback);
    attach(info, &GalleryScene::infoButtonCallback);

    EventDispatcher& events = Director::getInstance().getEventDispatcher();
    events.addCustomEventListener(
        events::kGallerylayerImageSelectedEvent,
        [this](EventCustom* e) { onImageSelected(int(events::payloadNumber(e->getUserData()))); }, this);
    events.addCustomEventListener(events::kImageDeleteDialogEvent, [this](EventCustom*) { onDeleteSelected(); }, this);
    // Whatever is open over the screen, dialogs included (they close on the same release).
    events.addKeyboardListener(
        [this](KeyCode key, bool released) {
            if (!released || key != KeyCode::Back) return;
            RefPtr<GalleryScene> keep(this);
            closeScene();
        },
        this);

    loadTexts(root.get());
    // Read once, before an opening animation has moved the view; each opening ends at this point
    // and closePageView() puts the view back on it.
    pageViewHome_ = pageView_->getPosition();
    addChild(root);
    return true;
}

// A button vibrates when the touch begins and acts when it ends on the button; a canceled touch
// runs no action.
void GalleryScene::attach(ui::Button* button, void (GalleryScene::*action)()) {
    button->setTouchCallback([this, action](ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Began) {
            Device::vibrate(kVibrationSeconds);
        } else if (type == TouchEventType::Ended) {
            RefPtr<GalleryScene> keep(this); // leaving replaces the scene
            (this->*action)();
        }
    });
}

void GalleryScene::loadTexts(Node* root) {
    I18n& texts = I18n::getInstance();
    for (const char* key : {"save", "share", "delete", "info"})
        if (auto* caption = findNodeByName<ui::Text>(controls_, std::string("text_") + key))
            if (auto t = texts.getText(kTexts, key)) caption->setString(*t);
    for (const char* name : {"title", "empty"})
        if (auto* label = findNodeByName<ui::Text>(root, std::string("text_") + name))
            if (auto t = texts.getText(kTexts, name)) label->setString(*t);
    deletionMessage_ = texts.getText(kTexts, "delete_success").value_or("");
    missingMessage_ = texts.getText(kTexts, "missing_picture").value_or("");
}

// --- the grid

void GalleryScene::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    // The transition can finish more than once in the scene's life, and a second grid must not be
    // laid over the first.
    if (grid_) return;
    RefPtr<GalleryViewLayer> grid = GalleryViewLayer::create();
    if (!grid) return;
    grid->setAnchorPoint({0, 0});
    grid->setPosition({0, 0});
    gridPanel_->addChild(grid);
    grid_ = grid.get();
    // The list comes before the grid view, which asks for the number of cells as soon as it is
    // built.
    grid_->initImageList();
    const Size size = gridPanel_->getContentSize();
    grid_->initGridView(size.width, size.height, 0);
    showEmptyNotice();
    Analytics::getInstance().logScreen("galleryScene", "GalleryScene");
}

void GalleryScene::showEmptyNotice() {
    if (emptyNotice_) emptyNotice_->setVisible(grid_ && grid_->getImageListMax() == 0);
}

void GalleryScene::onExit() {
    unscheduleUpdate();
    Scene::onExit();
}

// --- opening a picture

void GalleryScene::onImageSelected(int index) {
    // Indexes come from an event, so they are checked against the list here; initGalleryPage()
    // relies on that. While a picture is open, a further selection is ignored, or the pages would
    // be rebuilt under it.
    if (!grid_ || index < 0 || index >= grid_->getImageListMax() || isPageViewOpen()) return;
    initGalleryPage(index);
}

void GalleryScene::initGalleryPage(int index) {
    // Until the neighbours are in, the close button is ignored (removing the pages under the
    // opening would leave its end nothing to load into).
    loading_ = true;
    pageView_->setVisible(true);
    box_->setVisible(true);
    pageView_->setTouchCallback([this](ui::Widget*, TouchEventType type) { onPageTouchEvent(type); });
    pageView_->setBounceEnabled(true);
    pageView_->setTouchEnabled(true);
    imagePanel_->setVisible(true);

    pictureCount_ = grid_->getImageListMax();
    std::vector<std::string> names;
    for (int i = 0; i < pictureCount_; ++i) names.push_back(grid_->getPicture(i));
    pages_->build(std::move(names));
    pages_->load(index);
    pageView_->setCurrentPageIndex(index);
    // Set along with the view's own index, so that the first update() sees no change of page and
    // does not shift the window.
    currentPage_ = index;

    const Vec2 home = pageViewHome_;
    pageView_->stopAllActions();
    pageView_->setPosition(grid_->getClickPosition());
    pageView_->setScale(kOpenScale);
    // The view grows and moves for 0.4 s, rests for 0.05 s, and then the neighbours are loaded,
    // about 0.45 s after the touch. Loading them as the last step keeps that work out of the
    // animation.
    pageView_->runAction(Sequence::create(
        {Spawn::create({ScaleTo::create(kOpenSeconds, 1), MoveTo::create(kOpenSeconds, home)}),
         MoveTo::create(kSettleSeconds, home), CallFunc::create([this, index] { onImageReady(index); })}));
    scheduleUpdate();
}

// Completes the window around the opened page: for index 4 of ten, 3 and 5 are loaded directly,
// then the two calls below load 6 and 2 and set 1 and 7 to the placeholder. At index 0 the request
// for page -1 does nothing.
void GalleryScene::onImageReady(int index) {
    if (index >= pages_->count()) return;
    loading_ = true;
    pages_->load(index - 1);
    pages_->load(index + 1);
    loadTmpImages(index, true);
    loadTmpImages(index, false);
    loading_ = false;
}

void GalleryScene::loadTmpImages(int current, bool forward) {
    loading_ = true;
    pages_->keepWindow(current, forward);
    loading_ = false;
}

// --- paging

void GalleryScene::update(float dt) {
    Scene::update(dt);
    const int c = pageView_->getCurrentPageIndex();
    // A negative index means the view has no current page. An unchanged one ends the frame here,
    // so the work below runs once per page change.
    if (c < 0 || c == currentPage_) return;
    const bool forward = c > currentPage_;
    currentPage_ = c;
    loadTmpImages(c, forward);
    showControls(false);
}

// --- taps

void GalleryScene::onPageTouchEvent(TouchEventType type) {
    if (type == TouchEventType::Ended) {
        touchDown_ = false;
        // Has to be settled before the singleTap() call below, which reads both flags: a touch
        // that ends while the view scrolls was a swipe and must not toggle the buttons.
        tapClean_ = !pageView_->isScrolling() && !pageView_->isAutoScrolling();
        // A mouse button is often held longer than the tap window: the tap is judged at its end.
        if (tapDue_) {
            tapDue_ = false;
            singleTap();
        }
    } else if (type == TouchEventType::Canceled) {
        touchDown_ = false;
        tapDue_ = false;
    } else if (type == TouchEventType::Began) {
        touchDown_ = true;
        if (tapCount_++ == 0) {
            scheduleOnce([this](float) { singleTap(); }, kTapWindow, kSingleTap);
        } else {
            unschedule(kSingleTap);
            showControls(false);
            tapClean_ = false;
            tapCount_ = 0;
        }
    }
}

void GalleryScene::singleTap() {
    // Reset before the early returns, so that the next touch opens a new tap window instead of
    // counting as the second half of a double tap.
    tapCount_ = 0;
    if (touchDown_) {
        tapDue_ = true;
        return;
    }
    if (!tapClean_) return;
    Device::vibrate(kVibrationSeconds);
    showControls(!controlsShown_);
    tapClean_ = false;
}

void GalleryScene::showControls(bool shown) {
    controls_->setVisible(shown);
    controlsShown_ = shown;
}

// --- closing and leaving

bool GalleryScene::isPageViewOpen() const { return imagePanel_->isVisible(); }

void GalleryScene::closeButtonCallback() {
    if (loading_) return;
    closePageView();
}

// Stops what could still fire later before the pages go: the tap timer would toggle the buttons of
// a closed view, and the opening animation would end in onImageReady(). Stopping that animation
// can leave the view small and out of place, hence the reset of position and scale. Both the close
// button and a successful deletion come through here.
void GalleryScene::closePageView() {
    showControls(false);
    unscheduleUpdate();
    unschedule(kSingleTap);
    tapCount_ = 0;
    tapDue_ = false;
    pageView_->stopAllActions();
    pageView_->setPosition(pageViewHome_);
    pageView_->setScale(1);
    pageView_->setVisible(false);
    box_->setVisible(false);
    imagePanel_->setVisible(false);
    pages_->clear();
}

// Replacing the scene may drop the last reference to this one, so the button and back key handlers
// hold their own while they call it.
void GalleryScene::closeScene() { screens::replaceWith(screens::Screen::Camera); }
