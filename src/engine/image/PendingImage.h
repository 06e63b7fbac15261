#pragma once
// A picture being decoded on a background thread. Loading a large picture (a border's frame
// at print size takes tens of milliseconds to decode) need not hold up the thread that asked
// for it: the caller gets a handle at once and waits for the pixels only when it needs them.
//
// A few worker threads serve every pending picture, first come first served. A picture whose
// every handle is dropped before its turn is never decoded; one that is waited for before its
// turn is decoded by the thread that waits.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/image/Image.h"

namespace eng {

class PendingImage {
public:
    // Starts decoding `bytes` (which it keeps until then).
    static std::shared_ptr<PendingImage> start(Bytes bytes, const DecodeOptions& options = {});
    // Starts reading the bytes with `read` (a file read, say) and then decoding them, both on
    // the worker; `read` must be safe to call on any thread. Empty bytes fail to decode.
    static std::shared_ptr<PendingImage> start(std::function<Bytes()> read, const DecodeOptions& options = {});

    // Blocks until no picture is queued or being decoded; false when the timeout came first.
    // For scripted runs, whose stepped clock outruns the workers.
    static bool waitForWorkers(std::chrono::milliseconds timeout);

    // The number of worker threads the pictures share.
    static constexpr int kWorkerThreads = 2;

    // Blocks until the picture is decoded (at once when it already is) and gives the result;
    // callers may move the image out of it.
    DecodeResult& wait();
    // Without blocking: whether wait() would return at once.
    bool isReady();

    // Use start().
    PendingImage(Bytes bytes, const DecodeOptions& options) : bytes_(std::move(bytes)), options_(options) {}
    PendingImage(std::function<Bytes()> read, const DecodeOptions& options) : read_(std::move(read)), options_(options) {}

private:
    static std::shared_ptr<PendingImage> post(std::shared_ptr<PendingImage> image);
    void decode(); // on a worker: unless the picture has been taken up already
    void run();

    std::mutex mutex_;
    std::condition_variable done_;
    bool started_ = false;
    bool ready_ = false;
    Bytes bytes_;
    std::function<Bytes()> read_; // run once, by whichever thread runs the decode
    DecodeOptions options_;
    DecodeResult result_;
};

} // namespace eng
