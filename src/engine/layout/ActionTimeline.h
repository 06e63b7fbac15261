#pragma once
// Named animations of a layout: keyframes of position, scale, rotation, opacity and visibility
// for nodes named by path, at a frame rate, each key easing towards the next. A timeline is an
// action: run it on the layout's root (or any node above it) and then play an animation by
// name, once or looping. It steps with the node's actions, so on the stepped clock a run
// repeats frame for frame.
//
// Frames are counted from the start of the animation that plays; an animation of N frames runs
// from frame 0 to frame N, N / frame rate seconds. Callbacks registered for a frame fire when
// the playhead reaches it (each frame passed in one step fires, in order). In a loop, the last
// frame and frame 0 of the next pass are the same moment: the last frame's callbacks fire,
// then frame 0's. Jumping (gotoFrameAndPause) fires nothing.
//
// Like every action's create(), create() hands its first reference to runAction; keep a
// RefPtr to hold the timeline beyond its node. A timeline carries a tag of its own (negative)
// by which it finds itself on its node: give it no other.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Action.h"

namespace eng {

class Node;

// How a key eases towards the next key; Constant holds its value until the next key.
enum class Ease {
    Linear,
    Constant,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
};
// Progress t in 0..1 eased (BackIn and BackOut overshoot below 0 and above 1).
float applyEase(Ease ease, float t);
// "linear", "constant", "quadIn", ... as in the layout files; false for an unknown name.
bool easeFromName(const std::string& name, Ease& out);

// A length along one axis: points plus a percentage of the parent's length on that axis.
struct Length {
    float points = 0;
    float percent = 0;
    float resolve(float parentLength) const { return points + percent / 100.f * parentLength; }
    constexpr bool operator==(const Length&) const = default;
};

enum class TimelineProperty { Position, Scale, Rotation, Opacity, Visible };

struct TimelineKey {
    int frame = 0;
    // Position: x, y (percent of the parent's size allowed); Scale: x, y; Rotation: degrees in
    // x.points; Opacity: 0..255 in x.points; Visible: x.points non-zero.
    Length x, y;
    Ease ease = Ease::Linear;
};

struct TimelineTrack {
    std::string node; // path from the node the timeline runs on; empty: that node itself
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKey> keys; // ascending frames, at least one
};

// A frame event written in the layout file, delivered to the frame-event callback.
struct TimelineEvent {
    int frame = 0;
    std::string name;
};

struct TimelineAnimation {
    std::string name;
    float frameRate = 60;
    int frames = 1;
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineEvent> events;
};

class ActionTimeline : public Action {
public:
    using FrameCallback = std::function<void()>;
    using FrameEventCallback = std::function<void(const std::string& event, int frame)>;

    static ActionTimeline* create() { return new ActionTimeline(); }

    // A later animation of the same name replaces the earlier one.
    void addAnimation(TimelineAnimation animation);
    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;
    const TimelineAnimation* getAnimation(const std::string& name) const;

    // Starts the named animation at frame 0; false (and nothing changes) when there is none.
    bool play(const std::string& name, bool loop);
    // Halts the playhead where it is; play() starts again. The action manager calls this too
    // when the node the timeline runs on is cleaned up.
    void stop() override;
    // Shows a frame of the current animation (or of the named one) and stays there.
    bool gotoFrameAndPause(int frame);
    bool gotoFrameAndPause(const std::string& name, int frame);
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    // The frame the playhead is on (whole frames), and the current animation.
    int getCurrentFrame() const;
    const std::string& getCurrentAnimationName() const { return current_; }
    // Frames of the current animation (0 when none is chosen).
    int getDurationInFrames() const;
    // Playing speed (1: the animation's own frame rate).
    void setTimeSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }
    float getTimeSpeed() const { return speed_; }

    // Frame-end callbacks, by frame and name; one name at one frame holds one callback (a new
    // one replaces it). Safe to add and remove from inside a callback.
    void addFrameEndCallFunc(int frame, const std::string& name, FrameCallback callback);
    void removeFrameEndCallFunc(int frame, const std::string& name);
    void removeFrameEndCallFuncs(const std::string& name);
    void clearFrameEndCallFuncs();
    // Hears the frame events written in the layout file as they are reached.
    void setFrameEventCallback(FrameEventCallback callback) { eventCallback_ = std::move(callback); }
    // Called when a play that does not loop reaches its last frame.
    void setLastFrameCallFunc(FrameCallback callback) { lastFrameCallback_ = std::move(callback); }

    // The node the timeline runs on while its node keeps it; null otherwise.
    Node* getHost() const;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; } // stays on its node until removed

private:
    ActionTimeline();
    struct Callback {
        std::string name;
        FrameCallback fn;
        unsigned long long id;
    };
    const TimelineAnimation* currentAnimation() const;
    void bind();
    void apply();
    // Fires what is registered for a frame; false when a callback changed the play (a new
    // play, a stop, a jump) or the timeline left its node.
    bool fireFrame(int frame);

    std::map<std::string, TimelineAnimation> animations_;
    std::string current_;
    bool playing_ = false, loop_ = false;
    double time_ = 0;    // seconds into the current animation
    int lastFired_ = -1; // last frame whose callbacks fired in this pass
    float speed_ = 1;
    unsigned long long generation_ = 0; // counts plays, stops and jumps
    Node* host_ = nullptr;              // valid only while getHost() confirms it
    std::vector<RefPtr<Node>> bound_;   // per track of the current animation; null: not found
    Node* boundHost_ = nullptr;

    std::map<int, std::vector<Callback>> callbacks_;
    unsigned long long nextCallbackId_ = 1;
    FrameEventCallback eventCallback_;
    FrameCallback lastFrameCallback_;
};

} // namespace eng
