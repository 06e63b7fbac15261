/*
 * Runs downloads on a small pool of worker threads that grows as tasks arrive. addFileTask queues
 * a task under the mutex, workerLoop takes it, and run performs the transfer inside a replaceFile
 * callback while onBody writes the received bytes to the temporary file. Progress and results
 * travel to the main thread as MainQueue closures that share ownership of the Handlers, so they
 * may outlive the downloader. The stopping_ flag ends both waiting workers and, through
 * onProgress, transfers under way.
 */
#include "engine/net/Downloader.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/base/MainQueue.h"
#include "engine/files/AtomicWrite.h"
#include "engine/net/Transfer.h"

namespace eng {

// Lives as long as the last completion that refers to it; `alive` turns false when the
// downloader goes, so late completions find nobody to call. Main thread only, except
// wantsProgress which workers read.
namespace download_detail {

struct Handlers {
    using SuccessHandler = Downloader::SuccessHandler;
    using ErrorHandler = Downloader::ErrorHandler;
    using ProgressHandler = Downloader::ProgressHandler;
    SuccessHandler success;
    ErrorHandler error;
    ProgressHandler progress;
    // Tells workers whether a progress handler is set, so they need not touch the std::function
    // that the main thread may be replacing.
    std::atomic<bool> wantsProgress{false};
    bool alive = true;
};

// One per task, on the worker's stack. libcurl's callbacks receive its address, so it must stay
// put until the transfer ends.
struct Job {
    DownloadTask task;
    std::shared_ptr<Handlers> handlers;
    // Points into the Downloader, which stays valid because the destructor joins the workers
    // first.
    const std::atomic<bool>* stopping = nullptr;
    int fd = -1; // the temporary file
    bool writeFailed = false;
    // The last count posted; -1 lets a first count of 0 be reported.
    curl_off_t reported = -1;
    // Set while a progress report waits in MainQueue, so a fast transfer posts one at a time.
    std::shared_ptr<std::atomic<bool>> progressQueued = std::make_shared<std::atomic<bool>>(false);
};

} // namespace download_detail

using download_detail::Handlers;
using download_detail::Job;

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    if (!writeAll(job->fd, data, n)) {
        // Remembered so that run can report a file error instead of a network one.
        job->writeFailed = true;
        return 0; // makes libcurl stop with a write error
    }
    return n;
}

int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* job = static_cast<Job*>(user);
    if (job->stopping->load()) return 1;
    // The exchange must come last because it sets the flag. Were it tested earlier, a call that
    // then returned for another reason would leave the flag set with no closure queued to clear
    // it, and progress would stop. Counts that arrive while a report waits are dropped: after 100
    // is queued, 200 and 300 may be skipped, so a handler cannot count on seeing the final one.
    if (!job->handlers->wantsProgress || now == job->reported || job->progressQueued->exchange(true)) return 0;
    job->reported = now;
    MainQueue::getInstance().post([handlers = job->handlers, task = job->task, queued = job->progressQueued,
                                   now = static_cast<int64_t>(now), total = total > 0 ? static_cast<int64_t>(total) : -1] {
        // Cleared before the handler runs, so a newer count can be queued meanwhile.
        queued->store(false);
        if (handlers->alive && handlers->progress) handlers->progress(task, now, total);
    });
    return 0;
}

} // namespace

Downloader::Downloader() : Downloader(Options{}) {}

Downloader::Downloader(Options options) : options_(std::move(options)), handlers_(std::make_shared<Handlers>()) {
    // With no worker allowed, queued tasks would wait forever; with an empty suffix, the temporary
    // name would equal the destination.
    if (options_.maxConcurrentTasks < 1) options_.maxConcurrentTasks = 1;
    if (options_.tempSuffix.empty()) options_.tempSuffix = ".tmp";
    net_detail::ensureCurlInitialised();
}

Downloader::~Downloader() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up. The joins come after the lock is released, since workers need
        // it to leave.
        stopping_ = true;
        queue_.clear();
    }
    work_.notify_all();
    for (auto& t : workers_) t.join();
    handlers_->alive = false;
}

DownloadTask Downloader::addFileTask(const std::string& url, const std::string& storagePath,
                                     const std::string& identifier) {
    std::lock_guard lock(mutex_);
    DownloadTask task{nextId_++, url, storagePath, identifier};
    queue_.push_back(task);
    ++pending_;
    // A thread is added only when the queue outnumbers the idle workers: with one idle and one
    // task queued, 1 > 1 is false and the idle one is woken. A new thread counts as idle only once
    // it reaches its wait.
    if (static_cast<int>(workers_.size()) < options_.maxConcurrentTasks &&
        static_cast<int>(queue_.size()) > idleWorkers_)
        workers_.emplace_back([this] { workerLoop(); });
    work_.notify_one();
    return task;
}

void Downloader::setSuccessHandler(SuccessHandler handler) { handlers_->success = std::move(handler); }
void Downloader::setErrorHandler(ErrorHandler handler) { handlers_->error = std::move(handler); }
void Downloader::setProgressHandler(ProgressHandler handler) {
    handlers_->wantsProgress = static_cast<bool>(handler);
    handlers_->progress = std::move(handler);
}

bool Downloader::waitIdle(double maxSeconds) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [this] { return pending_ == 0; });
}

void Downloader::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Changed under the mutex, which wait releases while sleeping, so addFileTask sees an
        // accurate count.
        ++idleWorkers_;
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idleWorkers_;
        if (stopping_) return;
        Job job;
        job.task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        run(job);
        lock.lock();
        // Lowered after run has returned, so a completion is already posted by the time waitIdle
        // sees zero.
        if (--pending_ == 0) idle_.notify_all();
    }
}

void Downloader::run(Job& job) {
    job.handlers = handlers_;
    job.stopping = &stopping_;
    const DownloadTask& task = job.task;

    // Stays File when the replacement fails outside the callback, before or after the transfer.
    DownloadError error = DownloadError::File;
    long status = 0;
    std::string message; // set by the transfer when it fails
    std::string fileError;

    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(task.storagePath).parent_path();
    // The error code is not examined: if the directory is missing, creating the temporary file
    // fails and is reported from there.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    ReplaceOptions replace;
    replace.temporarySuffix = options_.tempSuffix;
    const bool ok = replaceFile(
        task.storagePath,
        [&](int fd, const std::string& temporary) {
            job.fd = fd;
            CURL* curl = curl_easy_init();
            if (!curl) {
                error = DownloadError::Network;
                message = "cannot create a transfer";
                return false;
            }
            // The buffer, the headers and the job are used by the handle, so it is cleaned up
            // before they go out of scope.
            char errorBuffer[CURL_ERROR_SIZE];
            net_detail::HeaderCollector headers;
            net_detail::applyCommonOptions(curl, task.url, options_.timeoutSeconds, &headers, &stopping_, errorBuffer);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
            CURLcode code = curl_easy_perform(curl);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            curl_easy_cleanup(curl);
            // The order decides the kind of error. A failed write also makes libcurl return an
            // error, so it is tested first. The transfer code comes before the status because a
            // connection cut mid-body may already have delivered a 200.
            if (job.writeFailed) {
                error = DownloadError::File;
                message = "cannot write " + temporary;
            } else if (code != CURLE_OK) {
                error = stopping_ ? DownloadError::Cancelled : DownloadError::Network;
                message = net_detail::describeFailure(code, errorBuffer);
            } else if (status < 200 || status > 299) {
                error = DownloadError::HttpStatus;
                message = "HTTP status " + std::to_string(status);
            }
            // An empty message stands for success, so each failure branch has to set a text;
            // otherwise a broken download would replace the destination.
            return message.empty();
        },
        replace, &fileError);
    // Failures of the file itself (creating, syncing, moving it into place) come from the
    // replacement; the transfer's own failures keep their kind and text.
    if (!ok && message.empty()) message = fileError;

    // Nothing is posted once the downloader is being destroyed.
    if (stopping_) return;
    MainQueue::getInstance().post([handlers = handlers_, task, ok, error, status, message] {
        if (!handlers->alive) return;
        if (ok) {
            if (handlers->success) handlers->success(task);
        } else if (handlers->error) {
            handlers->error(task, error, status, message);
        }
    });
}

} // namespace eng
