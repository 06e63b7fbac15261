#include "engine/image/PendingImage.h"

#include <deque>
#include <functional>
#include <thread>

namespace eng {
namespace {

// The workers. They live as long as the process (detached): a picture still decoding when
// the process ends is of no use to anybody.
class Workers {
public:
    static Workers& get() {
        static Workers* w = new Workers();
        return *w;
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(job));
            ++unfinished_;
            if (idle_ == 0 && threads_ < kMaxThreads) {
                ++threads_;
                std::thread([this] { loop(); }).detach();
            }
        }
        changed_.notify_one();
    }

private:
    // Two are enough to keep the GL thread fed; more would compete with the rasteriser.
    static constexpr int kMaxThreads = PendingImage::kWorkerThreads;

    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            changed_.wait(lock, [&] { return !queue_.empty(); });
            --idle_;
            std::function<void()> job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            job();
            lock.lock();
            if (--unfinished_ == 0) idle_changed_.notify_all();
        }
    }

public:
    bool waitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_changed_.wait_for(lock, timeout, [&] { return unfinished_ == 0; });
    }

private:

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable idle_changed_;
    std::deque<std::function<void()>> queue_;
    int unfinished_ = 0; // queued or running
    int threads_ = 0;
    int idle_ = 0;
};

} // namespace

std::shared_ptr<PendingImage> PendingImage::start(Bytes bytes, const DecodeOptions& options) {
    return post(std::make_shared<PendingImage>(std::move(bytes), options));
}

std::shared_ptr<PendingImage> PendingImage::start(std::function<Bytes()> read, const DecodeOptions& options) {
    return post(std::make_shared<PendingImage>(std::move(read), options));
}

bool PendingImage::waitForWorkers(std::chrono::milliseconds timeout) { return Workers::get().waitIdle(timeout); }

std::shared_ptr<PendingImage> PendingImage::post(std::shared_ptr<PendingImage> image) {
    // The job holds no handle: a picture nobody waits for any more is gone when its turn comes.
    Workers::get().post([weak = std::weak_ptr<PendingImage>(image)] {
        if (std::shared_ptr<PendingImage> p = weak.lock()) p->decode();
    });
    return image;
}

void PendingImage::decode() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_) return;
        started_ = true;
    }
    run();
}

void PendingImage::run() {
    if (read_) {
        bytes_ = read_();
        read_ = nullptr;
    }
    DecodeResult result = decodeImage(bytes_, options_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = std::move(result);
        Bytes().swap(bytes_);
        ready_ = true;
    }
    done_.notify_all();
}

bool PendingImage::isReady() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

DecodeResult& PendingImage::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Still waiting for a worker: decoding here is quicker than waiting for one.
    if (!started_) {
        started_ = true;
        lock.unlock();
        run();
        return result_;
    }
    done_.wait(lock, [&] { return ready_; });
    return result_;
}

} // namespace eng
