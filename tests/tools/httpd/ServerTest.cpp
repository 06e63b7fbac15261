/*
 * Tests the HTTP server over real loopback sockets, with a raw client that sends hand-written
 * bytes, so malformed and pipelined requests can be tried. A test starts a server with a handler,
 * connects to the port the server reports after start(), sends its request text and reads until
 * the connection ends. The echo handler puts the parsed parts into the answer, which shows how the
 * request was split. The last case needs no server and checks the decoding helpers directly.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "httpd/Server.h"

namespace {

// A raw client: sends the bytes, half-closes when asked, reads until the server closes.
class RawClient {
public:
    // A constructor can't use googletest's ASSERT macros, so a failed connect is only recorded for
    // the test to check. The 10-second receive timeout keeps a server that never closes from
    // hanging the test.
    explicit RawClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
    // whole test process.
    void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Ends on the server's close (0) but also on a timeout or reset (-1), and returns whatever
    // arrived until then.
    std::string readAll() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<size_t>(n));
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The question mark and the brackets are there even when empty: GET /a?b=1 gives "GET /a ?b=1 []".
httpd::Response echo(const httpd::Request& r) {
    return httpd::Response::text(200, r.method + " " + r.path + " ?" + r.query + " [" + r.body + "]");
}

} // namespace

TEST(HttpServer, RefusesMalformedOrOversizedRequests) {
    httpd::Options options;
    // Low limits let short requests exceed them: the 4000-character header passes 2048 bytes, and
    // the announced 5000-byte body passes 1024.
    options.maxBodyBytes = 1024;
    options.maxHeaderBytes = 2048;
    httpd::Server server(echo, options);
    ASSERT_TRUE(server.start());

    struct Case {
        const char* name;
        std::string request;
        std::string status;
    };
    // The well-formed case asks for the close itself, as readAll() would otherwise wait for more.
    // The 413 case sends no body, so the server must refuse on Content-Length alone.
    const std::vector<Case> cases = {
        {"well formed", "GET /a?b=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK"},
        {"no version", "GET /\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"absolute target", "GET http://x/ HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"unknown version", "GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
        {"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"folded header", "GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"head too large", "GET / HTTP/1.1\r\nX-Big: " + std::string(4000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"body too large", "POST / HTTP/1.1\r\nContent-Length: 5000\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
        {"bad length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"contradicting lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         "HTTP/1.1 400 Bad Request"},
        {"chunked upload", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.send(c.request);
        std::string answer = client.readAll(); // every refusal also closes the connection
        EXPECT_EQ(statusLine(answer), c.status) << answer;
    }
}

TEST(HttpServer, KeepsTheConnectionAliveUntilAskedToClose) {
    httpd::Server server(echo);
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    // Pipelined: a body, a request without one, then one that closes.
    client.send("POST /one HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
                "GET /two?x=y HTTP/1.1\r\n\r\n"
                "GET /three HTTP/1.1\r\nConnection: close\r\n\r\n");
    std::string answers = client.readAll();
    EXPECT_EQ(countOf(answers, "HTTP/1.1 200 OK"), 3) << answers;
    EXPECT_NE(answers.find("POST /one ? [hello]"), std::string::npos);
    EXPECT_NE(answers.find("GET /two ?x=y []"), std::string::npos);
    EXPECT_NE(answers.find("GET /three ? []"), std::string::npos);
    EXPECT_EQ(countOf(answers, "Connection: close"), 1);
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST(HttpServer, StopWakesAHandlerThatIsHoldingARequest) {
    // These are declared before the server and so destroyed after it, because the handler holds
    // references to them.
    std::mutex mutex;
    std::condition_variable entered;
    bool inside = false;
    std::atomic<bool> sawStop{false};
    httpd::Server server([&](const httpd::Request& r) {
        {
            std::lock_guard lock(mutex);
            inside = true;
        }
        entered.notify_all();
        // Blocks for up to 60 seconds, so the request is still being handled when stop() is
        // called.
        sawStop = r.waitForStop(std::chrono::seconds(60));
        return httpd::Response::text(200, "late");
    });
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    client.send("GET /hold HTTP/1.1\r\n\r\n");
    {
        std::unique_lock lock(mutex);
        // Stopping before the handler is entered would not test the wake-up. The predicate covers
        // a notify that came before this wait began.
        ASSERT_TRUE(entered.wait_for(lock, std::chrono::seconds(10), [&] { return inside; }));
    }
    server.stop();
    // Read straight after stop(), so stop() must not return before the handler's wait has ended
    // and its result is stored.
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(client.readAll(), ""); // the connection was closed under the answer
}

TEST(HttpServer, TlsStartFailsOnAMissingCertificate) {
    httpd::Options options;
    // Neither path exists, so start() must report failure and not fall back to plain HTTP.
    options.certificateFile = "/nonexistent/cert.pem";
    options.keyFile = "/nonexistent/key.pem";
    httpd::Server server(echo, options);
    std::string error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

TEST(HttpServer, QueryAndPathHelpersDecode) {
    EXPECT_EQ(httpd::percentDecode("a%20b%2Fc+d"), "a b/c+d");
    // A broken escape gives nullopt, not partly decoded text: this one is cut off after one digit,
    // the next has letters that aren't hex.
    EXPECT_EQ(httpd::percentDecode("bad%2"), std::nullopt);
    EXPECT_EQ(httpd::percentDecode("bad%zz"), std::nullopt);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The empty piece between the two ampersands is skipped, while flag, without an equals sign,
    // stays with an empty value. The pairs keep the order of the query.
    EXPECT_EQ(httpd::parseQuery("a=1&b=x+y%21&flag&&c="), (Pairs{{"a", "1"}, {"b", "x y!"}, {"flag", ""}, {"c", ""}}));
}
