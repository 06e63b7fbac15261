/*
 * Drives the frame: queued main-thread work, scene changes, timers, actions and drawing, in that
 * order. runLoop feeds mainLoop from the real clock, while advance feeds it fixed steps. Scene
 * requests only fill next_; setNextScene makes the switch at fixed points in the frame, so a scene
 * is not torn down under its own callbacks. A fade is itself a scene placed in running_, and it
 * hands over to the incoming scene through finishTransition.
 */
#include "engine/scene/Director.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/base/MainQueue.h"
#include "engine/gl/GLObject.h"
#include "engine/gl/Renderer.h"
#include "engine/scene/Scene.h"

namespace eng {

// Fades the outgoing scene to a colour, then the incoming one from it. The director treats
// it as the running scene while it lasts; at its end the incoming scene takes over.
class TransitionFade : public Scene {
public:
    TransitionFade(Scene* in, Scene* out, float duration, Color3B color)
        : in_(in), out_(out), duration_(duration), color_(color) {}

    const char* getTypeName() const override { return "TransitionFade"; }
    Scene* getInScene() const { return in_.get(); }

    // The incoming scene is entered at once but hidden. A fade of 1 s spends 0.5 s covering the
    // old scene, swaps the two while the overlay is opaque so the cut cannot be seen, then takes
    // 0.5 s to uncover the new one.
    void onEnter() override {
        Scene::onEnter();
        overlay_ = LayerColor::create({color_.r, color_.g, color_.b, 0});
        overlay_->setContentSize(getContentSize());
        addChild(overlay_, 1);
        if (out_) out_->onExitTransitionDidStart();
        in_->setVisible(false);
        in_->onEnter();
        float half = duration_ / 2;
        overlay_->runAction(Sequence::create({FadeTo::create(half, 255), CallFunc::create([this] {
                                                  if (out_) out_->setVisible(false);
                                                  in_->setVisible(true);
                                              }),
                                              FadeTo::create(half, 0), CallFunc::create([this] { finish(); })}));
    }

    // Draws the overlay last so that it covers both scenes. Scene::visit is not called, so the
    // overlay, which is also a child, is not drawn a second time.
    void visit(Renderer& r, const Affine& t, uint8_t o, Color3B c) override {
        if (out_) out_->visit(r, t, o, c);
        in_->visit(r, t, o, c);
        overlay_->visit(r, t, o, c);
    }

private:
    void finish() {
        // finishTransition takes the fade out of running_, which could otherwise destroy it while
        // this method is still executing.
        RefPtr<Scene> keep(this);
        Director& d = Director::getInstance();
        if (out_) {
            out_->onExit();
            out_->cleanup();
        }
        in_->setVisible(true);
        d.finishTransition(this);
    }

    RefPtr<Scene> in_, out_;
    float duration_;
    Color3B color_;
    RefPtr<LayerColor> overlay_;

    friend class Director;
};

Director& Director::getInstance() {
    static Director* d = new Director(); // outlives every node, which reach it when they die
    return *d;
}

void Director::setOpenGLView(std::unique_ptr<GLView> view) {
    view_ = std::move(view);
    if (view_) {
        view_->makeCurrent();
        // The binder gets the view as an untyped pointer and casts it back, so the value passed
        // along must be a GLView pointer.
        Renderer::getInstance().setScreenBinder([](void* v) { static_cast<GLView*>(v)->bindScreenFramebuffer(); },
                                                view_.get());
    }
}

// Without a view, these three getters return default-constructed values.
Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }
Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }
void Director::setContentScaleFactor(float f) {
    contentScale_ = f;
    // The qualifier is needed: a plain call would find this member function and recurse without
    // end.
    eng::setContentScaleFactor(f);
}
float Director::getContentScaleFactor() const { return contentScale_; }

// Takes effect in mainLoop, not here. If several requests arrive before then, the last one wins.
void Director::runWithScene(Scene* scene) { next_ = scene; }
void Director::replaceScene(Scene* scene) { next_ = scene; }

void Director::replaceSceneWithFade(Scene* scene, float duration, Color3B color) {
    if (!scene) return;
    Scene* out = running_.get();
    // During a fade the scene to leave is the one coming in, not the fade itself.
    if (auto* t = dynamic_cast<TransitionFade*>(out)) out = t->getInScene();
    next_ = RefPtr<Scene>::adopt(new TransitionFade(scene, out, duration, color));
}

// Also true for a fade that has been requested but has not started.
bool Director::isInTransition() const {
    return dynamic_cast<TransitionFade*>(running_.get()) || dynamic_cast<TransitionFade*>(next_.get());
}

void Director::setNextScene() {
    // Taken out of next_ before any scene callback runs, so a request made from onEnter or onExit
    // is kept for the next check.
    RefPtr<Scene> next = std::move(next_);
    next_.reset();
    RefPtr<Scene> current = running_;
    if (auto* pt = dynamic_cast<TransitionFade*>(current.get())) {
        // A fade interrupted by another change ends at once; its incoming scene is current.
        RefPtr<Scene> shown = pt->in_;
        if (pt->out_) {
            pt->out_->onExit();
            pt->out_->cleanup();
            pt->out_.reset();
        }
        pt->onExit();
        pt->cleanup();
        // Needed when the fade was cut short in its first half, while the incoming scene was still
        // hidden.
        shown->setVisible(true);
        current = shown;
    }
    if (auto* nt = dynamic_cast<TransitionFade*>(next.get())) {
        // The current scene stays entered until the fade has covered it.
        nt->out_ = current;
        // No onExit for the old scene here: the fade calls it at its end, or the branch above does
        // if the fade is interrupted.
        running_ = next;
        running_->onEnter();
        return;
    }
    if (current) {
        // In a plain change the old scene leaves completely before the new one is entered, unlike
        // in a fade, where both are entered for a while.
        current->onExit();
        current->cleanup();
    }
    running_ = next;
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::finishTransition(Scene* transition) {
    auto* t = static_cast<TransitionFade*>(transition);
    RefPtr<Scene> in = t->in_;
    // Does nothing if the fade is no longer the running scene. The incoming scene was entered when
    // the fade began, so here it only learns that the transition is over.
    if (running_.get() == transition) {
        RefPtr<Scene> keep = running_;
        t->out_.reset();
        t->onExit();
        t->cleanup();
        running_ = in;
        in->onEnterTransitionDidFinish();
    }
}

void Director::drawScene() {
    if (!view_) return;
    Renderer& r = Renderer::getInstance();
    view_->makeCurrent();
    r.beginFrame(view_->getFrameSize(), view_->getDesignResolutionSize());
    const Color3B background = running_ ? running_->getBackgroundColor() : Color3B::black();
    r.clear({background.r / 255.f, background.g / 255.f, background.b / 255.f, 1});
    resetDrawOrder();
    if (running_) running_->visit(r, Affine::identity(), 255, Color3B::white());
    // The overlay is drawn after the scene and therefore lies on top of it, fades included.
    if (overlay_) overlay_->visit(r, Affine::identity(), 255, Color3B::white());
    // Flushing comes before present, so that drawing the renderer still holds is part of this
    // frame.
    r.flush();
    view_->present();
}

void Director::mainLoop(float dt) {
    if (!animating_) {
        // With animation off, queued work such as finished downloads still runs, but no time
        // passes and nothing is drawn.
        MainQueue::getInstance().drain();
        return;
    }
    MainQueue::getInstance().drain();
    // A scene change asked for during the last frame takes effect before this frame's
    // timers, so the new scene's first actions step in the frame it appears.
    if (next_) setNextScene();
    if (!paused_) {
        // Timers run before actions, so an action that a timer adds can take its first step in the
        // same frame. While paused both stand still, yet the scene is still drawn and total time
        // goes on.
        scheduler_.update(dt);
        actions_.update(dt);
    }
    // A change requested by a timer or an action is carried out before drawing, so the old scene
    // is not shown once more.
    if (next_) setNextScene();
    drawScene();
    totalTime_ += dt;
    ++frames_;
}

void Director::advance(double seconds) {
    carry_ += seconds;
    constexpr double kEps = 1e-9;
    while (carry_ + kEps >= interval_) {
        carry_ -= interval_;
        mainLoop(float(interval_));
    }
    // The tolerance can let a frame run slightly early, leaving a tiny negative remainder.
    if (carry_ < 0) carry_ = 0;
}

// The touch cases that convert a point need a view; runLoop polls input only when there is one.
void Director::handleInput(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::TouchBegan: events_.touchBegan(view_->frameToDesign(e.framePoint)); break;
    case InputEvent::Type::TouchMoved: events_.touchMoved(view_->frameToDesign(e.framePoint)); break;
    case InputEvent::Type::TouchEnded: events_.touchEnded(view_->frameToDesign(e.framePoint)); break;
    case InputEvent::Type::TouchCancelled: events_.cancelTouch(); break;
    case InputEvent::Type::KeyPressed: events_.dispatchKey(e.key, false); break;
    case InputEvent::Type::KeyReleased: events_.dispatchKey(e.key, true); break;
    case InputEvent::Type::TextInput: events_.dispatchText(e.text); break;
    case InputEvent::Type::Quit: end(); break;
    case InputEvent::Type::EnterBackground:
        // The hook runs before the event, so listeners see whatever it has already changed.
        if (onEnterBackground) onEnterBackground();
        events_.dispatchCustomEvent(kEventComeToBackground);
        break;
    case InputEvent::Type::EnterForeground:
        if (onEnterForeground) onEnterForeground();
        events_.dispatchCustomEvent(kEventComeToForeground);
        break;
    // Nothing to do, since drawScene reads the frame size anew in every frame.
    case InputEvent::Type::Resized: break;
    }
}

Image Director::captureScreen() {
    if (!view_) return {};
    view_->makeCurrent();
    // Reading takes the bound framebuffer, so the screen's is bound first in case another was left
    // active.
    view_->bindScreenFramebuffer();
    Size f = view_->getFrameSize();
    return Renderer::getInstance().readPixels(0, 0, int(f.width), int(f.height));
}

void Director::onContextRecreated() {
    if (view_) view_->makeCurrent();
    // GL objects come back before the event goes out, so listeners can already use them.
    GLObject::recreateAll();
    events_.dispatchCustomEvent(kEventRendererRecreated);
}

void Director::runLoop() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!ended_) {
        if (view_)
            for (auto& e : view_->pollInput()) handleInput(e);
        // A quit among the events just handled ends the loop without another frame.
        if (ended_) break;
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        // A wake-up up to 0.1 ms early counts as on time. Since last stays unchanged here, time
        // keeps adding up across sleeps, and input is polled again after each one.
        if (dt + 1e-4 < interval_) {
            std::this_thread::sleep_for(std::chrono::duration<double>(interval_ - dt));
            continue;
        }
        last = now;
        // A long stall (a blocking install, a debugger) must not make actions jump.
        mainLoop(float(std::min(dt, 0.25)));
    }
}

// Created on first use and kept outside running_, so it survives scene changes. Its size is taken
// once, at creation, so a view should be set before the first call.
Node* Director::getOverlay() {
    if (!overlay_) {
        overlay_ = Node::create();
        overlay_->setName("overlay");
        overlay_->setContentSize(getWinSize());
        // Entered once, for good: its actions run in every frame from now on.
        overlay_->onEnter();
        overlay_->onEnterTransitionDidFinish();
    }
    return overlay_.get();
}

void Director::shutdown() {
    if (overlay_) {
        overlay_->onExit();
        overlay_->cleanup();
        overlay_.reset();
    }
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    // A scene still waiting here was never entered, so it is released without onExit.
    next_.reset();
}

} // namespace eng
