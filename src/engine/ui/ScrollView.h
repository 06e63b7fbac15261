#pragma once
// A clipping view onto a larger inner container that the finger drags vertically,
// horizontally or both. Children go into getInnerContainer(); the container's bottom-left
// corner is its position in the view, so the top of the content shows when that position's
// y is the view height minus the container height, and the end when it is 0.
//
// Touches: a drag that begins on the view's background moves the content once the finger has
// gone the drag threshold along a scrolling axis. A drag that begins on a touchable child (a
// button in a list) stays the child's until it passes the same threshold; then the view takes
// the touch over and the child is cancelled, so taps still reach the child and drags scroll.
// Once a view is dragging it keeps the touch: an enclosing scroll view only takes a drag over
// that the inner one did not want (a sideways drag on a vertical list inside a page view).
//
// Motion runs on the engine's clock in fixed-constant steps, so a stepped clock replays it
// exactly: after release the content coasts on (inertia) and slows down; pulled or coasting
// past an end it springs back when bouncing is on, or stops at the end when it is off.
// jumpTo* move at once; scrollTo* move over a time (eased out when attenuated).
#include <functional>
#include <vector>

#include "engine/ui/Panel.h"

namespace eng::ui {

class ScrollView : public Panel {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class EventType {
        Scrolling,      // the content moved
        ScrollToTop,    // it reached its top end (the top of the content shows) ...
        ScrollToBottom, // ... its bottom end ...
        ScrollToLeft,
        ScrollToRight,
        BounceTop, // pulled or coasting past the top end, it starts to spring back
        BounceBottom,
        BounceLeft,
        BounceRight,
        ScrollingBegan,  // a drag started moving the content
        ScrollingEnded,  // the content came to rest after a drag or a move by itself
        AutoscrollEnded, // a move by itself (scrollTo*, a page snap, a spring back) arrived
    };
    using EventCallback = std::function<void(ScrollView*, EventType)>;

    static RefPtr<ScrollView> create();
    ~ScrollView() override;

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }

    Panel* getInnerContainer() const { return inner_.get(); }
    // At least the view's size on each side. The distance from the content's top to the
    // view's top is kept, so content that grows downwards leaves the visible part in place.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const { return inner_->getContentSize(); }
    // Where the container's bottom-left corner sits in the view; not held to the ends.
    void setInnerContainerPosition(Vec2 position);
    Vec2 getInnerContainerPosition() const { return inner_->getPosition(); }
    // The lowest container position (the top of the content, the right end); the highest is (0, 0).
    Vec2 getMinInnerContainerPosition() const;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // 0 shows the top (left) end, 100 the bottom (right) end.
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(Vec2 percent);
    // Over `seconds` (at once when not positive); the target is held to the ends.
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToLeft(float seconds, bool attenuated = true);
    void scrollToRight(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated = true);
    void scrollToPercentBothDirection(Vec2 percent, float seconds, bool attenuated = true);
    void scrollToInnerContainerPosition(Vec2 position, float seconds, bool attenuated = true);
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    // Ends any move by itself (inertia, scrollTo*, a spring back) where the content is.
    void stopAutoScroll();

    // The finger is moving the content.
    bool isScrolling() const { return dragging_; }
    // The content moves by itself: coasting, scrolling to a target or springing back.
    bool isAutoScrolling() const { return autoScroll_.active || inertia_; }

    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool enabled) { inertiaEnabled_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaEnabled_; }
    // How far (points of this view) a finger goes before the content follows it.
    void setDragThreshold(float points) { dragThreshold_ = points < 0 ? 0 : points; }
    float getDragThreshold() const { return dragThreshold_; }

    // A thin bar along the right edge (vertical) and the bottom edge (horizontal) that shows
    // while the content moves and, when auto-hide is on, fades out shortly after it rests.
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return barEnabled_; }
    void setScrollBarColor(Color3B color) { barColor_ = color; }
    Color3B getScrollBarColor() const { return barColor_; }
    void setScrollBarOpacity(uint8_t opacity) { barOpacity_ = opacity; }
    uint8_t getScrollBarOpacity() const { return barOpacity_; }
    void setScrollBarWidth(float points) { barWidth_ = points; }
    float getScrollBarWidth() const { return barWidth_; }
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const { return barAutoHide_; }
    // How much of the bar shows now, 0 (hidden) to 1 (at its opacity).
    float getScrollBarVisibility() const { return barEnabled_ ? barVisibility_ : 0.f; }

    // One callback; a new one replaces the old, an empty one removes it.
    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

    void setContentSize(Size size) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) override;
    void onEnter() override;
    void onExit() override;
    const char* getTypeName() const override { return "ScrollView"; }

protected:
    ScrollView();
    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;

    // Called after every move of the inner container and every change of its size.
    virtual void onInnerContainerMoved() {}
    // The finger let go (or the touch was lost or taken away) moving at `velocity` (points per
    // second in this view's space, along the scrolling axes; zero unless it was dragging).
    // The default coasts on or springs back.
    virtual void onFingerReleased(Vec2 velocity);
    // A move by itself arrived at its target.
    virtual void onAutoScrollEnded() {}

    // Moves the content towards `target` over `seconds`, eased out when attenuated.
    void startAutoScroll(Vec2 target, float seconds, bool attenuated);
    // Springs back to the nearest position within the ends, if the content is past one.
    bool startBounceBack();
    Vec2 clampToEnds(Vec2 position) const;
    bool isOutOfEnds() const { return clampToEnds(getInnerContainerPosition()) != getInnerContainerPosition(); }
    void dispatchEvent(EventType type);
    bool scrollsVertically() const { return direction_ == Direction::Vertical || direction_ == Direction::Both; }
    bool scrollsHorizontally() const { return direction_ == Direction::Horizontal || direction_ == Direction::Both; }
    // The finger's way from where the current touch began, in this view's space.
    Vec2 getDragDistance() const { return lastTouch_ - pressTouch_; }

private:
    class Bar;
    struct AutoScroll {
        bool active = false;
        bool attenuated = true;
        Vec2 from, to;
        float duration = 0, elapsed = 0;
    };

    void step(float dt);
    void stepAutoScroll(float dt);
    void stepInertia(float dt);
    void stepScrollBar(float dt);
    // All moves of the container go through here (events, edge checks, the bar, the hook).
    void moveInnerTo(Vec2 position, bool resized = false);
    void fingerDown(const Touch& touch);
    void dragBy(Vec2 distance);
    void addSample(Vec2 at);
    Vec2 releaseVelocity() const;
    // Follows the finger; true once the drag has passed the threshold.
    bool follow(const Touch& touch, bool startNow);
    void fingerUp(const Touch& touch);
    void fingerLost();
    bool passedThreshold(Vec2 distance) const;
    Vec2 toLocal(Vec2 world) const { return convertToNodeSpace(world); }
    void settleIfResting();
    void keepTopAfterResize(float oldViewHeight, Size oldInner);

    Direction direction_ = Direction::Vertical;
    RefPtr<Panel> inner_;
    Size requestedInner_;
    bool bounce_ = false;
    bool inertiaEnabled_ = true;
    float dragThreshold_ = 10;

    // The touch.
    bool pressed_ = false;
    bool dragging_ = false;
    bool takingOver_ = false;
    Vec2 pressTouch_, lastTouch_;
    struct Sample {
        double time;
        Vec2 at;
    };
    std::vector<Sample> samples_;

    // Motion by itself.
    AutoScroll autoScroll_;
    bool inertia_ = false;
    Vec2 velocity_;
    bool inMotion_ = false;

    bool barEnabled_ = true;
    bool barAutoHide_ = true;
    Color3B barColor_{166, 166, 166}; // the secondary text grey: seen on dark and light surfaces
    uint8_t barOpacity_ = 180;
    float barWidth_ = 4;
    float barVisibility_ = 0;
    float barIdle_ = 0;
    RefPtr<Node> barNode_;

    EventCallback eventCallback_;
};

} // namespace eng::ui
