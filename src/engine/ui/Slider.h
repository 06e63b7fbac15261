#pragma once
// A horizontal slider: a track, a progress bar over the part left of the ball, and the ball
// (normal, pressed, disabled pictures). The percent runs from 0 to the maximum (100 unless
// set); a touch anywhere on the slider presses the ball ("ball down") and moves it to the
// finger, and dragging moves it on, each change reported as "percent changed". setPercent
// moves the ball without reporting.
//
// Size: the track picture's size until a size is set from outside. The ball can be larger
// than the track: a touch on the ball counts as on the slider.
#include <functional>
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

enum class SliderEventType { PercentChanged, BallDown, BallUp, BallCanceled };

class Slider : public Widget {
public:
    using EventCallback = std::function<void(Slider*, SliderEventType)>;

    static RefPtr<Slider> create();
    static RefPtr<Slider> create(const std::string& bar, const std::string& ball,
                                 PictureSource source = PictureSource::File);

    void loadBarTexture(const std::string& name, PictureSource source = PictureSource::File);
    void loadProgressBarTexture(const std::string& name, PictureSource source = PictureSource::File);
    void loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          PictureSource source = PictureSource::File);
    void setScale9Enabled(bool enabled);
    void setCapInsets(const Insets& insets); // of the track and the progress bar
    void setContentSize(Size size) override;

    // Clamped to 0..maximum; does not report.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void setMaxPercent(int maximum);
    int getMaxPercent() const { return maxPercent_; }
    // The ball's centre in the slider's own coordinates (marks that follow the ball use it).
    Vec2 getBallPosition() const;

    // One callback; a new one replaces the old.
    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

    bool hitTest(Vec2 worldPoint) const override;
    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "Slider"; }
    std::string getDescriptionText() const override { return std::to_string(percent_); }

protected:
    Slider();
    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;

private:
    Rect ballRect() const;
    int percentAt(Vec2 worldPoint) const;
    void moveTo(Vec2 worldPoint);
    void fire(SliderEventType type);

    bool customSize_ = false;
    int percent_ = 0, maxPercent_ = 100;
    Picture bar_, progress_, ballNormal_, ballPressed_, ballDisabled_;
    EventCallback eventCallback_;
};

} // namespace eng::ui
