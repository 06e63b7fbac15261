#pragma once
// Work handed to the main thread by worker threads (network, camera). Posting is
// thread-safe; the director drains the queue once per frame on the main thread.
#include <functional>

namespace eng {

class MainQueue {
public:
    static MainQueue& getInstance();
    void post(std::function<void()> task);
    // Runs every task posted so far, in order; returns how many ran.
    int drain();
    bool empty();
};

} // namespace eng
