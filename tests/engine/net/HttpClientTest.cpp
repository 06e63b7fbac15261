#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

#include "TestAuthority.h"
#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/net/HttpClient.h"
#include "httpd/Server.h"

using eng::HttpClient;
using eng::HttpMethod;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::MainQueue;

namespace {

// Sends, waits for the worker, then drains the main queue as the director would.
std::optional<HttpResponse> fetch(HttpRequest request) {
    std::optional<HttpResponse> out;
    request.callback = [&](HttpClient*, HttpResponse* response) { out = *response; };
    HttpClient::getInstance().send(std::move(request));
    EXPECT_TRUE(HttpClient::getInstance().waitIdle(20));
    MainQueue::getInstance().drain();
    return out;
}

HttpRequest get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

} // namespace

TEST(HttpClient, HandsBackStatusHeadersAndBodyAsSent) {
    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/ok", 200, "plain text"},
        {"/binary", 200, std::string("\x00\x01\xff\r\n\x00end", 9)},
        {"/missing", 404, "no such thing"},
        {"/empty", 204, ""},
        {"/broken", 500, "server trouble"},
    };
    httpd::Server server([&](const httpd::Request& request) {
        for (const auto& c : cases)
            if (c.path == request.path) {
                httpd::Response r;
                r.status = c.status;
                r.headers = {{"X-Case", c.path}, {"Content-Type", "application/octet-stream"}};
                r.body = c.body;
                return r;
            }
        return httpd::Response::text(400, "unexpected\n");
    });
    ASSERT_TRUE(server.start());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request = get(server.baseUrl() + c.path);
        request.tag = "tag" + c.path;
        auto response = fetch(request);
        ASSERT_TRUE(response);
        EXPECT_TRUE(response->succeeded);
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->tag, "tag" + c.path);
        EXPECT_EQ(response->header("x-case"), c.path);
        EXPECT_EQ(response->header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(response->bodyText(), c.body);
        EXPECT_TRUE(response->error.empty());
    }
}

TEST(HttpClient, PostsBodyAndHeaderLinesExactly) {
    std::mutex mutex;
    std::vector<httpd::Request> received;
    httpd::Server server([&](const httpd::Request& request) {
        std::lock_guard lock(mutex);
        received.push_back(request);
        return httpd::Response::text(200, "{}", "application/json");
    });
    ASSERT_TRUE(server.start());

    const std::string credentials = R"({"username":"tessarine","password":"p$ss#word"})";
    // Larger than libcurl's threshold for "Expect: 100-continue", so that path is taken too.
    std::string large(200 * 1024, 'x');
    for (size_t i = 0; i < large.size(); i += 97) large[i] = static_cast<char>(i % 251);

    for (const std::string& body : {credentials, large}) {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = server.baseUrl() + "/zephra/v1/tessarine/token?x=1";
        request.headers = {"Content-Type: application/json", "Accept: application/gzip", "Authorization:Bearer abc"};
        request.body = body;
        auto response = fetch(request);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
    }

    ASSERT_EQ(received.size(), 2u);
    const auto& first = received[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/zephra/v1/tessarine/token");
    EXPECT_EQ(first.query, "x=1");
    EXPECT_EQ(first.body, credentials);
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    EXPECT_EQ(first.header("Accept"), "application/gzip");
    EXPECT_EQ(first.header("Authorization"), "Bearer abc");
    EXPECT_EQ(received[1].body, large);
}

TEST(HttpClient, CompletionRunsOnTheMainThreadOnlyWhenTheQueueIsDrained) {
    httpd::Server server([](const httpd::Request&) { return httpd::Response::text(200, "hello"); });
    ASSERT_TRUE(server.start());

    int calls = 0;
    std::thread::id callbackThread;
    HttpRequest request = get(server.baseUrl() + "/");
    request.callback = [&](HttpClient* client, HttpResponse* response) {
        ++calls;
        callbackThread = std::this_thread::get_id();
        EXPECT_EQ(client, &HttpClient::getInstance());
        EXPECT_EQ(response->bodyText(), "hello");
    };
    HttpClient::getInstance().send(request);
    ASSERT_TRUE(HttpClient::getInstance().waitIdle(20));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(MainQueue::getInstance().empty());

    MainQueue::getInstance().drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST(HttpClient, RequestTimesOutWhileTheServerHoldsIt) {
    httpd::Server server([](const httpd::Request& request) {
        request.waitForStop(std::chrono::seconds(30));
        return httpd::Response::text(200, "too late");
    });
    ASSERT_TRUE(server.start());

    HttpRequest request = get(server.baseUrl() + "/slow");
    request.timeoutSeconds = 0.3;
    auto response = fetch(request);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->succeeded);
    EXPECT_EQ(response->status, 0);
    EXPECT_TRUE(response->body.empty());
    EXPECT_FALSE(response->error.empty());
}

TEST(HttpClient, RefusedConnectionReportsAnErrorAndLogsNoSecret) {
    eng::log::setQuiet(true);
    uint16_t closedPort;
    {
        httpd::Server probe([](const httpd::Request&) { return httpd::Response{}; });
        ASSERT_TRUE(probe.start());
        closedPort = probe.port();
    }
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = "http://user:hunter2@127.0.0.1:" + std::to_string(closedPort) + "/token?key=sekrit";
    request.headers = {"Authorization:Bearer tok3n"};
    request.body = R"({"password":"pa55"})";
    auto response = fetch(request);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->succeeded);
    EXPECT_FALSE(response->error.empty());

    ASSERT_FALSE(eng::log::lines().empty());
    bool mentioned = false;
    for (const auto& line : eng::log::lines()) {
        mentioned = mentioned || line.find("/token") != std::string::npos;
        for (const char* secret : {"hunter2", "sekrit", "tok3n", "pa55"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_TRUE(mentioned);
}

TEST(HttpClient, HttpsIsVerifiedAgainstTheConfiguredAuthority) {
    testing_support::TempDir dir;
    auto authority = net_testing::makeTestAuthority(dir.path());
    httpd::Options options;
    options.certificateFile = authority.certificateFile;
    options.keyFile = authority.keyFile;
    httpd::Server server([](const httpd::Request&) { return httpd::Response::text(200, "secure"); }, options);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    ASSERT_EQ(server.baseUrl().rfind("https://", 0), 0u);
    eng::log::setQuiet(true);

    struct Case {
        const char* name;
        std::string url;
        std::string caBundle;
        bool succeeds;
    };
    // Both refusals must come from certificate checks, not from a failed connection.
    const std::string localhost = "https://localhost:" + std::to_string(server.port()) + "/";
    const std::vector<Case> cases = {
        {"trusted authority", server.baseUrl() + "/", authority.caFile, true},
        {"authority not configured", server.baseUrl() + "/", "", false},
        {"name not in the certificate", localhost, authority.caFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient::setCABundle(c.caBundle);
        auto response = fetch(get(c.url));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->succeeded, c.succeeds) << response->error;
        EXPECT_EQ(response->bodyText(), c.succeeds ? "secure" : "");
        if (!c.succeeds) {
            EXPECT_NE(response->error.find("certificate"), std::string::npos) << response->error;
        }
    }
}
