// Sections: constants and the scroll bar node; geometry and jumps; moves by themselves
// (scrollTo, inertia, spring back) and the per-frame step; touches (own and taken over).
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/gl/GLObject.h"
#include "engine/scene/Director.h"

namespace eng::ui {
namespace {

// Fixed constants, so that the same gesture on the stepped clock always moves the same way.
constexpr float kPullResistance = 0.5f;   // past an end, the content follows the finger at this rate
constexpr double kVelocityWindow = 0.1;   // the release speed is that of the moves of the last 0.1 s
constexpr double kTimeSlack = 1e-6;      // sums of frame intervals land a hair either side of the window
constexpr float kMaxSpeed = 6000;         // points per second
constexpr float kMinSpeed = 10;           // slower than this, coasting stops
constexpr float kFriction = 2.5f;         // coasting speed falls by e^-2.5 per second
constexpr float kOverscrollFriction = 12; // coasting past an end brakes much harder...
constexpr float kOverscrollSpring = 150;  // ...and is pulled back (points per second, per second, per point)
constexpr float kBounceBackTime = 0.3f;
constexpr float kBarHoldTime = 0.2f; // the bar stays this long after the content rests,
constexpr float kBarFadeTime = 0.3f; // then fades out over this
constexpr float kBarMargin = 2;      // from the view's edges
const char* const kStepKey = "__scroll_step";

float dragAxis(float pos, float d, float lo, float hi, bool bounce) {
    float next = pos + d;
    if (!bounce) return std::clamp(next, lo, hi);
    // The part of the move that goes further past an end follows at reduced rate.
    if (d > 0 && next > hi) {
        float inside = std::max(hi - pos, 0.f);
        return pos + inside + (d - inside) * kPullResistance;
    }
    if (d < 0 && next < lo) {
        float inside = std::max(pos - lo, 0.f);
        return pos - inside + (d + inside) * kPullResistance;
    }
    return next;
}

uint8_t mul(uint8_t a, uint8_t b) { return uint8_t(unsigned(a) * b / 255); }

} // namespace

// Draws the bars over the content, inside the view's clip.
class ScrollView::Bar : public Node {
public:
    explicit Bar(ScrollView* owner) : owner_(owner) {}
    const char* getTypeName() const override { return "ScrollBar"; }

    void draw(Renderer& r, const Affine& t, Color4B color) override {
        const ScrollView& s = *owner_;
        float visibility = s.getScrollBarVisibility();
        if (visibility <= 0 || color.a == 0) return;
        Size view = s.getContentSize(), inner = s.getInnerContainerSize();
        Vec2 pos = s.getInnerContainerPosition(), lowest = s.getMinInnerContainerPosition();
        float w = s.barWidth_;
        uint8_t alpha = uint8_t(std::lround(mul(color.a, s.barOpacity_) * visibility));
        Color4B c{mul(s.barColor_.r, color.r), mul(s.barColor_.g, color.g), mul(s.barColor_.b, color.b), alpha};
        int radiusPx = std::max(1, int(std::lround(w * 0.5f * contentScaleFactor())));
        float insetPx = float(radiusPx);
        auto drawBar = [&](Rect box) {
            drawFilledRect(r, t, box, roundedMask(radiusPx), {insetPx, insetPx, insetPx, insetPx}, w * 0.5f,
                           [c](Vec2) { return c; });
        };
        // The bar's length shows how much of the content is in view; pulled past an end it
        // shrinks by the overshoot, as the content visibly runs out.
        auto length = [&](float track, float viewLen, float innerLen, float over) {
            return std::max(std::max(track * viewLen / innerLen, 2 * w) - std::abs(over), w);
        };
        if (s.scrollsVertically() && inner.height > view.height + 0.5f) {
            float track = view.height - 2 * kBarMargin;
            float over = pos.y < lowest.y ? lowest.y - pos.y : std::max(pos.y, 0.f);
            float len = length(track, view.height, inner.height, over);
            float f = std::clamp((pos.y - lowest.y) / -lowest.y, 0.f, 1.f); // 0 at the top, 1 at the bottom
            float top = view.height - kBarMargin - f * (track - len);
            drawBar(Rect(view.width - kBarMargin - w, top - len, w, len));
        }
        if (s.scrollsHorizontally() && inner.width > view.width + 0.5f) {
            float track = view.width - 2 * kBarMargin;
            float over = pos.x > 0 ? pos.x : std::max(lowest.x - pos.x, 0.f);
            float len = length(track, view.width, inner.width, over);
            float f = std::clamp(pos.x / lowest.x, 0.f, 1.f); // 0 at the left, 1 at the right
            drawBar(Rect(kBarMargin + f * (track - len), kBarMargin, len, w));
        }
    }

private:
    ScrollView* owner_;
};

ScrollView::ScrollView() {
    setClippingEnabled(true);
    setTouchEnabled(true);
    inner_ = Panel::create();
    inner_->setAnchorPoint({0, 0});
    addChild(inner_);
    barNode_ = makeRef<Bar>(this);
    addChild(barNode_, INT_MAX);
}

ScrollView::~ScrollView() = default;

RefPtr<ScrollView> ScrollView::create() { return RefPtr<ScrollView>::adopt(new ScrollView()); }

// ---- Geometry and jumps ----

void ScrollView::setDirection(Direction direction) {
    direction_ = direction;
    if (dragging_ || pressed_) fingerLost();
}

Vec2 ScrollView::getMinInnerContainerPosition() const {
    Size view = getContentSize(), inner = inner_->getContentSize();
    return {std::min(view.width - inner.width, 0.f), std::min(view.height - inner.height, 0.f)};
}

Vec2 ScrollView::clampToEnds(Vec2 p) const {
    Vec2 lowest = getMinInnerContainerPosition();
    return {std::clamp(p.x, lowest.x, 0.f), std::clamp(p.y, lowest.y, 0.f)};
}

void ScrollView::setContentSize(Size size) {
    Size oldView = getContentSize(), oldInner = inner_->getContentSize();
    Panel::setContentSize(size);
    inner_->setContentSize({std::max(requestedInner_.width, size.width), std::max(requestedInner_.height, size.height)});
    keepTopAfterResize(oldView.height, oldInner);
}

void ScrollView::setInnerContainerSize(Size size) {
    requestedInner_ = size;
    Size view = getContentSize(), oldInner = inner_->getContentSize();
    inner_->setContentSize({std::max(size.width, view.width), std::max(size.height, view.height)});
    keepTopAfterResize(view.height, oldInner);
}

void ScrollView::keepTopAfterResize(float oldViewHeight, Size oldInner) {
    Vec2 p = inner_->getPosition();
    float topGap = p.y + oldInner.height - oldViewHeight; // 0 while the top of the content shows
    p.y = getContentSize().height - inner_->getContentSize().height + topGap;
    if (!pressed_) p = clampToEnds(p);
    moveInnerTo(p, true);
}

void ScrollView::setInnerContainerPosition(Vec2 position) { moveInnerTo(position); }

void ScrollView::jumpToTop() { jumpToPercentVertical(0); }
void ScrollView::jumpToBottom() { jumpToPercentVertical(100); }
void ScrollView::jumpToLeft() { jumpToPercentHorizontal(0); }
void ScrollView::jumpToRight() { jumpToPercentHorizontal(100); }

namespace {
float verticalAt(float percent, float lowest) { return lowest * (1 - std::clamp(percent, 0.f, 100.f) / 100); }
float horizontalAt(float percent, float lowest) { return lowest * std::clamp(percent, 0.f, 100.f) / 100; }
} // namespace

void ScrollView::jumpToPercentVertical(float percent) { scrollToPercentVertical(percent, 0); }
void ScrollView::jumpToPercentHorizontal(float percent) { scrollToPercentHorizontal(percent, 0); }
void ScrollView::jumpToPercentBothDirection(Vec2 percent) { scrollToPercentBothDirection(percent, 0); }
void ScrollView::scrollToTop(float seconds, bool attenuated) { scrollToPercentVertical(0, seconds, attenuated); }
void ScrollView::scrollToBottom(float seconds, bool attenuated) { scrollToPercentVertical(100, seconds, attenuated); }
void ScrollView::scrollToLeft(float seconds, bool attenuated) { scrollToPercentHorizontal(0, seconds, attenuated); }
void ScrollView::scrollToRight(float seconds, bool attenuated) {
    scrollToPercentHorizontal(100, seconds, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    Vec2 p = clampToEnds(getInnerContainerPosition());
    p.y = verticalAt(percent, getMinInnerContainerPosition().y);
    scrollToInnerContainerPosition(p, seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    Vec2 p = clampToEnds(getInnerContainerPosition());
    p.x = horizontalAt(percent, getMinInnerContainerPosition().x);
    scrollToInnerContainerPosition(p, seconds, attenuated);
}

void ScrollView::scrollToPercentBothDirection(Vec2 percent, float seconds, bool attenuated) {
    Vec2 lowest = getMinInnerContainerPosition();
    scrollToInnerContainerPosition({horizontalAt(percent.x, lowest.x), verticalAt(percent.y, lowest.y)}, seconds,
                                   attenuated);
}

void ScrollView::scrollToInnerContainerPosition(Vec2 position, float seconds, bool attenuated) {
    startAutoScroll(clampToEnds(position), seconds, attenuated);
}

float ScrollView::getScrolledPercentVertical() const {
    float lowest = getMinInnerContainerPosition().y;
    return lowest == 0 ? 0 : (1 - getInnerContainerPosition().y / lowest) * 100;
}

float ScrollView::getScrolledPercentHorizontal() const {
    float lowest = getMinInnerContainerPosition().x;
    return lowest == 0 ? 0 : getInnerContainerPosition().x / lowest * 100;
}

void ScrollView::setScrollBarEnabled(bool enabled) {
    barEnabled_ = enabled;
    barNode_->setVisible(enabled);
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
    barAutoHide_ = enabled;
    if (!enabled) barVisibility_ = 1;
}

void ScrollView::dispatchEvent(EventType type) {
    if (!eventCallback_) return;
    auto callback = eventCallback_; // the handler may replace itself
    callback(this, type);
}

void ScrollView::moveInnerTo(Vec2 p, bool resized) {
    Vec2 old = inner_->getPosition();
    if (old == p && !resized) return;
    RefPtr<ScrollView> keep(this);
    inner_->setPosition(p);
    // A change of size that shifts the content is layout, not scrolling: no bar, no events.
    if (old != p && !resized) {
        barVisibility_ = 1, barIdle_ = 0;
        dispatchEvent(EventType::Scrolling);
        Vec2 lowest = getMinInnerContainerPosition();
        if (old.y > lowest.y && p.y <= lowest.y) dispatchEvent(EventType::ScrollToTop);
        if (old.y < 0 && p.y >= 0) dispatchEvent(EventType::ScrollToBottom);
        if (old.x < 0 && p.x >= 0) dispatchEvent(EventType::ScrollToLeft);
        if (old.x > lowest.x && p.x <= lowest.x) dispatchEvent(EventType::ScrollToRight);
    }
    onInnerContainerMoved();
}

// ---- Moves by themselves ----

void ScrollView::startAutoScroll(Vec2 target, float seconds, bool attenuated) {
    inertia_ = false;
    autoScroll_ = {};
    if (seconds <= 0 || target == getInnerContainerPosition()) {
        RefPtr<ScrollView> keep(this);
        moveInnerTo(target);
        dispatchEvent(EventType::AutoscrollEnded);
        onAutoScrollEnded();
        settleIfResting();
        return;
    }
    autoScroll_ = {true, attenuated, getInnerContainerPosition(), target, seconds, 0};
    inMotion_ = true;
}

void ScrollView::stopAutoScroll() {
    autoScroll_ = {};
    inertia_ = false;
    velocity_ = {};
    settleIfResting();
}

bool ScrollView::startBounceBack() {
    Vec2 p = getInnerContainerPosition(), to = clampToEnds(p);
    if (to == p) return false;
    if (!bounce_) {
        moveInnerTo(to);
        return false;
    }
    RefPtr<ScrollView> keep(this);
    if (p.y < to.y) dispatchEvent(EventType::BounceTop);
    if (p.y > to.y) dispatchEvent(EventType::BounceBottom);
    if (p.x > to.x) dispatchEvent(EventType::BounceLeft);
    if (p.x < to.x) dispatchEvent(EventType::BounceRight);
    startAutoScroll(to, kBounceBackTime, true);
    return true;
}

void ScrollView::onFingerReleased(Vec2 velocity) {
    if (startBounceBack()) return;
    if (inertiaEnabled_ && velocity.length() >= kMinSpeed) {
        inertia_ = true;
        velocity_ = velocity;
        inMotion_ = true;
    }
}

void ScrollView::stepAutoScroll(float dt) {
    AutoScroll& a = autoScroll_;
    a.elapsed += dt;
    float t = a.elapsed / a.duration;
    if (t > 0.9999f) t = 1; // frames of a float interval may fall a hair short of the duration
    float k = a.attenuated ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
    Vec2 target = a.to;
    moveInnerTo(t >= 1 ? target : a.from + (a.to - a.from) * k);
    if (t < 1 || !autoScroll_.active) return;
    autoScroll_ = {};
    dispatchEvent(EventType::AutoscrollEnded);
    onAutoScrollEnded();
}

void ScrollView::stepInertia(float dt) {
    Vec2 p = getInnerContainerPosition(), lowest = getMinInnerContainerPosition();
    auto axis = [&](float& pos, float& v, float lo) {
        if (v == 0) return;
        pos += v * dt;
        float over = pos < lo ? pos - lo : pos > 0 ? pos : 0;
        if (over == 0) {
            v *= std::exp(-kFriction * dt);
            if (std::abs(v) < kMinSpeed) v = 0;
        } else if (!bounce_) {
            pos = std::clamp(pos, lo, 0.f);
            v = 0;
        } else {
            v = v * std::exp(-kOverscrollFriction * dt) - over * kOverscrollSpring * dt;
            if (v * over <= 0) v = 0; // turned back: the spring back takes over
        }
    };
    axis(p.x, velocity_.x, lowest.x);
    axis(p.y, velocity_.y, lowest.y);
    moveInnerTo(p);
    if (velocity_.x != 0 || velocity_.y != 0) return;
    inertia_ = false;
    startBounceBack();
}

void ScrollView::stepScrollBar(float dt) {
    if (!barAutoHide_) {
        barVisibility_ = 1;
        return;
    }
    if (dragging_ || autoScroll_.active || inertia_) {
        barIdle_ = 0;
        return;
    }
    barIdle_ += dt;
    if (barIdle_ > kBarHoldTime) barVisibility_ = std::max(0.f, barVisibility_ - dt / kBarFadeTime);
}

void ScrollView::settleIfResting() {
    if (!inMotion_ || pressed_ || autoScroll_.active || inertia_) return;
    inMotion_ = false;
    dispatchEvent(EventType::ScrollingEnded);
}

void ScrollView::step(float dt) {
    RefPtr<ScrollView> keep(this);
    // A touch we were following can end unheard (the child holding it was removed).
    if (pressed_ && !Director::getInstance().getEventDispatcher().hasTouch()) fingerLost();
    if (!pressed_) {
        if (autoScroll_.active) stepAutoScroll(dt);
        else if (inertia_) stepInertia(dt);
        settleIfResting();
    }
    stepScrollBar(dt);
}

void ScrollView::onEnter() {
    Panel::onEnter();
    schedule([this](float dt) { step(dt); }, 0, kStepKey);
}

void ScrollView::onExit() {
    Panel::onExit();
    // Taken off the stage mid-drag: the touch is gone for this view (the widget base drops it too).
    pressed_ = dragging_ = false;
    samples_.clear();
}

// ---- Touches ----

bool ScrollView::passedThreshold(Vec2 d) const {
    switch (direction_) {
    case Direction::Vertical: return std::abs(d.y) > dragThreshold_;
    case Direction::Horizontal: return std::abs(d.x) > dragThreshold_;
    case Direction::Both: return d.length() > dragThreshold_;
    case Direction::None: return false;
    }
    return false;
}

void ScrollView::addSample(Vec2 at) {
    double now = Director::getInstance().getTotalTime();
    samples_.push_back({now, at});
    // Keep one sample at least as old as the window, as the baseline of the release speed.
    while (samples_.size() > 2 && samples_[1].time <= now - kVelocityWindow + kTimeSlack)
        samples_.erase(samples_.begin());
}

Vec2 ScrollView::releaseVelocity() const {
    if (samples_.size() < 2) return {};
    double now = samples_.back().time;
    const Sample* base = &samples_.front();
    for (const Sample& s : samples_)
        if (s.time <= now - kVelocityWindow + kTimeSlack) base = &s;
    // Moves within one frame count as spread over that frame.
    double span = std::max(now - base->time, Director::getInstance().getAnimationInterval());
    Vec2 v = (samples_.back().at - base->at) / float(span);
    if (!scrollsHorizontally()) v.x = 0;
    if (!scrollsVertically()) v.y = 0;
    v.x = std::clamp(v.x, -kMaxSpeed, kMaxSpeed);
    v.y = std::clamp(v.y, -kMaxSpeed, kMaxSpeed);
    return v;
}

void ScrollView::fingerDown(const Touch& touch) {
    autoScroll_ = {};
    inertia_ = false;
    velocity_ = {};
    pressed_ = true;
    dragging_ = false;
    pressTouch_ = lastTouch_ = toLocal(touch.location);
    samples_.clear();
    addSample(pressTouch_);
}

void ScrollView::dragBy(Vec2 d) {
    Vec2 p = getInnerContainerPosition(), lowest = getMinInnerContainerPosition();
    if (scrollsHorizontally()) p.x = dragAxis(p.x, d.x, lowest.x, 0, bounce_);
    if (scrollsVertically()) p.y = dragAxis(p.y, d.y, lowest.y, 0, bounce_);
    moveInnerTo(p);
}

bool ScrollView::follow(const Touch& touch, bool startNow) {
    Vec2 local = toLocal(touch.location);
    if (!dragging_) {
        if (!startNow && !passedThreshold(local - pressTouch_)) {
            lastTouch_ = local;
            addSample(local);
            return false;
        }
        RefPtr<ScrollView> keep(this);
        dragging_ = true;
        inMotion_ = true;
        dispatchEvent(EventType::ScrollingBegan);
        // The content catches up with the finger: it moves by the whole way from the press.
        lastTouch_ = pressTouch_;
    }
    dragBy(local - lastTouch_);
    lastTouch_ = local;
    addSample(local);
    return true;
}

void ScrollView::fingerUp(const Touch& touch) {
    if (!pressed_) return;
    RefPtr<ScrollView> keep(this);
    pressed_ = false;
    Vec2 v;
    if (dragging_) {
        Vec2 local = toLocal(touch.location);
        if (local != lastTouch_) dragBy(local - lastTouch_);
        lastTouch_ = local;
        addSample(local);
        v = releaseVelocity();
        dragging_ = false;
    }
    samples_.clear();
    // Also without a drag: the content may have been grabbed while springing back.
    onFingerReleased(v);
    settleIfResting();
}

void ScrollView::fingerLost() {
    RefPtr<ScrollView> keep(this);
    pressed_ = false;
    dragging_ = false;
    samples_.clear();
    onFingerReleased({});
    settleIfResting();
}

bool ScrollView::onTouchBegan(const Touch& touch) {
    if (!isEnabled() || !isTouchEnabled() || !hitTest(touch.location)) return false;
    fingerDown(touch);
    return Widget::onTouchBegan(touch);
}

void ScrollView::onTouchMoved(const Touch& touch) {
    if (!isTouching()) return;
    RefPtr<ScrollView> keep(this);
    if (!pressed_ || !follow(touch, false)) {
        Widget::onTouchMoved(touch); // ancestors watch and may take the drag over
        return;
    }
    // Dragging: the drag is ours, ancestors do not get to take it over.
    bool propagate = isPropagateTouchEvents();
    setPropagateTouchEvents(false);
    Widget::onTouchMoved(touch);
    setPropagateTouchEvents(propagate);
}

void ScrollView::onTouchEnded(const Touch& touch) {
    if (!isTouching()) return;
    RefPtr<ScrollView> keep(this);
    Widget::onTouchEnded(touch); // handlers see isScrolling() of the gesture that ends
    fingerUp(touch);
}

void ScrollView::onTouchCancelled(const Touch& touch) {
    if (!isTouching()) return;
    RefPtr<ScrollView> keep(this);
    Widget::onTouchCancelled(touch);
    fingerLost();
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) {
    RefPtr<ScrollView> keep(this);
    auto passUp = [&] { Widget::interceptTouchEvent(type, sender, touch); };
    if (!isEnabled() || !isTouchEnabled() || direction_ == Direction::None) {
        passUp();
        return;
    }
    switch (type) {
    case TouchEventType::Began:
        fingerDown(touch);
        passUp();
        return;
    case TouchEventType::Moved:
    {
        if (!pressed_) {
            passUp();
            return;
        }
        Vec2 local = toLocal(touch.location);
        if (passedThreshold(local - pressTouch_)) {
            takingOver_ = true;
            bool took = takeOverTouch(); // the child is cancelled inside; that Canceled is ignored below
            takingOver_ = false;
            if (took) {
                follow(touch, true);
                return;
            }
        }
        lastTouch_ = local;
        addSample(local);
        passUp();
        return;
    }
    case TouchEventType::Ended:
        fingerUp(touch);
        passUp();
        return;
    case TouchEventType::Canceled:
        if (takingOver_) return; // the touch goes on, held by this view now
        if (pressed_) fingerLost();
        passUp();
        return;
    }
}

} // namespace eng::ui
