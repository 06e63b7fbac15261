/*
 * Counts frame time into a list of timers and calls those that are due. Timers are held by shared
 * pointer because update walks a copy of the list: callbacks may change the real list, and the
 * removed and paused flags on the shared timers reach the copy too. Paused targets are remembered
 * apart from their timers, so the pause also covers timers added later.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace eng {

void Scheduler::schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    // Keeps at most one live timer for each pair of target and key.
    unschedule(key, target);
    auto t = std::make_shared<Timer>();
    t->fn = std::move(fn);
    t->target = target;
    t->key = key;
    t->interval = interval < 0 ? 0 : interval;
    t->delay = delay < 0 ? 0 : delay;
    t->remaining = repeat;
    t->paused = paused || isTargetPaused(target);
    // Without a delay the first call waits one interval. Interval 2 fires at 2, 4, 6; with a delay
    // of 1 it fires at 1, 3, 5.
    t->delayed = delay > 0;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    // Erasing alone would not stop a timer that a running update still holds in its snapshot; the
    // flag does.
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->removed = true;
    std::erase_if(timers_, [](auto& t) { return t->removed; });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : timers_)
        if (t->target == target) t->removed = true;
    std::erase_if(timers_, [](auto& t) { return t->removed; });
    // Drops the pause as well, so timers scheduled later for this target start unpaused.
    std::erase(pausedTargets_, target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](auto& t) { return !t->removed && t->target == target && t->key == key; });
}

void Scheduler::pauseTarget(const void* target) {
    if (!isTargetPaused(target)) pausedTargets_.push_back(target);
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    std::erase(pausedTargets_, target);
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

void Scheduler::update(float rawDt) {
    double dt = double(rawDt) * timeScale_;
    // Callbacks may add or remove timers: walk a snapshot and honour removals at once.
    auto snapshot = timers_;
    // Added-up frame times can fall a hair short of the interval; without this slack the call
    // would slip to the next frame.
    constexpr double kEps = 1e-9;
    for (auto& t : snapshot) {
        if (t->removed || t->paused) continue;
        t->elapsed += dt;
        if (t->delayed) {
            if (t->elapsed + kEps < t->delay) continue;
            t->elapsed -= t->delay;
            t->delayed = false;
        } else if (t->elapsed + kEps < t->interval) {
            continue;
        } else {
            // A timer fires at most once per update and carries the rest over: interval 1 with 2.5
            // elapsed fires now, keeps 1.5 and fires again next update.
            t->elapsed = t->interval > 0 ? t->elapsed - t->interval : 0;
        }
        // Tested before counting down, so a repeat of 2 is seen as 2, 1, 0 and gives three calls.
        bool last = t->remaining == 0;
        if (!last && t->remaining != kRepeatForever) --t->remaining;
        // Flagged before the call, so inside its last callback the timer already counts as
        // unscheduled and the key can be scheduled anew.
        if (last) t->removed = true;
        auto fn = t->fn; // the callback may unschedule (and so destroy) itself
        fn(float(t->interval > 0 ? t->interval : dt));
    }
    std::erase_if(timers_, [](auto& t) { return t->removed; });
}

} // namespace eng
