#pragma once
// A progress bar: the first `percent` of its width filled, from the left or from the right,
// with a picture (cut, or sliced and stretched) or, without one, with a plain colour (the
// node's colour and opacity). Percent is clamped to 0..100.
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right }; // the side the fill grows from

    static RefPtr<LoadingBar> create();
    static RefPtr<LoadingBar> create(const std::string& name, float percent = 0,
                                     PictureSource source = PictureSource::File);

    bool loadTexture(const std::string& name, PictureSource source = PictureSource::File);
    void removeTexture() { picture_.clear(); }
    void setScale9Enabled(bool enabled) { picture_.setSliced(enabled); }
    void setCapInsets(const Insets& insets) { picture_.setInsets(insets); }
    void setContentSize(Size size) override;

    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "LoadingBar"; }
    std::string getDescriptionText() const override;

protected:
    LoadingBar();

private:
    bool customSize_ = false;
    float percent_ = 0;
    Direction direction_ = Direction::Left;
    Picture picture_;
};

} // namespace eng::ui
