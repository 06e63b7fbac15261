/*
 * Plays keyframed animations on a tree of nodes. play() or a jump sets the time and shows that
 * pose through apply(); while playing, step() advances the time, writes the interpolated values to
 * the nodes and then fires what is registered for the frames passed. Tracks are matched to nodes
 * by path in bind(), and the result is kept until the host, the chosen animation or its tracks
 * change. Play, stop and jump raise generation_, by which a step in the middle of firing callbacks
 * notices that one of them changed the play, and gives up.
 */
#include "engine/layout/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

// A frame counts as reached a thousandth of a frame early: float steps of 1/60 s add up to a
// hair less than a whole second.
constexpr double kFrameSlack = 1e-3;

// Timelines find themselves on their node by a tag of their own.
int nextTimelineTag() {
    // The first timeline gets -1001, the next -1002, so two timelines on one node are told apart.
    static int tag = -1000;
    return --tag;
}

struct EaseName {
    const char* name;
    Ease ease;
};
constexpr EaseName kEaseNames[] = {
    {"linear", Ease::Linear},       {"constant", Ease::Constant},     {"quadIn", Ease::QuadIn},
    {"quadOut", Ease::QuadOut},     {"quadInOut", Ease::QuadInOut},   {"cubicIn", Ease::CubicIn},
    {"cubicOut", Ease::CubicOut},   {"cubicInOut", Ease::CubicInOut}, {"sineIn", Ease::SineIn},
    {"sineOut", Ease::SineOut},     {"sineInOut", Ease::SineInOut},   {"backIn", Ease::BackIn},
    {"backOut", Ease::BackOut},
};

// Points and percentages are blended separately, so no parent size is needed here: halfway from
// 100 points to 50 percent is 50 points plus 25 percent.
Length lerp(const Length& a, const Length& b, float t) {
    return {a.points + (b.points - a.points) * t, a.percent + (b.percent - a.percent) * t};
}

// The track's value at a (fractional) frame: x and y.
std::pair<Length, Length> valueAt(const TimelineTrack& track, double frame) {
    const auto& keys = track.keys;
    // Outside the keys the nearest key's value holds. This also reads the first key unasked, so a
    // track must have at least one.
    if (frame <= keys.front().frame) return {keys.front().x, keys.front().y};
    if (frame >= keys.back().frame) return {keys.back().x, keys.back().y};
    // The first key strictly after the frame. The two returns above guarantee that it exists and
    // has a key before it, and strictness keeps the divisor below above zero even when keys share
    // a frame. With linear keys of 0 at frame 0 and 100 at frame 10, frame 2.5 gives t = 0.25 and
    // the value 25.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double f, const TimelineKey& k) { return f < double(k.frame); });
    const TimelineKey& b = *next;
    const TimelineKey& a = *(next - 1);
    // Visibility switches at its keys whatever ease they carry; a blend would be non-zero, and so
    // visible, all the way between hidden and shown.
    if (track.property == TimelineProperty::Visible || a.ease == Ease::Constant) return {a.x, a.y};
    float t = applyEase(a.ease, float((frame - a.frame) / double(b.frame - a.frame)));
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

// BackIn and BackOut can carry an opacity beyond its keys; without the clamp, 260 would wrap round
// to 4.
uint8_t toOpacity(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 255.f))); }

} // namespace

// Progress is clamped first, so only the Back curves leave 0..1: BackIn at 0.5 gives about -0.088,
// BackOut about 1.088.
float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kBack = 1.70158f;
    switch (ease) {
    case Ease::Linear: return t;
    // Zero even at t = 1: the value stays with the earlier key until the later one takes over.
    case Ease::Constant: return 0;
    case Ease::QuadIn: return t * t;
    case Ease::QuadOut: return t * (2 - t);
    case Ease::QuadInOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::CubicIn: return t * t * t;
    case Ease::CubicOut: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::CubicInOut: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::SineIn: return 1 - std::cos(t * kPi / 2);
    case Ease::SineOut: return std::sin(t * kPi / 2);
    case Ease::SineInOut: return (1 - std::cos(t * kPi)) / 2;
    case Ease::BackIn: return t * t * ((kBack + 1) * t - kBack);
    case Ease::BackOut: {
        float u = t - 1;
        return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    }
    return t;
}

// Case counts, and `out` keeps its old value when no name matches.
bool easeFromName(const std::string& name, Ease& out) {
    for (const auto& e : kEaseNames)
        if (name == e.name) {
            out = e.ease;
            return true;
        }
    return false;
}

ActionTimeline::ActionTimeline() { setTag(nextTimelineTag()); }

void ActionTimeline::addAnimation(TimelineAnimation animation) {
    // At least one frame and a positive rate keep the period above zero; step() divides by the
    // rate and takes off one period per loop pass, so it would not end otherwise. The negated test
    // also catches a NaN rate.
    animation.frames = std::max(animation.frames, 1);
    if (!(animation.frameRate > 0)) animation.frameRate = 60;
    // Copied because the move below empties the animation's own name, which is still needed for
    // the comparison.
    std::string name = animation.name;
    animations_[name] = std::move(animation);
    if (name == current_) boundHost_ = nullptr; // its tracks changed: bind again
}

bool ActionTimeline::hasAnimation(const std::string& name) const { return animations_.count(name) != 0; }

std::vector<std::string> ActionTimeline::getAnimationNames() const {
    std::vector<std::string> names;
    for (const auto& [name, a] : animations_) names.push_back(name);
    return names;
}

const TimelineAnimation* ActionTimeline::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : &it->second;
}

const TimelineAnimation* ActionTimeline::currentAnimation() const { return getAnimation(current_); }

Node* ActionTimeline::getHost() const {
    // Comparing with `this` rules out some other action that carries the same tag.
    if (!host_) return nullptr;
    // The manager's entry is the proof that the node is alive and still runs us.
    return Director::getInstance().getActionManager().getActionByTag(getTag(), host_) == this ? host_ : nullptr;
}

bool ActionTimeline::play(const std::string& name, bool loop) {
    if (!hasAnimation(name)) return false;
    ++generation_;
    // Another animation has other tracks; an equal number of them would slip past the size check
    // in apply().
    if (current_ != name) boundHost_ = nullptr;
    current_ = name;
    playing_ = true;
    loop_ = loop;
    time_ = 0;
    // Frame 0 is still to be fired: its callbacks run in the next step(), not inside play().
    lastFired_ = -1;
    apply();
    return true;
}

void ActionTimeline::stop() {
    // Raised even when nothing plays, so a stop from inside a callback ends the step that called
    // it.
    ++generation_;
    playing_ = false;
    if (!getHost()) {
        // Taken off its node: let go of the nodes it animated (the node may hold us).
        bound_.clear();
        boundHost_ = nullptr;
        host_ = nullptr;
    }
    Action::stop();
}

bool ActionTimeline::gotoFrameAndPause(int frame) {
    const TimelineAnimation* a = currentAnimation();
    // With no animation chosen yet, the first by name order is taken; the named overload makes it
    // current and calls back here, this time with an animation.
    if (!a && !animations_.empty()) return gotoFrameAndPause(animations_.begin()->first, frame);
    if (!a) return false;
    ++generation_;
    playing_ = false;
    frame = std::clamp(frame, 0, a->frames);
    time_ = frame / double(a->frameRate);
    // The frame jumped to counts as fired already, in keeping with a jump being silent.
    lastFired_ = frame;
    apply();
    return true;
}

bool ActionTimeline::gotoFrameAndPause(const std::string& name, int frame) {
    if (!hasAnimation(name)) return false;
    if (current_ != name) boundHost_ = nullptr;
    current_ = name;
    return gotoFrameAndPause(frame);
}

int ActionTimeline::getCurrentFrame() const {
    const TimelineAnimation* a = currentAnimation();
    if (!a) return 0;
    // The slack goes in before rounding down: at 60 frames a second, 0.99999 s is frame 59.9994
    // and counts as 60.
    return std::clamp(int(std::floor(time_ * a->frameRate + kFrameSlack)), 0, a->frames);
}

int ActionTimeline::getDurationInFrames() const {
    const TimelineAnimation* a = currentAnimation();
    return a ? a->frames : 0;
}

// Callbacks belong to the frame number alone, so they fire for whichever animation plays. Frames
// below 0 or past its end are not reached.
void ActionTimeline::addFrameEndCallFunc(int frame, const std::string& name, FrameCallback callback) {
    auto& list = callbacks_[frame];
    for (auto& c : list)
        if (c.name == name) {
            c.fn = std::move(callback);
            // A fresh id makes the replacement a new callback to fireFrame(): put in while this
            // frame is firing, it waits until the frame is next reached.
            c.id = nextCallbackId_++;
            return;
        }
    list.push_back({name, std::move(callback), nextCallbackId_++});
}

void ActionTimeline::removeFrameEndCallFunc(int frame, const std::string& name) {
    auto it = callbacks_.find(frame);
    if (it == callbacks_.end()) return;
    std::erase_if(it->second, [&](const Callback& c) { return c.name == name; });
    if (it->second.empty()) callbacks_.erase(it);
}

void ActionTimeline::removeFrameEndCallFuncs(const std::string& name) {
    for (auto it = callbacks_.begin(); it != callbacks_.end();) {
        std::erase_if(it->second, [&](const Callback& c) { return c.name == name; });
        it = it->second.empty() ? callbacks_.erase(it) : std::next(it);
    }
}

void ActionTimeline::clearFrameEndCallFuncs() { callbacks_.clear(); }

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    host_ = target;
    // Paths are looked up afresh even when the node is the same as before, as its children may
    // have changed.
    boundHost_ = nullptr;
    apply(); // a play or jump asked for before the timeline was run shows now
}

void ActionTimeline::bind() {
    bound_.clear();
    boundHost_ = getHost();
    const TimelineAnimation* a = currentAnimation();
    if (!boundHost_ || !a) return;
    // One entry per track, null included, so that bound_[i] belongs to tracks[i]. A node that is
    // not found is not looked for again until the next bind.
    for (const auto& track : a->tracks)
        bound_.push_back(track.node.empty() ? boundHost_ : findNodeByPath(boundHost_, track.node));
}

void ActionTimeline::apply() {
    const TimelineAnimation* a = currentAnimation();
    Node* host = getHost();
    if (!a || !host) return;
    if (boundHost_ != host || bound_.size() != a->tracks.size()) bind();
    double frame = std::clamp(time_ * a->frameRate, 0.0, double(a->frames));
    // A playhead a hair short of a key shows the key, as the frame count says it is there.
    if (std::abs(frame - std::round(frame)) < kFrameSlack) frame = std::round(frame);
    for (size_t i = 0; i < a->tracks.size(); ++i) {
        Node* n = bound_[i].get();
        if (!n) continue;
        const TimelineTrack& track = a->tracks[i];
        auto [x, y] = valueAt(track, frame);
        switch (track.property) {
        case TimelineProperty::Position: {
            // Read on each apply, so percentages follow a parent that changes size: 10 points plus
            // 50 percent of a width of 200 is 110.
            Size parent = n->getParent() ? n->getParent()->getContentSize() : Size();
            n->setPosition(x.resolve(parent.width), y.resolve(parent.height));
            break;
        }
        case TimelineProperty::Scale:
            n->setScaleX(x.points);
            n->setScaleY(y.points);
            break;
        case TimelineProperty::Rotation: n->setRotation(x.points); break;
        case TimelineProperty::Opacity: n->setOpacity(toOpacity(x.points)); break;
        case TimelineProperty::Visible: n->setVisible(x.points != 0); break;
        }
    }
}

bool ActionTimeline::fireFrame(int frame) {
    const unsigned long long generation = generation_;
    if (eventCallback_) {
        if (const TimelineAnimation* a = currentAnimation()) {
            // Names are gathered before any call, since a callback may replace this animation and
            // with it the list of events. File events go before the registered callbacks of the
            // same frame.
            std::vector<std::string> names;
            for (const auto& e : a->events)
                if (e.frame == frame) names.push_back(e.name);
            for (const auto& name : names) {
                FrameEventCallback cb = eventCallback_;
                cb(name, frame);
                if (generation != generation_) return false;
            }
        }
    }
    auto it = callbacks_.find(frame);
    if (it == callbacks_.end()) return true;
    // Ids rather than references: adding or removing callbacks moves the list's elements.
    std::vector<unsigned long long> ids;
    for (const auto& c : it->second) ids.push_back(c.id);
    for (auto id : ids) {
        // Look again each time: a callback may have removed or replaced the others.
        auto list = callbacks_.find(frame);
        if (list == callbacks_.end()) break;
        auto c = std::find_if(list->second.begin(), list->second.end(), [&](const Callback& x) { return x.id == id; });
        if (c == list->second.end()) continue;
        // Called through a copy, so a callback that removes itself does not destroy the function
        // it is running in.
        FrameCallback fn = c->fn;
        if (fn) fn();
        if (generation != generation_) return false;
    }
    return true;
}

void ActionTimeline::step(float dt) {
    const TimelineAnimation* a = currentAnimation();
    if (!playing_ || !a) return;
    const double fps = a->frameRate;
    const int end = a->frames;
    const double period = end / fps;
    time_ += double(dt) * speed_;
    // One turn per pass of the animation. With 60 looping frames at 60 a second, a step of 0.25 s
    // from 0.9 s reaches 1.15 s: the first turn fires frames 55 to 60, the second starts at 0.15 s
    // and fires 0 to 9.
    for (;;) {
        const bool atEnd = time_ * fps >= end - kFrameSlack;
        if (atEnd && !loop_) time_ = period;
        // Nodes move before callbacks run, so a callback for a frame passed on the way sees the
        // pose of the playhead, not of its own frame.
        apply();
        const int frameNow = atEnd ? end : std::clamp(int(std::floor(time_ * fps + kFrameSlack)), 0, end);
        for (int f = lastFired_ + 1; f <= frameNow; ++f) {
            // Set before firing, so that a play() or jump made by a callback has the last word on
            // it.
            lastFired_ = f;
            if (!fireFrame(f)) return;
        }
        if (!atEnd) return;
        if (!loop_) {
            // The play is closed before the callback runs, so the callback can start another one
            // and it stays started.
            ++generation_;
            playing_ = false;
            if (lastFrameCallback_) {
                FrameCallback cb = lastFrameCallback_;
                cb();
            }
            return;
        }
        // The next pass starts at the moment this one ends.
        time_ = std::max(0.0, time_ - period);
        lastFired_ = -1;
    }
}

} // namespace eng
