#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "TempDir.h"
#include "engine/base/MainQueue.h"
#include "engine/net/Downloader.h"
#include "httpd/Server.h"

using eng::DownloadError;
using eng::Downloader;
using eng::DownloadTask;
using eng::MainQueue;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

struct Outcome {
    std::vector<DownloadTask> successes;
    struct Failure {
        DownloadTask task;
        DownloadError error;
        long status;
        std::string message;
    };
    std::vector<Failure> failures;

    void attach(Downloader& downloader) {
        downloader.setSuccessHandler([this](const DownloadTask& t) { successes.push_back(t); });
        downloader.setErrorHandler([this](const DownloadTask& t, DownloadError e, long status, const std::string& m) {
            failures.push_back({t, e, status, m});
        });
    }
};

// Holds every request until the test hands out a release, and records how many were
// inside the handler at the same time.
class Gate {
public:
    httpd::Response enter(const httpd::Request& request) {
        std::unique_lock lock(mutex_);
        ++active_;
        peak_ = std::max(peak_, active_);
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(20), [this] { return releases_ > 0; });
        --releases_;
        --active_;
        ++served_;
        changed_.notify_all();
        return httpd::Response::text(200, "body of " + request.path);
    }
    // Waits until `count` requests are held; false at once when more than that are.
    bool waitForActive(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return active_ >= count; });
        return active_ == count;
    }
    bool waitForServed(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return served_ == count; });
    }
    void releaseOne() {
        std::lock_guard lock(mutex_);
        ++releases_;
        changed_.notify_all();
    }
    int peak() {
        std::lock_guard lock(mutex_);
        return peak_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int active_ = 0, peak_ = 0, served_ = 0, releases_ = 0;
};

} // namespace

TEST(Downloader, RunsAtMostTheConfiguredNumberOfTasksAtOnce) {
    struct Case {
        const char* name;
        Downloader::Options options;
        int limit;
    };
    Downloader::Options two;
    two.maxConcurrentTasks = 2;
    const std::vector<Case> cases = {{"default", Downloader::Options{}, 3}, {"configured", two, 2}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        Gate gate;
        httpd::Server server([&](const httpd::Request& r) { return gate.enter(r); });
        ASSERT_TRUE(server.start());
        Downloader::Options options = c.options;
        options.timeoutSeconds = 30;
        Downloader downloader(options);
        Outcome outcome;
        outcome.attach(downloader);

        const int total = 6;
        for (int i = 0; i < total; ++i)
            downloader.addFileTask(server.baseUrl() + "/f" + std::to_string(i), dir / ("f" + std::to_string(i)),
                                   "id" + std::to_string(i));
        // Each release lets one request finish; the next may only start after that.
        for (int served = 0; served < total; ++served) {
            ASSERT_TRUE(gate.waitForActive(std::min(c.limit, total - served)));
            gate.releaseOne();
            ASSERT_TRUE(gate.waitForServed(served + 1));
        }
        ASSERT_TRUE(downloader.waitIdle(20));
        MainQueue::getInstance().drain();

        EXPECT_EQ(gate.peak(), c.limit);
        ASSERT_EQ(outcome.successes.size(), 6u);
        EXPECT_TRUE(outcome.failures.empty());
        for (int i = 0; i < total; ++i) {
            std::string name = "f" + std::to_string(i);
            EXPECT_EQ(readFile(dir / name), "body of /" + name);
            EXPECT_FALSE(exists(dir / (name + ".tmp")));
        }
    }
}

TEST(Downloader, SuccessWritesTheFileAndReportsThroughTheCurrentHandlerAfterDrain) {
    testing_support::TempDir dir;
    std::string picture(300 * 1024, '\0');
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 7) % 256);
    httpd::Server server([&](const httpd::Request& r) {
        return httpd::Response::text(200, r.path == "/big.png" ? picture : "small", "image/png");
    });
    ASSERT_TRUE(server.start());

    Downloader downloader;
    std::vector<std::string> early;
    downloader.setSuccessHandler([&](const DownloadTask& t) { early.push_back(t.identifier); });
    std::vector<std::pair<int64_t, int64_t>> progress;
    downloader.setProgressHandler([&](const DownloadTask&, int64_t received, int64_t expected) {
        progress.emplace_back(received, expected);
    });

    // The destination's folder does not exist yet.
    const std::string big = dir / "shop/icons/big.png";
    const std::string small = dir / "small.png";
    DownloadTask first = downloader.addFileTask(server.baseUrl() + "/big.png", big, "first");
    DownloadTask second = downloader.addFileTask(server.baseUrl() + "/small.png", small, "second");
    EXPECT_NE(first.id, second.id);
    ASSERT_TRUE(downloader.waitIdle(20));
    EXPECT_TRUE(exists(big));

    // Replaced before the completions run: both must reach the new handler, on this thread.
    std::vector<std::string> identifiers;
    std::thread::id thread;
    downloader.setSuccessHandler([&](const DownloadTask& t) {
        identifiers.push_back(t.identifier);
        thread = std::this_thread::get_id();
    });
    MainQueue::getInstance().drain();

    EXPECT_TRUE(early.empty());
    std::sort(identifiers.begin(), identifiers.end());
    EXPECT_EQ(identifiers, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(readFile(big), picture);
    EXPECT_EQ(readFile(small), "small");
    EXPECT_FALSE(exists(big + ".tmp"));
    ASSERT_FALSE(progress.empty());
    for (auto [received, expected] : progress) {
        EXPECT_GE(received, 0);
        EXPECT_LE(received, static_cast<int64_t>(picture.size()));
        EXPECT_TRUE(expected == -1 || expected == 5 || expected == static_cast<int64_t>(picture.size())) << expected;
    }
}

TEST(Downloader, FailureLeavesNoPartialFileAndTheDestinationAsItWas) {
    testing_support::TempDir dir;
    httpd::Server server([](const httpd::Request& r) {
        if (r.path == "/missing") return httpd::Response::text(404, "not here");
        if (r.path == "/slow") r.waitForStop(std::chrono::seconds(30));
        // Promises more than it sends, then closes.
        httpd::Response cut = httpd::Response::text(200, std::string(10 * 1024, 'p'));
        cut.advertisedLength = 100 * 1024;
        return cut;
    });
    ASSERT_TRUE(server.start());

    struct Case {
        std::string path;
        bool destinationExists;
        DownloadError error;
        long status;
    };
    const std::vector<Case> cases = {
        {"/missing", true, DownloadError::HttpStatus, 404},
        {"/missing", false, DownloadError::HttpStatus, 404},
        {"/cut", true, DownloadError::Network, 200},
        {"/cut", false, DownloadError::Network, 200},
        {"/slow", true, DownloadError::Network, 0},
    };
    // Only the held request gets the short time-out, so a busy machine cannot turn the
    // other cases into time-outs.
    Downloader::Options patient, impatient;
    patient.timeoutSeconds = 20;
    impatient.timeoutSeconds = 0.5;
    Downloader normal(patient), hurried(impatient);
    Outcome outcome;
    outcome.attach(normal);
    outcome.attach(hurried);
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string destination = dir / ("file" + std::to_string(i));
        if (cases[i].destinationExists) writeFile(destination, "previous content");
        Downloader& downloader = cases[i].path == "/slow" ? hurried : normal;
        downloader.addFileTask(server.baseUrl() + cases[i].path, destination, std::to_string(i));
    }
    ASSERT_TRUE(normal.waitIdle(30));
    ASSERT_TRUE(hurried.waitIdle(30));
    MainQueue::getInstance().drain();

    EXPECT_TRUE(outcome.successes.empty());
    ASSERT_EQ(outcome.failures.size(), cases.size());
    for (const auto& failure : outcome.failures) {
        const Case& c = cases[std::stoul(failure.task.identifier)];
        SCOPED_TRACE(c.path + (c.destinationExists ? " over a file" : " to nothing"));
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.status, c.status);
        EXPECT_FALSE(failure.message.empty());
        EXPECT_FALSE(exists(failure.task.storagePath + ".tmp"));
        if (c.destinationExists)
            EXPECT_EQ(readFile(failure.task.storagePath), "previous content");
        else
            EXPECT_FALSE(exists(failure.task.storagePath));
    }
}

TEST(Downloader, CompletionsOfADestroyedDownloaderAreDropped) {
    testing_support::TempDir dir;
    httpd::Server server([](const httpd::Request&) { return httpd::Response::text(200, "x"); });
    ASSERT_TRUE(server.start());
    int calls = 0;
    {
        Downloader downloader;
        downloader.setSuccessHandler([&](const DownloadTask&) { ++calls; });
        downloader.addFileTask(server.baseUrl() + "/a", dir / "a");
        ASSERT_TRUE(downloader.waitIdle(20));
    }
    MainQueue::getInstance().drain();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(readFile(dir / "a"), "x");
}
