/*
 * Draws one picture over the whole content box and keeps the box at the picture's size until
 * setContentSize fixes another. A successful load or a newly set picture ends in updateSize, which
 * leaves a fixed size alone.
 */
#include "engine/ui/ImageView.h"

namespace eng::ui {

ImageView::ImageView() { anchor_ = {0.5f, 0.5f}; }
RefPtr<ImageView> ImageView::create() { return RefPtr<ImageView>::adopt(new ImageView()); }

RefPtr<ImageView> ImageView::create(const std::string& name, PictureSource source) {
    auto v = create();
    v->loadTexture(name, source);
    return v;
}

bool ImageView::loadTexture(const std::string& name, PictureSource source) {
    if (!picture_.load(name, source)) return false;
    updateSize();
    return true;
}

void ImageView::setTexture(Texture2D* texture) {
    picture_.setTexture(texture);
    updateSize();
}

void ImageView::setSpriteFrame(const SpriteFrame& frame) {
    picture_.setFrame(frame);
    updateSize();
}

void ImageView::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
}

void ImageView::resetSizeToPicture() {
    customSize_ = false;
    updateSize();
}

void ImageView::updateSize() {
    // An empty picture leaves the last size in place. The base method is called directly since the
    // override would set customSize_.
    if (!customSize_ && !picture_.empty()) Node::setContentSize(picture_.getSize());
}

void ImageView::draw(Renderer& r, const Affine& t, Color4B color) {
    picture_.draw(r, t, {0, 0, contentSize_.width, contentSize_.height}, color);
}

} // namespace eng::ui
