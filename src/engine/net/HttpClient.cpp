/*
 * Runs HTTP requests on background threads and hands the results to the main thread. send queues a
 * request under mutex_ and starts a worker when too few are free; workerLoop takes requests in
 * order and calls perform with the lock released, so transfers run side by side. perform drives
 * one libcurl handle and posts the response to MainQueue. pending_ lets waitIdle know when work is
 * finished, while stopping_ and abortAll end the workers when the client is destroyed.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/net/Transfer.h"

namespace eng {
namespace {
constexpr int kWorkerCount = 4;

// Strings of different lengths compare unequal because both end iterators are given. The casts
// matter: std::tolower is undefined for negative char values.
bool equalsNoCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// libcurl delivers the body in pieces, so each is appended. Returning fewer bytes than were
// offered would make libcurl fail the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Bytes*>(user);
    body->insert(body->end(), data, data + size * count);
    return size * count;
}

const char* methodName(HttpMethod m) { return m == HttpMethod::Post ? "POST" : "GET"; }

// Workers check this while a transfer runs so that process exit does not wait for the network.
std::atomic<bool> abortAll{false};
} // namespace

// When a header is repeated, the first one received wins.
std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (equalsNoCase(key, name)) return value;
    return {};
}

HttpClient& HttpClient::getInstance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() { net_detail::ensureCurlInitialised(); }

HttpClient::~HttpClient() {
    {
        // The flags change under the mutex so that a worker between testing its condition and
        // going to sleep cannot miss the wake-up. The lock must be gone before the joins, since
        // workers need it to leave their loop.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abortAll = true;
    }
    work_.notify_all();
    for (auto& t : workers_) t.join();
}

void HttpClient::setDefaultTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    defaultTimeout_ = seconds;
}

double HttpClient::getDefaultTimeout() const {
    std::lock_guard lock(mutex_);
    return defaultTimeout_;
}

void HttpClient::setCABundle(const std::string& path) { net_detail::setCABundle(path); }
std::string HttpClient::getCABundle() { return net_detail::caBundle(); }

// A worker is added only when the queue is longer than the number of idle workers. With two
// workers, one of them busy, a queue of 2 exceeds the 1 idle worker and a third starts; a queue of
// 1 does not.
void HttpClient::send(HttpRequest request) {
    std::lock_guard lock(mutex_);
    if (request.timeoutSeconds <= 0) request.timeoutSeconds = defaultTimeout_;
    queue_.push_back(std::move(request));
    ++pending_;
    // Workers start on demand, up to the pool size.
    if (static_cast<int>(workers_.size()) < kWorkerCount &&
        static_cast<int>(queue_.size()) > static_cast<int>(workers_.size()) - busyWorkers_)
        workers_.emplace_back([this] { workerLoop(); });
    work_.notify_one();
}

// Requests sent during the wait also raise pending_ and so prolong it.
bool HttpClient::waitIdle(double maxSeconds) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [this] { return pending_ == 0; });
}

void HttpClient::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Requests still queued at shutdown are dropped without a completion.
        if (stopping_) return;
        HttpRequest request = std::move(queue_.front());
        queue_.pop_front();
        ++busyWorkers_;
        lock.unlock();
        perform(request);
        lock.lock();
        --busyWorkers_;
        // Counted down only after perform has posted the completion, which is what lets waitIdle
        // promise that it is already queued.
        if (--pending_ == 0) idle_.notify_all();
    }
}

void HttpClient::perform(HttpRequest& request) {
    auto response = std::make_shared<HttpResponse>();
    response->tag = request.tag;
    response->url = request.url;

    CURL* curl = curl_easy_init();
    if (!curl) {
        response->error = "cannot create a transfer";
    } else {
        char errorBuffer[CURL_ERROR_SIZE];
        net_detail::HeaderCollector headers;
        net_detail::applyCommonOptions(curl, request.url, request.timeoutSeconds, &headers, &abortAll, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response->body);
        if (request.method == HttpMethod::Post) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // The explicit size lets a body contain zero bytes. libcurl does not copy the data
            // given below, so request.body must stay unchanged until the transfer ends.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        curl_slist* list = nullptr;
        for (const auto& line : request.headers) list = curl_slist_append(list, line.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

        CURLcode code = curl_easy_perform(curl);
        // This covers error statuses too: a 404 still counts as succeeded.
        if (code == CURLE_OK) {
            response->succeeded = true;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response->status);
            response->headers = std::move(headers.headers);
        } else {
            response->error = net_detail::describeFailure(code, errorBuffer);
            // A transfer that broke off may have left part of a body; callers get none of it.
            response->body.clear();
        }
        // The handle refers to this list during the transfer, so it is freed only afterwards.
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
    }

    // During shutdown the callback is dropped, and MainQueue is not touched.
    if (abortAll) return;
    std::string failure;
    if (!response->succeeded)
        // Headers and bodies may hold credentials; only the method and the bare address go out.
        failure = std::string("http: ") + methodName(request.method) + " " + net_detail::loggableUrl(request.url) +
                  " failed: " + response->error;
    // The log is main-thread only, so the line travels with the completion.
    MainQueue::getInstance().post([this, callback = std::move(request.callback), response, failure] {
        if (!failure.empty()) log::error(failure);
        if (callback) callback(this, response.get());
    });
}

} // namespace eng
