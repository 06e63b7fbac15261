/*
 * Declares a small life cycle that simple and composite actions share: startWithTarget binds a
 * node and resets progress, step advances time until isDone, and stop unbinds the node. Actions
 * with a duration inherit their clock from ActionInterval and supply only the blending in update.
 * Composites own their children through RefPtr and adopt the references passed to create.
 * ActionManager owns the top-level actions and drives them once per update.
 */
#pragma once
// Actions change a node over time: delay, fade, move, scale, sequence, spawn, callback,
// repeat. They belong to the node that runs them and stop when it leaves the scene.
// Time is accumulated exactly as the clock steps, so runs on the stepped clock repeat.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Node;

// A null target_ means not started or stopped. Composites test it to notice that a callback
// stopped them in the middle of a step.
class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Overrides in composites stop their children first and then call this, so no child keeps a
    // pointer to the node.
    virtual void stop() { target_ = nullptr; }
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Progress from 0 to 1.
    virtual void update(float t) { (void)t; }
    virtual float getDuration() const { return 0; }
    // Seconds until done (0 for instant actions).
    virtual double getRemainingTime() const { return 0; }
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    // The default tag is -1, so a search for -1 matches actions that were never given a tag.
    int tag_ = -1;
};

// Keeps time in double although steps arrive as float, so long runs gather less rounding error.
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getDuration() const override { return float(duration_); }
    // Never negative, even when the last step went past the end.
    double getRemainingTime() const override { return duration_ > elapsed_ ? duration_ - elapsed_ : 0; }

protected:
    // A negative duration is treated as 0, which finishes on the first step.
    explicit ActionInterval(float duration) : duration_(duration < 0 ? 0 : duration) {}
    double duration_;
    double elapsed_ = 0;
};

// Has no update of its own; the empty one in Action makes it let time pass without touching the
// node.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d) { return new DelayTime(d); }

private:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity) { return new FadeTo(d, opacity); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t o) : ActionInterval(d), to_(o) {}
    // Here from_ is only a placeholder; startWithTarget replaces it with the node's opacity.
    uint8_t from_ = 0, to_;
};

// Only a named shortcut: the result is a plain FadeTo, which starts from the node's current
// opacity and not from 0.
struct FadeIn {
    static FadeTo* create(float d) { return FadeTo::create(d, 255); }
};
struct FadeOut {
    static FadeTo* create(float d) { return FadeTo::create(d, 0); }
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, Vec2 to) { return new MoveTo(d, to, false); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 v, bool relative) : ActionInterval(d), to_(v), relative_(relative) {}
    // In a relative move to_ holds an offset instead of a position; delta_ is what update scales
    // in both cases.
    Vec2 from_, to_, delta_;
    bool relative_;
};

// Because the start position is read again at each start, repeating a MoveBy carries the node
// further every round, whereas a repeated MoveTo stays put once it has arrived.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float d, Vec2 by) { return new MoveBy(d, by); }

private:
    MoveBy(float d, Vec2 by) : MoveTo(d, by, true) {}
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return new ScaleTo(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy) { return new ScaleTo(d, sx, sy); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float degrees) { return new RotateTo(d, degrees); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    float from_ = 0, to_;
};

// Runs instantly when reached.
class CallFunc : public Action {
public:
    static CallFunc* create(std::function<void()> fn) { return new CallFunc(std::move(fn)); }
    void step(float) override;
    void update(float) override;
    bool isDone() const override { return done_; }
    // Clearing done_ lets the function run again when an enclosing action is repeated.
    void startWithTarget(Node* target) override { Action::startWithTarget(target), done_ = false; }

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool done_ = false;
};

// One after another. Takes ownership of the references of the actions passed in.
class Sequence : public Action {
public:
    static Sequence* create(std::vector<Action*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // An empty sequence is done from the start.
    bool isDone() const override { return index_ >= actions_.size(); }
    float getDuration() const override;
    double getRemainingTime() const override;

private:
    explicit Sequence(std::vector<Action*> actions);
    std::vector<RefPtr<Action>> actions_;
    // The active child. Children before it have finished; those after it have not been started in
    // this round.
    size_t index_ = 0;
};

// All at once; done when the longest is done.
class Spawn : public Action {
public:
    static Spawn* create(std::vector<Action*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getDuration() const override;
    double getRemainingTime() const override;

private:
    explicit Spawn(std::vector<Action*> actions);
    std::vector<RefPtr<Action>> actions_;
};

// Restarts an action (of non-zero duration) whenever it ends.
class RepeatForever : public Action {
public:
    // The action must not be null, since starting, stepping and stopping all use it unchecked.
    static RepeatForever* create(Action* action) { return new RepeatForever(action); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // Ends only when it is stopped from outside, so actions placed after it in a Sequence are
    // never reached.
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(Action* a) : inner_(RefPtr<Action>::adopt(a)) {}
    RefPtr<Action> inner_;
};

// Eases an interval action: rate > 1 slows the end (out) or the start (in).
class EaseOut : public ActionInterval {
public:
    // The inner action must not be null: its duration is read in the constructor and becomes the
    // duration of the eased action.
    static EaseOut* create(ActionInterval* inner, float rate) { return new EaseOut(inner, rate); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    EaseOut(ActionInterval* a, float rate)
        : ActionInterval(a->getDuration()), inner_(RefPtr<ActionInterval>::adopt(a)), rate_(rate) {}
    RefPtr<ActionInterval> inner_;
    // Used as a divisor, so it must not be 0. A rate of 1 leaves the timing unchanged.
    float rate_;
};

// Runs the actions of every node; a node's actions pause while it is not running.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    int getNumberOfRunningActions(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    // One running action and its bookkeeping. The node is held as a plain pointer, so its actions
    // have to be removed before it is destroyed.
    struct Entry {
        RefPtr<Action> action;
        Node* target;
        bool paused;
        // Set in place of erasing; lookups and stepping treat the entry as gone until update
        // clears it out.
        bool removed;
    };
    // In order of addition, which is also the order of stepping.
    std::vector<Entry> entries_;
};

} // namespace eng
