#include "engine/image/PendingImage.h"

#include <algorithm>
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

    void post(std::weak_ptr<PendingImage> job, std::function<void(PendingImage&)> work) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back({std::move(job), std::move(work)});
            if (idle_ == 0 && threads_ < kMaxThreads) {
                ++threads_;
                std::thread([this] { loop(); }).detach();
            }
        }
        changed_.notify_one();
    }

private:
    // Two are enough to keep the GL thread fed; more would compete with the rasteriser.
    static constexpr int kMaxThreads = 2;

    struct Job {
        std::weak_ptr<PendingImage> image;
        std::function<void(PendingImage&)> work;
    };

    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            changed_.wait(lock, [&] { return !queue_.empty(); });
            --idle_;
            Job job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            if (std::shared_ptr<PendingImage> image = job.image.lock()) job.work(*image);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    int threads_ = 0;
    int idle_ = 0;
};

} // namespace

std::shared_ptr<PendingImage> PendingImage::start(Bytes bytes, const DecodeOptions& options) {
    auto image = std::make_shared<PendingImage>(std::move(bytes), options);
    Workers::get().post(image, [](PendingImage& p) { p.decode(); });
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
    DecodeResult result = decodeImage(bytes_, options_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = std::move(result);
        Bytes().swap(bytes_);
        ready_ = true;
    }
    done_.notify_all();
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

bool PendingImage::ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

} // namespace eng
