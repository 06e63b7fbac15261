#pragma once
// The surface the engine draws on. Two backends share this interface: a desktop window
// (SDL2 with an OpenGL ES 2.0 context) and a headless EGL context with an off-screen frame
// buffer. The drawing code is the same for both.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/gl/Input.h"

namespace eng {

enum class ResolutionPolicy {
    FixedWidth,  // the design width fills the frame width; the visible height follows
    FixedHeight, // the design height fills the frame height; the visible width follows
};

class GLView {
public:
    virtual ~GLView() = default;

    virtual bool isHeadless() const = 0;
    virtual void makeCurrent() = 0;
    // Shows the finished frame (window) or does nothing (headless).
    virtual void present() = 0;
    // Binds the frame buffer that stands for the screen (0 in a window).
    virtual void bindScreenFramebuffer() = 0;
    // Input that arrived since the last call (window) or nothing (headless).
    virtual std::vector<InputEvent> pollInput() { return {}; }
    virtual void setKeepScreenOn(bool) {}
    virtual void setClipboardText(const std::string&) {}
    virtual void startTextInput() {}
    virtual void stopTextInput() {}

    // Frame size in pixels.
    Size getFrameSize() const { return frameSize_; }
    virtual void setFrameSize(Size size) { frameSize_ = size; updateDesignResolution(); }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The design size after the policy: one side as requested, the other following the frame.
    Size getDesignResolutionSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Pixels per design point.
    float getScale() const { return scale_; }
    // Window pixel (top-left origin) to design point (bottom-left origin).
    Vec2 frameToDesign(Vec2 framePoint) const;

protected:
    Size frameSize_;

private:
    void updateDesignResolution();
    Size requestedDesign_{0, 0};
    Size designSize_{0, 0};
    ResolutionPolicy policy_ = ResolutionPolicy::FixedWidth;
    float scale_ = 1;
};

struct ViewOptions {
    std::string title = "Orvelline";
    int width = 540;  // frame size in pixels
    int height = 960;
};

// A headless view: EGL on Mesa's surfaceless platform, no display server needed.
class HeadlessView : public GLView {
public:
    static std::unique_ptr<HeadlessView> create(const ViewOptions& options, std::string* error = nullptr);
    // Drops the GL context (every GL object is lost) and creates a new one, as a phone does
    // when the application comes back. The caller then has the engine rebuild its objects.
    virtual bool recreateContext() = 0;
};

// A desktop window with an OpenGL ES 2.0 context (RGBA8, depth 24, stencil 8).
std::unique_ptr<GLView> createWindowView(const ViewOptions& options, std::string* error = nullptr);

} // namespace eng
