#pragma once
// The base of every widget: a node that can take touches. A touch-enabled widget listens to
// the engine's dispatcher through a listener tied to it, so the topmost widget under the
// finger gets the touch first and, swallowing by default, keeps it from what lies below.
//
// Phases reach the touch callback as Began, Moved, Ended and Canceled; Ended means the finger
// left the screen inside the widget, and a release outside it arrives as Canceled, so a
// handler that acts on Ended acts only on a release inside. The click callback runs on that
// release inside.
//
// Looks: a disabled widget (setEnabled(false)) takes no touches and shows its disabled look;
// setBright(false) shows the disabled look on a widget that still takes touches; while a touch
// that began on it is inside it, it is highlighted (the pressed look).
//
// Scrolling parents: each phase is also offered to the nearest widget ancestor through
// interceptTouchEvent() (and on up while widgets propagate). A scrolling ancestor that sees a
// drag go far enough calls takeOverTouch(): the child gets Canceled and the ancestor's own
// listener receives the rest of the touch.
#include <functional>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"

namespace eng::ui {

enum class TouchEventType { Began, Moved, Ended, Canceled };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget*, TouchEventType)>;
    using ClickCallback = std::function<void(Widget*)>;
    enum class Look { Normal, Pressed, Disabled };

    static RefPtr<Widget> create();
    ~Widget() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    Look getLook() const;

    // A swallowed touch is not offered to the listeners below this one (on by default).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // Whether this widget passes its touch phases on to its widget ancestors (on by default).
    void setPropagateTouchEvents(bool propagate) { propagate_ = propagate; }
    bool isPropagateTouchEvents() const { return propagate_; }

    // One callback of each kind; a new one replaces the old, an empty one removes it.
    void setTouchCallback(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void setClickCallback(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // Whether a touch at this world point is on the widget: it and every ancestor visible, the
    // point inside its rectangle and inside every clipping ancestor.
    virtual bool hitTest(Vec2 worldPoint) const;
    // The point inside the widget's own rectangle (content size, any transform).
    bool containsWorldPoint(Vec2 worldPoint) const;
    // Clipping widgets (panels with clipping on) cut touches as they cut drawing.
    virtual bool clipsChildren() const { return false; }
    // The point inside every clipping ancestor's rectangle.
    bool isInsideClippingAncestors(Vec2 worldPoint) const;

    // Where the current or last touch began, last moved and ended, in world points.
    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }
    // Holding a touch that began on it (or that it took over).
    bool isTouching() const { return touching_; }

    // A touch phase of a descendant; the default passes it further up when propagating.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch);
    // Makes this widget the holder of the current touch; whoever held it gets Canceled. False
    // when this widget takes no touches.
    bool takeOverTouch();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    const char* getTypeName() const override { return "Widget"; }

protected:
    Widget();
    // The touch handling proper; subclasses extend these and call the base.
    virtual bool onTouchBegan(const Touch& touch);
    virtual void onTouchMoved(const Touch& touch);
    virtual void onTouchEnded(const Touch& touch);
    virtual void onTouchCancelled(const Touch& touch);
    // Called whenever getLook() may have changed.
    virtual void onLookChanged() {}

    // Draws the widget and its descendants cut to its own rectangle.
    void visitClipped(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor);
    void fireTouchEvent(TouchEventType type);
    void propagateTouchEvent(TouchEventType type, const Touch& touch);
    Widget* getWidgetParent() const;

private:
    void registerListener();
    void unregisterListener();

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool touching_ = false;
    bool reregister_ = false; // the listener's swallowing changed while a touch was held
    EventDispatcher::ListenerId listener_ = 0;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
};

} // namespace eng::ui
