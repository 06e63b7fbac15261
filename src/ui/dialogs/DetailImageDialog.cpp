/*
 * Shows a panel built from a layout and later fills its frame with a picture fetched over HTTP.
 * loadImage() sends the request, and its completion passes the response to onImageArrived(), which
 * puts a sprite into the panel. A touch and the back key both end in panelButtonCallback(), which
 * announces the close and then detaches the dialog. The flag open_ ties these paths together: once
 * it is false, a late response is dropped before it reaches the dialog.
 */
#include "ui/dialogs/DetailImageDialog.h"

#include "app/events/Events.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"
#include "engine/layout/NodeLookup.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "ui/dialogs/MessageDialog.h"

using namespace eng;

RefPtr<DetailImageDialog> DetailImageDialog::create() {
    auto dialog = RefPtr<DetailImageDialog>::adopt(new DetailImageDialog());
    return dialog->init() ? dialog : nullptr;
}

// Covers a dialog destroyed without closeLayer(): a pending completion holds a plain this and may
// use it only while the flag is true.
DetailImageDialog::~DetailImageDialog() { *open_ = false; }

bool DetailImageDialog::init() {
    RefPtr<Node> root = loadCentredLayout("DetailImageDialog.csb");
    if (!root) return false;
    panel_ = findNodeByName<ui::Widget>(root, "panel");
    frame_ = panel_ ? findNodeByName(panel_, "panel_image") : nullptr;
    if (!frame_) return false;
    panel_->setTouchEnabled(true);
    panel_->setTouchCallback([this](ui::Widget*, ui::TouchEventType type) {
        if (type == ui::TouchEventType::Ended) panelButtonCallback();
    });
    Director::getInstance().getEventDispatcher().addKeyboardListener(
        [this](KeyCode key, bool released) {
            if (released && key == KeyCode::Back) panelButtonCallback();
        },
        this);
    addChild(root);
    return true;
}

void DetailImageDialog::panelButtonCallback() {
    // A listener of the event may drop the last other reference, so this one keeps the dialog
    // alive until closeLayer() has run.
    RefPtr<DetailImageDialog> keep(this);
    const std::string closed = events::kDialogClosed;
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kCloseDialogEvent,
                                                                     events::textPayload(closed));
    closeLayer();
}

void DetailImageDialog::closeLayer() {
    *open_ = false;
    removeFromParent();
}

void DetailImageDialog::loadImage(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    // The completion holds the flag, not the dialog: it may be released on the worker thread,
    // and node references are counted without locks.
    request.callback = [this, open = open_](HttpClient*, HttpResponse* response) {
        if (*open && response) onImageArrived(*response);
    };
    HttpClient::getInstance().send(std::move(request));
}

void DetailImageDialog::onImageArrived(const HttpResponse& response) {
    if (!response.succeeded || response.status != 200) return;
    DecodeResult decoded = decodeImage(response.body);
    if (!decoded.image) return;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(*decoded.image);
    RefPtr<Sprite> sprite = texture ? Sprite::createWithTexture(texture) : nullptr;
    if (!sprite) return;
    // Stretched over the frame's rectangle, whatever the picture's own proportions.
    sprite->setAnchorPoint(frame_->getAnchorPoint());
    sprite->setPosition(frame_->getPosition());
    sprite->setContentSize(frame_->getContentSize());
    // An earlier picture goes only now that its replacement is ready, so a failed download leaves
    // it showing. With two downloads under way, the last to arrive wins.
    if (image_) image_->removeFromParent();
    image_ = sprite.get();
    panel_->addChild(sprite);
}
