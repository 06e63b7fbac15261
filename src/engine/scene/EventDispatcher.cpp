/*
 * Keeps one list of listeners for custom events, keys, text and touches, and calls them
 * synchronously. Each dispatch works from a sorted snapshot made by ordered(), so callbacks may
 * add or remove listeners meanwhile: additions wait for the next event, and removals set a flag
 * that the loops test before calling. A touch is offered to listeners when it begins; those that
 * claim it are held in claimers_ and get the later phases until it ends, is cancelled or is
 * transferred. Owners are raw pointers, so a node must take its listeners out before it dies, as
 * Node's destructor does.
 */
#include "engine/scene/EventDispatcher.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

EventDispatcher::ListenerId EventDispatcher::add(Ptr l) {
    // Ids count up from 1. Appending keeps registration order, which the stable sorts in ordered()
    // preserve among equals.
    l->id = nextId_++;
    listeners_.push_back(l);
    return l->id;
}

// A null owner makes this a fixed-priority listener of priority 0, because ordered() tells the two
// sorts apart by owner alone.
EventDispatcher::ListenerId EventDispatcher::addCustomEventListener(const std::string& name,
                                                                     std::function<void(EventCustom*)> fn,
                                                                     Node* owner) {
    auto l = std::make_shared<Listener>();
    l->kind = Kind::Custom, l->name = name, l->owner = owner, l->priority = 0, l->custom = std::move(fn);
    return add(l);
}

EventDispatcher::ListenerId EventDispatcher::addCustomEventListenerWithFixedPriority(
    const std::string& name, std::function<void(EventCustom*)> fn, int priority) {
    auto l = std::make_shared<Listener>();
    l->kind = Kind::Custom, l->name = name, l->owner = nullptr, l->priority = priority, l->custom = std::move(fn);
    return add(l);
}

EventDispatcher::ListenerId EventDispatcher::addKeyboardListener(std::function<void(KeyCode, bool)> fn, Node* owner) {
    auto l = std::make_shared<Listener>();
    l->kind = Kind::Key, l->owner = owner, l->priority = 0, l->key = std::move(fn);
    return add(l);
}

EventDispatcher::ListenerId EventDispatcher::addKeyboardListenerWithFixedPriority(std::function<void(KeyCode, bool)> fn,
                                                                                   int priority) {
    auto l = std::make_shared<Listener>();
    l->kind = Kind::Key, l->owner = nullptr, l->priority = priority, l->key = std::move(fn);
    return add(l);
}

EventDispatcher::ListenerId EventDispatcher::addTextInputListener(std::function<void(const std::string&)> fn,
                                                                   Node* owner) {
    auto l = std::make_shared<Listener>();
    l->kind = Kind::Text, l->owner = owner, l->priority = 0, l->text = std::move(fn);
    return add(l);
}

EventDispatcher::ListenerId EventDispatcher::addTouchListener(TouchListener listener, Node* owner) {
    auto l = std::make_shared<Listener>();
    l->kind = Kind::Touch, l->owner = owner, l->priority = 0, l->touch = std::move(listener);
    return add(l);
}

// Drops flagged listeners from both lists, so a removed listener also loses its hold on the
// current touch. Snapshots in running dispatches share ownership, which keeps a Listener alive
// until their loops finish.
void EventDispatcher::purge() {
    std::erase_if(listeners_, [](const Ptr& l) { return l->removed; });
    std::erase_if(claimers_, [](const Ptr& l) { return l->removed; });
}

void EventDispatcher::removeListener(ListenerId id) {
    for (auto& l : listeners_)
        if (l->id == id) l->removed = true;
    purge();
}

// The node must not be null: fixed-priority listeners store a null owner and would all be removed.
void EventDispatcher::removeListenersForNode(Node* node) {
    for (auto& l : listeners_)
        if (l->owner == node) l->removed = true;
    purge();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    for (auto& l : listeners_)
        if (l->kind == Kind::Custom && l->name == name) l->removed = true;
    purge();
}

// Includes listeners whose node is not running, although ordered() would leave those out.
int EventDispatcher::countListeners(const std::string& name) const {
    return int(std::count_if(listeners_.begin(), listeners_.end(),
                             [&](const Ptr& l) { return l->kind == Kind::Custom && l->name == name && !l->removed; }));
}

// Builds three groups and joins them: negative priorities, running nodes, then zero and positive
// priorities. With fixed priorities 3, -5 and 0 and two nodes drawn as 7 and 12, the order is -5,
// node 12, node 7, 0, 3.
std::vector<EventDispatcher::Ptr> EventDispatcher::ordered(Kind kind, const std::string* name) const {
    std::vector<Ptr> before, nodes, after;
    for (auto& l : listeners_) {
        if (l->removed || l->kind != kind) continue;
        if (name && l->name != *name) continue;
        if (l->owner) {
            if (l->owner->isRunning()) nodes.push_back(l);
        } else if (l->priority < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    auto byPriority = [](const Ptr& a, const Ptr& b) { return a->priority < b->priority; };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Ptr& a, const Ptr& b) { return a->owner->getDrawOrder() > b->owner->getDrawOrder(); });
    before.insert(before.end(), nodes.begin(), nodes.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Unlike keys, text and new touches, custom events go out even while the dispatcher is disabled.
// The event lives on the stack and refers to the caller's name, so listeners must not keep the
// pointer.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom event(name, userData);
    for (auto& l : ordered(Kind::Custom, &name)) {
        if (l->removed) continue; // removed by an earlier listener
        // The call runs on a copy, so values that a mutable callable changes inside itself are not
        // carried to the next event.
        auto fn = l->custom;
        fn(&event);
    }
    purge();
}

void EventDispatcher::dispatchKey(KeyCode key, bool released) {
    if (!enabled_) return;
    for (auto& l : ordered(Kind::Key, nullptr)) {
        if (l->removed) continue;
        auto fn = l->key;
        fn(key, released);
    }
    purge();
}

void EventDispatcher::dispatchText(const std::string& text) {
    if (!enabled_) return;
    for (auto& l : ordered(Kind::Text, nullptr)) {
        if (l->removed) continue;
        auto fn = l->text;
        fn(text);
    }
    purge();
}

void EventDispatcher::touchBegan(Vec2 p) {
    if (!enabled_) return;
    // Done before touch_ is overwritten, so the old holders are cancelled with the old touch's
    // points.
    if (touchActive_) cancelTouch();
    touch_ = Touch{p, p, p};
    touchActive_ = true;
    claimers_.clear();
    for (auto& l : ordered(Kind::Touch, nullptr)) {
        if (l->removed || !l->touch.onBegan) continue;
        auto fn = l->touch.onBegan;
        if (fn(touch_)) {
            claimers_.push_back(l);
            // Without swallow the loop goes on, so several listeners can hold the same touch.
            if (l->touch.swallow) break;
        }
    }
    purge();
}

void EventDispatcher::touchMoved(Vec2 p) {
    // enabled_ is not tested here or in touchEnded(), so a touch that began before disabling can
    // still run to its end.
    if (!touchActive_) return;
    touch_.previousLocation = touch_.location;
    touch_.location = p;
    // Iterates over a copy because a callback may cancel or transfer the touch, which changes
    // claimers_.
    for (auto& l : std::vector<Ptr>(claimers_))
        if (!l->removed && l->touch.onMoved) {
            auto fn = l->touch.onMoved;
            fn(touch_);
        }
    purge();
}

void EventDispatcher::touchEnded(Vec2 p) {
    if (!touchActive_) return;
    touch_.previousLocation = touch_.location;
    touch_.location = p;
    // Cleared before the callbacks, so hasTouch() is already false in onEnded and a cancelTouch()
    // made there does nothing.
    touchActive_ = false;
    auto claimers = std::move(claimers_);
    claimers_.clear();
    for (auto& l : claimers)
        if (!l->removed && l->touch.onEnded) {
            auto fn = l->touch.onEnded;
            fn(touch_);
        }
    purge();
}

// Leaves touch_ as it was, so onCancelled receives the last known location.
void EventDispatcher::cancelTouch() {
    if (!touchActive_) return;
    auto claimers = std::move(claimers_);
    claimers_.clear();
    touchActive_ = false;
    for (auto& l : claimers)
        if (!l->removed && l->touch.onCancelled) {
            auto fn = l->touch.onCancelled;
            fn(touch_);
        }
    purge();
}

// The touch stays active and the target becomes its sole holder. An unknown or removed id changes
// nothing, and a target that already held the touch is not sent a cancel.
void EventDispatcher::transferTouch(ListenerId to) {
    if (!touchActive_) return;
    Ptr target;
    for (auto& l : listeners_)
        if (l->id == to && !l->removed) target = l;
    if (!target) return;
    auto claimers = std::move(claimers_);
    claimers_.clear();
    for (auto& l : claimers)
        if (l != target && !l->removed && l->touch.onCancelled) {
            auto fn = l->touch.onCancelled;
            fn(touch_);
        }
    claimers_.push_back(target);
    purge();
}

} // namespace eng
