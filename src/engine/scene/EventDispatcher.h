#pragma once
// Synchronous event dispatch: custom events (a name and one machine word of user data), key
// releases and presses, text input, and single-finger touches.
//
// Listeners are tied to a node (they fire only while the node is in a running scene and die
// with it) or have a fixed priority (they fire always, lower numbers first; negative ones
// ahead of node-bound listeners, positive ones after). Node-bound listeners fire topmost
// first, in the order nodes were last drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/gl/Input.h"

namespace eng {

class Node;

class EventCustom {
public:
    EventCustom(const std::string& name, void* userData) : name_(name), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }

private:
    const std::string& name_;
    void* userData_;
};

struct Touch {
    Vec2 location;      // design points, origin bottom-left
    Vec2 startLocation;
    Vec2 previousLocation;
    Vec2 getDelta() const { return location - previousLocation; }
};

struct TouchListener {
    // Return true to claim the touch: moved, ended and cancelled then go to this listener.
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    // A claimed touch is not offered to the listeners below.
    bool swallow = true;
};

class EventDispatcher {
public:
    using ListenerId = uint64_t;

    ListenerId addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> fn, Node* owner);
    ListenerId addCustomEventListenerWithFixedPriority(const std::string& name, std::function<void(EventCustom*)> fn,
                                                       int priority);
    ListenerId addKeyboardListener(std::function<void(KeyCode, bool released)> fn, Node* owner);
    ListenerId addKeyboardListenerWithFixedPriority(std::function<void(KeyCode, bool released)> fn, int priority);
    ListenerId addTextInputListener(std::function<void(const std::string&)> fn, Node* owner);
    ListenerId addTouchListener(TouchListener listener, Node* owner);

    void removeListener(ListenerId id);
    void removeListenersForNode(Node* node);
    void removeCustomEventListeners(const std::string& name);
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    void dispatchKey(KeyCode key, bool released);
    void dispatchText(const std::string& text);
    // Touch phases, at a point in design coordinates.
    void touchBegan(Vec2 point);
    void touchMoved(Vec2 point);
    void touchEnded(Vec2 point);
    // Sends "cancelled" to the listeners holding the current touch and ends it; a scroll view
    // calls this when it takes over a drag from a button inside it.
    void cancelTouch();
    // Hands the current touch to another listener (which receives nothing for the past).
    void transferTouch(ListenerId to);
    bool hasTouch() const { return touchActive_; }
    int countListeners(const std::string& customName) const;

private:
    enum class Kind { Custom, Key, Text, Touch };
    struct Listener {
        ListenerId id;
        Kind kind;
        std::string name;
        Node* owner;
        int priority;
        bool removed = false;
        std::function<void(EventCustom*)> custom;
        std::function<void(KeyCode, bool)> key;
        std::function<void(const std::string&)> text;
        TouchListener touch;
    };
    using Ptr = std::shared_ptr<Listener>;
    ListenerId add(Ptr l);
    // Listeners of a kind in firing order, filtered to those that may fire now.
    std::vector<Ptr> ordered(Kind kind, const std::string* name) const;
    void purge();

    std::vector<Ptr> listeners_;
    ListenerId nextId_ = 1;
    bool enabled_ = true;
    bool touchActive_ = false;
    Touch touch_;
    std::vector<Ptr> claimers_;
};

} // namespace eng
