#pragma once
// Downloads files to disk: at most N at once, each written to its destination plus a
// temporary suffix and renamed over the destination only when the whole body of a 2xx answer
// has arrived. On any failure the temporary file is removed and the destination is left as
// it was. Handlers run on the main thread when eng::MainQueue is drained; the handler in
// place at that moment is the one called.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

namespace download_detail {
struct Handlers;
struct Job;
} // namespace download_detail

struct DownloadTask {
    uint64_t id = 0;
    std::string url;
    std::string storagePath;
    std::string identifier;
};

enum class DownloadError {
    Network,    // no connection, TLS refused, cut off, timed out
    HttpStatus, // the server answered with a status outside 2xx
    File,       // the file could not be written or moved into place
    Cancelled,  // the downloader was destroyed first
};

class Downloader {
public:
    struct Options {
        int maxConcurrentTasks = 3;
        double timeoutSeconds = 3; // per file, the whole exchange
        std::string tempSuffix = ".tmp";
    };

    using SuccessHandler = std::function<void(const DownloadTask& task)>;
    using ErrorHandler = std::function<void(const DownloadTask& task, DownloadError error, long httpStatus,
                                            const std::string& message)>;
    // expected is -1 while the size is unknown.
    using ProgressHandler = std::function<void(const DownloadTask& task, int64_t received, int64_t expected)>;

    Downloader();
    explicit Downloader(Options options);
    // Aborts running transfers, drops queued ones and joins the workers; completions still
    // waiting in MainQueue are dropped when drained.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Queues a download; returns at once.
    DownloadTask addFileTask(const std::string& url, const std::string& storagePath,
                             const std::string& identifier = "");

    // Set and called on the main thread.
    void setSuccessHandler(SuccessHandler handler);
    void setErrorHandler(ErrorHandler handler);
    void setProgressHandler(ProgressHandler handler);

    const Options& options() const { return options_; }

    // Blocks until every task added so far has finished and its completion is queued on
    // MainQueue. False when maxSeconds passed first.
    bool waitIdle(double maxSeconds = 60);

private:
    void workerLoop();
    void run(download_detail::Job& job);

    Options options_;
    std::shared_ptr<download_detail::Handlers> handlers_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<DownloadTask> queue_;
    std::vector<std::thread> workers_;
    int pending_ = 0;
    int idleWorkers_ = 0;
    uint64_t nextId_ = 1;
    std::atomic<bool> stopping_{false};
};

} // namespace eng
