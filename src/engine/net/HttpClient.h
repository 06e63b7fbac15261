#pragma once
// The engine's HTTP client. Requests run on a small pool of worker threads; each finished
// request, failed or not, is queued to eng::MainQueue and its callback runs on the main
// thread when the director drains the queue. TLS peers are always verified.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace eng {

class HttpClient {
public:
    static HttpClient& getInstance();

    // Queues the request; returns at once.
    void send(HttpRequest request);

    // Applies to requests whose timeoutSeconds is 0. Default 60 s.
    void setDefaultTimeout(double seconds);
    double getDefaultTimeout() const;

    // A PEM file of the authorities to trust instead of the system's (empty: the system's).
    // Shared with every Downloader.
    static void setCABundle(const std::string& path);
    static std::string getCABundle();

    // Blocks until every request sent so far has finished and its completion is queued on
    // MainQueue (not yet run). False when maxSeconds passed first.
    bool waitIdle(double maxSeconds = 60);

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void workerLoop();
    void perform(HttpRequest& request);

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<HttpRequest> queue_;
    std::vector<std::thread> workers_;
    int pending_ = 0; // queued or running
    int busyWorkers_ = 0;
    bool stopping_ = false;
    double defaultTimeout_ = 60;
};

} // namespace eng
