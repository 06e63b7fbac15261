#pragma once
// Gestures for the scrolling widgets' tests: drags through the real touch path with one frame
// of the stepped clock after each phase, as a finger moves over successive frames.
#include <cmath>

#include "UiTestSupport.h"
#include "engine/ui/ScrollView.h"

namespace scroll_test {

// Runs the stepped clock on by `seconds`.
inline void wait(double seconds) { eng::Director::getInstance().advance(seconds); }

// Presses at `from`, moves to `to` in `moves` equal steps (a frame after each) and, unless
// `release` is false, lets go at `to`.
inline void drag(eng::Vec2 from, eng::Vec2 to, int moves = 10, bool release = true) {
    ui_test::began(from);
    ui_test::frame();
    for (int i = 1; i <= moves; ++i) {
        ui_test::moved(from + (to - from) * (float(i) / float(moves)));
        ui_test::frame();
    }
    if (release) ui_test::ended(to);
}

// Frames until the view rests (no drag, nothing moving by itself), at most `limit`; returns
// how many it took, or limit + 1 when it never came to rest.
inline int framesUntilRest(const eng::ui::ScrollView* v, int limit = 600) {
    for (int n = 0; n <= limit; ++n) {
        if (!v->isScrolling() && !v->isAutoScrolling()) return n;
        ui_test::frame();
    }
    return limit + 1;
}

} // namespace scroll_test
