#pragma once
// Touches through the real input path (frame pixels, top-left origin, into the director) and
// small solid pictures for widget tests. Header only: each widget test folder includes it.
#include <string>
#include <vector>

#include "GLFixture.h"
#include "MakePicture.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"

namespace ui_test {

inline void sendTouch(eng::InputEvent::Type type, eng::Vec2 design) {
    eng::Director& d = eng::Director::getInstance();
    eng::GLView* v = d.getOpenGLView();
    eng::InputEvent e;
    e.type = type;
    e.framePoint = {design.x * v->getScale(), v->getFrameSize().height - design.y * v->getScale()};
    d.handleInput(e);
}

inline void began(eng::Vec2 p) { sendTouch(eng::InputEvent::Type::TouchBegan, p); }
inline void moved(eng::Vec2 p) { sendTouch(eng::InputEvent::Type::TouchMoved, p); }
inline void ended(eng::Vec2 p) { sendTouch(eng::InputEvent::Type::TouchEnded, p); }
inline void tap(eng::Vec2 p) { began(p), ended(p); }

// One frame on the stepped clock (draws, so the touch order of what was added is known).
inline void frame() { eng::Director::getInstance().advance(eng::Director::getInstance().getAnimationInterval()); }

// A picture of one colour in the texture cache under `key`, so widgets load it by file name.
inline void addPicture(const std::string& key, int w, int h, eng::Color4B c) {
    eng::TextureCache::getInstance().addImage(testing_support::solidPicture(w, h, c), key);
}

inline const char* name(eng::ui::TouchEventType t) {
    switch (t) {
    case eng::ui::TouchEventType::Began: return "began";
    case eng::ui::TouchEventType::Moved: return "moved";
    case eng::ui::TouchEventType::Ended: return "ended";
    case eng::ui::TouchEventType::Canceled: return "canceled";
    }
    return "?";
}

// Records the phases a widget reports, prefixed with a label, and its clicks.
struct Recorder {
    std::vector<std::string> events;
    void attach(eng::ui::Widget* w, const std::string& label) {
        w->setTouchCallback([this, label](eng::ui::Widget*, eng::ui::TouchEventType t) {
            events.push_back(label + ":" + name(t));
        });
        w->setClickCallback([this, label](eng::ui::Widget*) { events.push_back(label + ":click"); });
    }
};

} // namespace ui_test
