// Headless GL: an EGL context on Mesa's surfaceless platform. There is no window system
// frame buffer, so the "screen" is an off-screen frame buffer of the frame size.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/gl/GL.h"
#include "engine/gl/GLView.h"

namespace eng {
namespace {

// Owns the EGL display, the context and the off-screen frame buffer. init has to succeed before
// the other calls are of use: it opens the display, picks a configuration and ends in
// createContext, which in turn calls createScreen.
class EglHeadlessView final : public HeadlessView {
public:
    ~EglHeadlessView() override {
        // The frame buffer is deleted while the context still exists. The context is then made
        // non-current, because EGL puts off destroying one that is in use.
        destroyScreen();
        if (display_ != EGL_NO_DISPLAY) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
            eglTerminate(display_);
        }
    }

    bool init(const ViewOptions& options, std::string* error) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return fail(error, "EGL has no eglGetPlatformDisplayEXT");
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY) return fail(error, "no surfaceless EGL display (is Mesa installed?)");
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display_, &major, &minor)) return fail(error, "eglInitialize failed");
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(error, "eglBindAPI(GLES) failed");
        // A surface type of 0 lifts EGL's default demand for window support, which a surfaceless
        // display need not offer.
        const EGLint attribs[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                  EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display_, attribs, &config_, 1, &count) || count < 1)
            return fail(error, "no RGBA8 GLES2 EGL configuration");
        frameSize_ = Size(float(options.width), float(options.height));
        // No context exists yet, so this builds no frame buffer; createContext does so from
        // frameSize_.
        setFrameSize(frameSize_);
        return createContext(error);
    }

    // Keeps the display and configuration but shares nothing with the old context: textures,
    // buffers and shaders must be made anew by their owners, and they are not told from here. A
    // failure gives only false, since no error string is passed on.
    bool recreateContext() override {
        destroyScreen();
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        context_ = EGL_NO_CONTEXT;
        return createContext(nullptr);
    }

    bool isHeadless() const override { return true; }
    void makeCurrent() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }
    // There is no surface to swap; the flush submits the commands without waiting for them to
    // finish.
    void present() override { glFlush(); }
    void bindScreenFramebuffer() override { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

    void setFrameSize(Size size) override {
        GLView::setFrameSize(size);
        // The buffers are rebuilt at the new size, so what was drawn is lost and the new frame
        // buffer is left bound. The context must be current.
        if (context_ != EGL_NO_CONTEXT) {
            destroyScreen();
            createScreen();
        }
    }

private:
    // Accepts a null error, as recreateContext passes one, and returns false so that callers can
    // return its result directly.
    static bool fail(std::string* error, const char* text) {
        if (error) *error = text;
        return false;
    }

    bool createContext(std::string* error) {
        const EGLint ctxAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, ctxAttribs);
        if (context_ == EGL_NO_CONTEXT) return fail(error, "eglCreateContext failed");
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
            return fail(error, "eglMakeCurrent without a surface failed");
        // Issues GL calls, so it has to follow eglMakeCurrent.
        createScreen();
        return true;
    }

    void createScreen() {
        // Fractions are cut off: a width of 799.5 gives 799 pixels.
        int w = int(frameSize_.width), h = int(frameSize_.height);
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        // One packed buffer holds depth and stencil. GLES2 has no combined attachment point, so it
        // is attached twice.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }

    void destroyScreen() {
        // Reached without a context when init failed early; there are no names to delete then.
        if (context_ == EGL_NO_CONTEXT) return;
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteRenderbuffers(1, &color_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        // Zeroed names make a second call delete nothing.
        fbo_ = color_ = depth_ = 0;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
};

} // namespace

std::unique_ptr<HeadlessView> HeadlessView::create(const ViewOptions& options, std::string* error) {
    auto view = std::make_unique<EglHeadlessView>();
    // A view that failed halfway is destroyed here; its destructor checks which parts exist.
    if (!view->init(options, error)) return nullptr;
    return view;
}

} // namespace eng
