/*
 * Keeps an integer percent between 0 and a maximum of at least 1, and computes the ball's place,
 * the progress fraction and the touch area from it when they are needed. A touch goes through the
 * base widget's handler, then moveTo turns the finger's world point into a percent and reports it
 * only if the number changed. The touch handlers hold a reference to the slider while they run,
 * because a callback may release the last outside one.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

Slider::Slider() {
    anchor_ = {0.5f, 0.5f};
    setTouchEnabled(true);
}

RefPtr<Slider> Slider::create() { return RefPtr<Slider>::adopt(new Slider()); }

RefPtr<Slider> Slider::create(const std::string& bar, const std::string& ball, PictureSource source) {
    auto s = create();
    s->loadBarTexture(bar, source);
    s->loadBallTextures(ball, "", "", source);
    return s;
}

void Slider::loadBarTexture(const std::string& name, PictureSource source) {
    if (name.empty()) bar_.clear();
    else bar_.load(name, source);
    // Goes to Node directly: the slider's own setContentSize would set customSize_, and later
    // track pictures could no longer resize it. Clearing the track keeps the old size.
    if (!customSize_ && !bar_.empty()) Node::setContentSize(bar_.getSize());
}

void Slider::loadProgressBarTexture(const std::string& name, PictureSource source) {
    if (name.empty()) progress_.clear();
    else progress_.load(name, source);
}

void Slider::loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              PictureSource source) {
    auto load = [source](Picture& p, const std::string& name) {
        if (name.empty()) p.clear();
        else p.load(name, source);
    };
    load(ballNormal_, normal);
    load(ballPressed_, pressed);
    load(ballDisabled_, disabled);
}

void Slider::setScale9Enabled(bool enabled) { bar_.setSliced(enabled), progress_.setSliced(enabled); }
void Slider::setCapInsets(const Insets& insets) { bar_.setInsets(insets), progress_.setInsets(insets); }

void Slider::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
}

void Slider::setPercent(int percent) { percent_ = std::clamp(percent, 0, maxPercent_); }

void Slider::setMaxPercent(int maximum) {
    // The minimum of 1 keeps the divisions in getBallPosition and draw away from zero. The percent
    // is kept as a number, not as a share: 80 of 100 stays 80 when the maximum becomes 200, so the
    // ball goes back to 40% of the width.
    maxPercent_ = std::max(1, maximum);
    percent_ = std::min(percent_, maxPercent_);
}

Vec2 Slider::getBallPosition() const {
    return {contentSize_.width * float(percent_) / float(maxPercent_), contentSize_.height / 2};
}

Rect Slider::ballRect() const {
    // The normal picture sets the box for every look, so the touch area does not change when the
    // ball is pressed or disabled.
    Size s = ballNormal_.getSize();
    Vec2 c = getBallPosition();
    return {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height};
}

bool Slider::hitTest(Vec2 p) const {
    if (Widget::hitTest(p)) return true;
    // The ball may stick out of a thin track; with the same visibility and clipping rules.
    return !ballNormal_.empty() && ballRect().contains(convertToNodeSpace(p)) && isVisibleInTree() &&
           isInsideClippingAncestors(p);
}

int Slider::percentAt(Vec2 p) const {
    // Without a width there is nothing to divide by; returning the current percent makes moveTo do
    // nothing.
    if (contentSize_.width <= 0) return percent_;
    float x = convertToNodeSpace(p).x / contentSize_.width;
    // Points past either end give 0 or the maximum. With a width of 200 and a maximum of 10, x =
    // 51 gives 2.55, rounded to 3.
    return int(std::lround(std::clamp(x, 0.f, 1.f) * float(maxPercent_)));
}

void Slider::fire(SliderEventType type) {
    if (!eventCallback_) return;
    // The copy keeps the running function alive if the handler replaces the callback.
    auto callback = eventCallback_;
    callback(this, type);
}

void Slider::moveTo(Vec2 p) {
    int next = percentAt(p);
    if (next == percent_) return;
    // Stored before the report, so a handler that calls getPercent() reads the new value.
    percent_ = next;
    fire(SliderEventType::PercentChanged);
}

bool Slider::onTouchBegan(const Touch& touch) {
    RefPtr<Slider> keep(this);
    if (!Widget::onTouchBegan(touch)) return false;
    fire(SliderEventType::BallDown);
    moveTo(touch.location);
    return true;
}

void Slider::onTouchMoved(const Touch& touch) {
    RefPtr<Slider> keep(this);
    Widget::onTouchMoved(touch);
    // A drag keeps moving the ball wherever the finger goes, on the slider or off it.
    if (isTouching()) moveTo(touch.location);
}

void Slider::onTouchEnded(const Touch& touch) {
    RefPtr<Slider> keep(this);
    // Read before the base handler, which may end the touch; afterwards it could be too late to
    // tell that the ball was held.
    bool held = isTouching();
    Widget::onTouchEnded(touch);
    if (held) fire(SliderEventType::BallUp);
}

void Slider::onTouchCancelled(const Touch& touch) {
    RefPtr<Slider> keep(this);
    bool held = isTouching();
    Widget::onTouchCancelled(touch);
    if (held) fire(SliderEventType::BallCanceled);
}

void Slider::draw(Renderer& r, const Affine& t, Color4B color) {
    Rect box(0, 0, contentSize_.width, contentSize_.height);
    bar_.draw(r, t, box, color);
    progress_.draw(r, t, box, color, float(percent_) / float(maxPercent_));
    // The ball shows pressed while the finger holds it anywhere, not only over the slider.
    const Picture* ball = &ballNormal_;
    // A look without its own picture falls back to the normal ball.
    if (getLook() == Look::Disabled && !ballDisabled_.empty()) ball = &ballDisabled_;
    else if (isTouching() && isEnabled() && !ballPressed_.empty()) ball = &ballPressed_;
    ball->draw(r, t, ballRect(), color);
}

} // namespace eng::ui
