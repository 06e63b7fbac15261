#pragma once
// A picture widget: a file or a sprite frame stretched over its content size (or sliced with
// insets). Its size is the picture's until a size is set from outside. Children draw over it,
// so it also serves as a frame that holds other nodes.
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class ImageView : public Widget {
public:
    static RefPtr<ImageView> create();
    static RefPtr<ImageView> create(const std::string& name, PictureSource source = PictureSource::File);

    // False, keeping the old picture, when the name cannot be found.
    bool loadTexture(const std::string& name, PictureSource source = PictureSource::File);
    void setTexture(Texture2D* texture);
    void setSpriteFrame(const SpriteFrame& frame);
    const Picture& getPicture() const { return picture_; }

    void setScale9Enabled(bool enabled) { picture_.setSliced(enabled); }
    bool isScale9Enabled() const { return picture_.isSliced(); }
    void setCapInsets(const Insets& insets) { picture_.setInsets(insets); }
    void setContentSize(Size size) override;
    void resetSizeToPicture();

    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "ImageView"; }
    bool getShownFrame(SpriteFrame& out) const override {
        out = picture_.getFrame();
        return !picture_.empty();
    }

protected:
    ImageView();

private:
    void updateSize();
    bool customSize_ = false;
    Picture picture_;
};

} // namespace eng::ui
