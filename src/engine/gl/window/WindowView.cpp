// The desktop window: SDL2 with an OpenGL ES 2.0 context. The mouse is a single touch,
// Escape (and the window's Back button, if any) is the device's back key. The window's
// clipboard is the device's: the view installs the hook that reads it.
#include <SDL2/SDL.h>

#include "engine/device/Device.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLView.h"

namespace eng {
namespace {

// The modifier masks cover the left and right keys alike. The paste chords are tested before the
// switch, so a plain V or Insert comes out as Other; typed characters arrive separately as text
// input.
KeyCode keyFromSDL(SDL_Keycode k, Uint16 modifiers) {
    // Text fields paste on one key, whichever of the desktop's chords the user knows.
    if ((k == SDLK_v && (modifiers & KMOD_CTRL)) || (k == SDLK_INSERT && (modifiers & KMOD_SHIFT)) || k == SDLK_PASTE)
        return KeyCode::Paste;
    switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Enter;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    default: return KeyCode::Other;
    }
}

// init() must succeed before the other methods are used. The window size and the frame size are
// read together there, and toFrame() relies on the pair to convert mouse positions.
class SdlWindowView final : public GLView {
public:
    // The clipboard hook goes first because it calls into SDL's video subsystem, which is shut
    // down last. The context is deleted before its window, and both are checked because init() may
    // have stopped halfway.
    ~SdlWindowView() override {
        Device::setClipboardGetHook(nullptr);
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The order matters: hints before the video subsystem starts, GL attributes before the window
    // is created, the window before its context. On failure nothing is undone here; the destructor
    // releases what was made.
    bool init(const ViewOptions& options, std::string* error) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        // The mouse makes no touch events, while a real touch is turned into mouse events, so both
        // reach pollInput() through the same mouse cases.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(error);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return fail(error);
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return fail(error);
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(1);
        int w = 0, h = 0;
        // The drawable size is in pixels and the window size in the units mouse events use. On a
        // screen of double density, a 540 x 960 window may have a drawable of 1080 x 1920.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        SDL_GetWindowSize(window_, &windowW_, &windowH_);
        setFrameSize(Size(float(w), float(h)));
        // SDL can start with text input already on; stopping it holds back text events until
        // startTextInput() is called.
        SDL_StopTextInput();
        Device::setClipboardGetHook([] {
            char* text = SDL_GetClipboardText(); // ours to free, empty ones too
            std::string out = text ? text : "";
            SDL_free(text);
            return out;
        });
        return true;
    }

    bool isHeadless() const override { return false; }
    void makeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
    void present() override { SDL_GL_SwapWindow(window_); }
    void bindScreenFramebuffer() override { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
    void setKeepScreenOn(bool on) override { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); }
    void setClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    void startTextInput() override { SDL_StartTextInput(); }
    void stopTextInput() override { SDL_StopTextInput(); }

    // Empties SDL's queue in one call, keeping the order of arrival. Inside the switch, break
    // passes the event on and continue drops it.
    std::vector<InputEvent> pollInput() override {
        std::vector<InputEvent> out;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // A new event starts as Quit, so each case that passes one on has to set the type.
            InputEvent ev;
            switch (e.type) {
            case SDL_QUIT: ev.type = InputEvent::Type::Quit; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) continue;
                mouseDown_ = true;
                ev.type = InputEvent::Type::TouchBegan;
                ev.framePoint = toFrame(e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                // Movement with no button held is mere hovering, which a touch device has no
                // equivalent for.
                if (!mouseDown_) continue;
                ev.type = InputEvent::Type::TouchMoved;
                ev.framePoint = toFrame(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                // A release is reported only after a press seen here, so a TouchEnded follows its
                // TouchBegan.
                if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) continue;
                mouseDown_ = false;
                ev.type = InputEvent::Type::TouchEnded;
                ev.framePoint = toFrame(e.button.x, e.button.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A key held down repeats as further KeyPressed events. Modifiers are read anew
                // for each event: if Ctrl is let go before V, the press is Paste and the release
                // is Other.
                ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyPressed : InputEvent::Type::KeyReleased;
                ev.key = keyFromSDL(e.key.keysym.sym, e.key.keysym.mod);
                break;
            case SDL_TEXTINPUT:
                ev.type = InputEvent::Type::TextInput;
                // Copied into the event's own string, since the next poll overwrites the SDL
                // event.
                ev.text = e.text.text;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) ev.type = InputEvent::Type::EnterBackground;
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED) ev.type = InputEvent::Type::EnterForeground;
                else continue;
                break;
            default: continue;
            }
            out.push_back(std::move(ev));
        }
        return out;
    }

private:
    // Copies SDL's message at once, before the destructor makes further SDL calls that could
    // replace it. The constant false lets init() fail in one statement.
    static bool fail(std::string* error) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Window coordinates to drawable pixels (they differ on high-density screens).
    Vec2 toFrame(int x, int y) const {
        // With a 540 wide window and a 1080 wide drawable the factor is 2, so a click at x = 100
        // becomes pixel 200. A window size not yet known leaves the coordinate unscaled.
        float sx = windowW_ > 0 ? frameSize_.width / float(windowW_) : 1.f;
        float sy = windowH_ > 0 ? frameSize_.height / float(windowH_) : 1.f;
        return {float(x) * sx, float(y) * sy};
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int windowW_ = 0, windowH_ = 0;
    // True between a left press and its release; it tells a drag from hovering.
    bool mouseDown_ = false;
};

} // namespace

std::unique_ptr<GLView> createWindowView(const ViewOptions& options, std::string* error) {
    auto view = std::make_unique<SdlWindowView>();
    // Returning here destroys the half-built view, which cleans up after the failed step.
    if (!view->init(options, error)) return nullptr;
    return view;
}

} // namespace eng
