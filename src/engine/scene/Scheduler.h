#pragma once
// Timers: per-frame updates, one-shot and repeating callbacks, keyed by (target, key).
// A target's timers can be paused as a whole (nodes pause theirs while not in a running
// scene). Everything runs from Director::mainLoop on the main thread.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;

    // Fires after `delay`, then every `interval` seconds (0: every frame), `repeat` more
    // times (0: once). Replaces a timer of the same target and key.
    void schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void scheduleOnce(Callback fn, const void* target, float delay, const std::string& key) {
        schedule(std::move(fn), target, 0, 0, delay, false, key);
    }
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Seconds are scaled by this before timers see them (1: real time).
    void setTimeScale(float s) { timeScale_ = s; }
    void update(float dt);

private:
    struct Timer {
        Callback fn;
        const void* target;
        std::string key;
        double interval, delay, elapsed = 0;
        unsigned remaining; // repeats left after the next firing; kRepeatForever
        bool paused, delayed, removed = false;
    };
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<const void*> pausedTargets_;
    float timeScale_ = 1;
};

} // namespace eng
