#pragma once
// A layout container: a background (none, a colour, a two-colour gradient, optionally with
// rounded corners, and/or a picture), optional clipping of its children to its rectangle,
// and, when touch enabled, a blocker that takes and swallows every touch on it, so whatever
// lies below a dialog or a panel hears nothing.
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Panel : public Widget {
public:
    enum class BackgroundType { None, Solid, Gradient };

    static RefPtr<Panel> create();

    void setBackgroundType(BackgroundType type) { backgroundType_ = type; }
    BackgroundType getBackgroundType() const { return backgroundType_; }
    // A solid colour (switches the background to Solid).
    void setBackgroundColor(Color3B color);
    // From `start` to `end` along `direction` (switches to Gradient); the default runs from
    // the top down.
    void setBackgroundGradient(Color3B start, Color3B end, Vec2 direction = {0, -1});
    Color3B getBackgroundColor() const { return start_; }
    void setBackgroundOpacity(uint8_t opacity) { backgroundOpacity_ = opacity; }
    uint8_t getBackgroundOpacity() const { return backgroundOpacity_; }
    // Rounds the colour background's corners (points; 0 for square corners).
    void setCornerRadius(float points) { cornerRadius_ = points < 0 ? 0 : points; }
    float getCornerRadius() const { return cornerRadius_; }

    // A picture over the colour, stretched to the panel (or sliced, with insets).
    bool setBackgroundImage(const std::string& name, PictureSource source = PictureSource::File);
    void removeBackgroundImage() { image_.clear(); }
    void setBackgroundImageSliced(bool sliced) { image_.setSliced(sliced); }
    void setBackgroundImageInsets(const Insets& insets) { image_.setInsets(insets); }
    const Picture& getBackgroundImage() const { return image_; }

    // Children (and the panel's own drawing) are cut to the panel's rectangle on screen; with
    // a rotation, to the rectangle's axis-aligned bounds. Touches outside it miss them.
    void setClippingEnabled(bool clipping) { clipping_ = clipping; }
    bool isClippingEnabled() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }

    void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) override;
    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "Panel"; }

protected:
    Panel();

private:
    BackgroundType backgroundType_ = BackgroundType::None;
    Color3B start_, end_;
    Vec2 direction_{0, -1};
    uint8_t backgroundOpacity_ = 255;
    float cornerRadius_ = 0;
    Picture image_;
    bool clipping_ = false;
};

} // namespace eng::ui
