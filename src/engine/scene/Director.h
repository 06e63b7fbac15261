#pragma once
// The director runs the show: the running scene and its replacement (plain or through a
// fade), the frame interval, the design resolution, the clock, and the services every node
// reaches (scheduler, actions, events). The clock is real in a window; in headless runs it
// is stepped by hand with advance(), which runs frames at the frame interval.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/GLView.h"
#include "engine/image/Image.h"
#include "engine/scene/Action.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"

namespace eng {

class Scene;
class Node;

// The engine's notification that the GL context was lost and created again; sent after the
// engine's own objects (programs, textures, frame buffers) have been rebuilt.
inline constexpr const char* kEventRendererRecreated = "event_renderer_recreated";
// Sent when the application goes to the background and when it returns.
inline constexpr const char* kEventComeToBackground = "event_come_to_background";
inline constexpr const char* kEventComeToForeground = "event_come_to_foreground";

class Director {
public:
    static Director& getInstance();

    void setOpenGLView(std::unique_ptr<GLView> view);
    GLView* getOpenGLView() const { return view_.get(); }

    // The first scene, or a replacement: takes effect at the start of the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Fades the running scene out to `color` and the new one in, over `duration` seconds.
    void replaceSceneWithFade(Scene* scene, float duration, Color3B color = Color3B::black());
    Scene* getRunningScene() const { return running_.get(); }
    bool isInTransition() const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float f);
    float getContentScaleFactor() const;

    // Stops and restarts the draw loop (the application leaves and re-enters the
    // foreground); while stopped, no frame is drawn and no timer runs.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Pauses timers and actions but keeps drawing.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // A node drawn over whatever runs, scenes and transitions alike, and kept when scenes are
    // replaced: the place for notices and flashes that belong to no screen. Its nodes run their
    // actions and timers like a scene's. It takes no touches: put nothing touchable on it.
    Node* getOverlay();

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }

    // One frame of dt seconds: queued main-thread work, timers and actions, a pending scene
    // change, then drawing and presentation.
    void mainLoop(float dt);
    // The stepped clock: runs frames of the frame interval until `seconds` have passed;
    // remainders carry over to the next call so repeated small steps add up exactly.
    void advance(double seconds);
    // Seconds the clock has run.
    double getTotalTime() const { return totalTime_; }
    unsigned long long getFrameCount() const { return frames_; }

    void handleInput(const InputEvent& event);
    // The frame as drawn last, rows top to bottom.
    Image captureScreen();
    // Rebuilds the engine's GL objects after the view made a new context, then notifies.
    void onContextRecreated();

    // The window's loop: real time, until end() is called or the window is closed.
    void runLoop();
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }
    // Called when the application leaves / returns to the foreground.
    std::function<void()> onEnterBackground, onEnterForeground;

    // Releases scenes and the view (before static destruction, while GL still exists).
    void shutdown();

private:
    friend class TransitionFade;
    Director() = default;
    void setNextScene();
    void finishTransition(Scene* transition);
    void drawScene();

    std::unique_ptr<GLView> view_;
    RefPtr<Scene> running_, next_;
    RefPtr<Node> overlay_;
    double interval_ = 1.0 / 60;
    double carry_ = 0, totalTime_ = 0;
    unsigned long long frames_ = 0;
    bool animating_ = true, paused_ = false, ended_ = false;
    float contentScale_ = 1;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
};

} // namespace eng
