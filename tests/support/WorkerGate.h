#pragma once
// Holds every picture worker busy until released, so a test decides when background decodes
// may run: pictures started while the gate is shut wait in the workers' queue, and one that
// shows up before release() was decoded by a thread that waited for it. Header only.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/image/PendingImage.h"

namespace testing_support {

class WorkerGate {
public:
    WorkerGate() {
        // The workers take jobs first come, first served: these are ahead of whatever follows.
        for (int i = 0; i < eng::PendingImage::kWorkerThreads; ++i)
            blockers_.push_back(eng::PendingImage::start([state = state_] {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->changed.wait(lock, [&] { return state->open; });
                return eng::Bytes();
            }));
    }
    ~WorkerGate() { release(); }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    // Lets the workers go on, and returns once they have.
    void release() {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->open = true;
        }
        state_->changed.notify_all();
        for (auto& b : blockers_) b->wait();
        blockers_.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<std::shared_ptr<eng::PendingImage>> blockers_;
};

} // namespace testing_support
