/*
 * Closures from other threads gather in one mutex-guarded deque and are taken out a whole batch at
 * a time.
 */
#include "engine/base/MainQueue.h"

#include <deque>
#include <mutex>

namespace eng {
namespace {
std::mutex mutex;
std::deque<std::function<void()>> tasks;
} // namespace

MainQueue& MainQueue::getInstance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
}

int MainQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        // The lock ends before the tasks run, so a task may itself post; that one waits for the
        // next drain.
        std::lock_guard lock(mutex);
        batch.swap(tasks);
    }
    for (auto& t : batch) t();
    return static_cast<int>(batch.size());
}

bool MainQueue::empty() {
    std::lock_guard lock(mutex);
    return tasks.empty();
}

} // namespace eng
