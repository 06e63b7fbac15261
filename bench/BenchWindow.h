#pragma once
// What the whole-program benchmarks share: a scratch directory for their data and the
// application's default window, headless. Header only.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gl/Input.h"
#include "engine/gl/GLView.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/scene/Director.h"

namespace bench {

// A fresh directory below /tmp named after the benchmark, with a trailing "/"; empty when
// none can be made.
inline std::string makeScratchDir(const std::string& benchmark) {
    std::string path = "/tmp/orvelline-bench-" + benchmark + "-XXXXXX";
    return mkdtemp(path.data()) ? path + "/" : std::string();
}

// 540 x 960 pixels showing the 1080 x 1920 design, at the content scale of the pictures the
// application ships for it, with frames of `frameInterval` seconds. The reason when there is
// no headless GL, else empty.
inline std::string openDefaultWindow(double frameInterval) {
    eng::ViewOptions options;
    options.width = 540, options.height = 960;
    std::string error;
    std::unique_ptr<eng::HeadlessView> view = eng::HeadlessView::create(options, &error);
    if (!view) return "no headless GL: " + error;
    view->setDesignResolutionSize(1080, 1920, eng::ResolutionPolicy::FixedWidth);
    eng::Director& d = eng::Director::getInstance();
    d.setOpenGLView(std::move(view));
    d.setContentScaleFactor(1280.f / 1920.f);
    d.setAnimationInterval(frameInterval);
    return {};
}

// A touch at a point in design coordinates, as the window's mouse goes.
inline void touch(eng::InputEvent::Type type, eng::Vec2 design) { eng::sendTouch(type, design); }

} // namespace bench
