/*
 * Turns the dispatcher's touch phases into widget state, looks and callbacks. One dispatcher
 * listener per widget feeds the four onTouch methods; listener_ is 0 while there is none. A touch
 * is held from onTouchBegan or takeOverTouch() until it ends, is cancelled, touches are switched
 * off or the widget leaves the scene, and phases arriving without touching_ are ignored. Widget
 * ancestors are offered a phase before the widget's own callback runs, so one of them can take the
 * touch away first.
 */
#include "engine/ui/Widget.h"

#include "engine/gl/Renderer.h"
#include "engine/scene/Director.h"

namespace eng::ui {
namespace {
EventDispatcher& dispatcher() { return Director::getInstance().getEventDispatcher(); }
} // namespace

Widget::Widget() = default;
Widget::~Widget() = default; // the node's own destructor removes the listener

RefPtr<Widget> Widget::create() { return RefPtr<Widget>::adopt(new Widget()); }

void Widget::registerListener() {
    // Both setTouchEnabled() and onEnter() come here, so a widget that already listens must not be
    // added twice.
    if (listener_) return;
    TouchListener l;
    l.swallow = swallow_;
    l.onBegan = [this](const Touch& t) { return onTouchBegan(t); };
    l.onMoved = [this](const Touch& t) { onTouchMoved(t); };
    l.onEnded = [this](const Touch& t) { onTouchEnded(t); };
    l.onCancelled = [this](const Touch& t) { onTouchCancelled(t); };
    listener_ = dispatcher().addTouchListener(std::move(l), this);
}

void Widget::unregisterListener() {
    if (!listener_) return;
    dispatcher().removeListener(listener_);
    listener_ = 0;
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
        return;
    }
    unregisterListener();
    // With the listener gone the held touch can no longer finish through it, so the pressed state
    // is dropped here.
    if (touching_) {
        touching_ = false;
        setHighlighted(false);
    }
}

// The listener stays registered: onTouchBegan refuses new touches instead, and a touch already
// held ends as Canceled because onTouchEnded counts a disabled widget as not hit.
void Widget::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    onLookChanged();
}

void Widget::setBright(bool bright) {
    if (bright == bright_) return;
    bright_ = bright;
    onLookChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    onLookChanged();
}

Widget::Look Widget::getLook() const {
    if (!enabled_ || !bright_) return Look::Disabled;
    return highlighted_ ? Look::Pressed : Look::Normal;
}

void Widget::setSwallowTouches(bool swallow) {
    if (swallow == swallow_) return;
    swallow_ = swallow;
    if (!listener_) return;
    // The dispatcher reads the flag when a touch begins; a held touch keeps the old listener.
    if (touching_) {
        // onTouchEnded swaps the listener once the finger is up.
        reregister_ = true;
    } else {
        unregisterListener();
        registerListener();
    }
}

bool Widget::containsWorldPoint(Vec2 p) const {
    Vec2 local = convertToNodeSpace(p);
    return Rect(0, 0, contentSize_.width, contentSize_.height).contains(local);
}

void Widget::visitClipped(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
    if (!visible_) return;
    r.pushScissor(transformedBounds(parentTransform * getNodeToParentTransform(), contentSize_));
    Node::visit(r, parentTransform, parentOpacity, parentColor);
    r.popScissor();
}

bool Widget::isInsideClippingAncestors(Vec2 p) const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        // Plain nodes between widgets are passed over; only a widget with clipping on can reject
        // the point.
        auto* w = dynamic_cast<const Widget*>(n);
        if (w && w->clipsChildren() && !w->containsWorldPoint(p)) return false;
    }
    return true;
}

bool Widget::hitTest(Vec2 p) const {
    return isVisibleInTree() && containsWorldPoint(p) && isInsideClippingAncestors(p);
}

Widget* Widget::getWidgetParent() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (!touchCallback_) return;
    auto callback = touchCallback_; // the handler may replace itself
    callback(this, type);
}

void Widget::propagateTouchEvent(TouchEventType type, const Touch& touch) {
    if (!propagate_) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) {
    if (!propagate_) return;
    // The sender stays the widget that was touched, however many levels up the phase travels.
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

bool Widget::takeOverTouch() {
    if (!listener_ || !dispatcher().hasTouch()) return false;
    // The former holder's cancel handlers run during the transfer and may release this widget.
    RefPtr<Widget> keep(this);
    dispatcher().transferTouch(listener_);
    touching_ = true;
    return true;
}

bool Widget::onTouchBegan(const Touch& touch) {
    if (!enabled_ || !touchEnabled_ || !hitTest(touch.location)) return false;
    RefPtr<Widget> keep(this); // a handler may remove the widget from its parent
    touching_ = true;
    // Both start at the same point, so the distance moved is zero until the first move.
    touchBegan_ = touchMoved_ = touch.location;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::Began, touch);
    fireTouchEvent(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(const Touch& touch) {
    if (!touching_) return;
    RefPtr<Widget> keep(this);
    touchMoved_ = touch.location;
    // Sliding off the widget drops the pressed look but not the touch; sliding back on restores
    // it.
    setHighlighted(hitTest(touch.location));
    propagateTouchEvent(TouchEventType::Moved, touch);
    if (!touching_) return; // an ancestor took the touch over and we were cancelled
    fireTouchEvent(TouchEventType::Moved);
}

void Widget::onTouchEnded(const Touch& touch) {
    if (!touching_) return;
    RefPtr<Widget> keep(this);
    touching_ = false;
    touchEnded_ = touch.location;
    // Decided before any handler runs, since a handler may move, hide or disable the widget.
    bool inside = enabled_ && hitTest(touch.location);
    propagateTouchEvent(TouchEventType::Ended, touch);
    setHighlighted(false);
    if (reregister_) {
        reregister_ = false;
        unregisterListener();
        // An ancestor told of the end just above may have switched touches off; then no listener
        // is put back.
        if (touchEnabled_) registerListener();
    }
    if (!inside) {
        fireTouchEvent(TouchEventType::Canceled);
        return;
    }
    fireTouchEvent(TouchEventType::Ended);
    if (clickCallback_) {
        // Copied for the same reason as in fireTouchEvent: the handler may replace the callback
        // while it runs.
        auto click = clickCallback_;
        click(this);
    }
}

void Widget::onTouchCancelled(const Touch& touch) {
    if (!touching_) return;
    RefPtr<Widget> keep(this);
    touching_ = false;
    propagateTouchEvent(TouchEventType::Canceled, touch);
    setHighlighted(false);
    fireTouchEvent(TouchEventType::Canceled);
}

void Widget::onEnter() {
    Node::onEnter();
    // Needed after cleanup() has dropped the listener; if it is still there, this does nothing.
    if (touchEnabled_) registerListener();
}

void Widget::onExit() {
    Node::onExit();
    if (touching_) {
        touching_ = false;
        setHighlighted(false);
    }
}

void Widget::cleanup() {
    Node::cleanup(); // drops every listener of this node
    // The id is stale now. Were it kept, registerListener() would return early on the next
    // onEnter() and the widget would stay deaf.
    listener_ = 0;
}

} // namespace eng::ui
