#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1. One thread per connection; every request is
// handed to one handler function. Optional TLS from a PEM certificate chain and key.
//
// Request bodies need a Content-Length (chunked uploads are answered 501); header and body
// sizes are limited; connections are kept alive unless either side asks to close. stop()
// wakes every connection and every handler waiting in Request::waitForStop, so a handler
// that delays on purpose never holds up the end of a test.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httpd {

class Server;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive header lookup; empty when absent.
std::string findHeader(const HeaderList& headers, const std::string& name);

struct Request {
    std::string method;
    std::string path;  // as sent, before any '?', not percent-decoded
    std::string query; // as sent, after the '?', without it
    std::string version; // "HTTP/1.1" or "HTTP/1.0"
    HeaderList headers;  // in the order received, names as sent
    std::string body;
    std::string peer; // "127.0.0.1:port" of the client

    std::string header(const std::string& name) const { return findHeader(headers, name); }
    // Waits until the server stops or the time passes; true when the server is stopping.
    // Handlers that must hold a request open (time-out tests) wait here.
    bool waitForStop(std::chrono::milliseconds timeout) const;

private:
    friend class Server;
    Server* server_ = nullptr;
};

struct Response {
    int status = 200;
    HeaderList headers; // Content-Length and Connection are added by the server
    std::string body;
    // Advertises this length instead of the body's and then closes the connection after the
    // body: the way to cut an answer short on purpose.
    std::optional<size_t> advertisedLength;
    bool close = false; // close the connection after this answer

    static Response text(int status, std::string body, std::string contentType = "text/plain");
};

using Handler = std::function<Response(const Request&)>;

struct Options {
    uint16_t port = 0;                  // 0: an ephemeral port, read back with port()
    size_t maxHeaderBytes = 16 * 1024;  // request line and headers together
    size_t maxHeaderCount = 100;
    size_t maxBodyBytes = 16 * 1024 * 1024;
    int maxConnections = 64;            // further clients get 503 and are closed
    std::chrono::milliseconds ioTimeout{10000}; // idle keep-alive and stalled reads or writes
    std::string certificateFile;        // PEM chain; with keyFile switches TLS on
    std::string keyFile;                // PEM private key
};

class Server {
public:
    explicit Server(Handler handler, Options options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts accepting. False with a reason when the port, the certificate or the
    // key cannot be used.
    bool start(std::string* error = nullptr);
    // Stops accepting, closes every connection, wakes waiting handlers and joins all threads.
    void stop();

    uint16_t port() const { return port_; }
    bool isTls() const { return tlsContext_ != nullptr; }
    // "http://127.0.0.1:PORT" or "https://...", without a trailing "/".
    std::string baseUrl() const;

    // Requests answered so far (handler returned or the server refused the request).
    uint64_t requestCount() const { return requests_.load(); }

private:
    friend struct Request;
    struct Connection;

    void acceptLoop();
    void serve(Connection& connection);
    bool waitForStop(std::chrono::milliseconds timeout);
    void finishConnection(Connection* connection);

    Handler handler_;
    Options options_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    void* tlsContext_ = nullptr; // SSL_CTX*, kept out of this header
    std::thread acceptor_;
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> requests_{0};

    std::mutex mutex_;
    std::condition_variable stopSignal_;  // handlers in waitForStop
    std::condition_variable connectionsDone_;
    std::map<Connection*, std::thread> connections_;
    std::vector<std::thread> finished_; // threads of closed connections, joined by the acceptor
};

// Percent-decoding of a path or query component; '+' stays '+'. nullopt on a bad escape.
std::optional<std::string> percentDecode(const std::string& text);
// "a=1&b=x%20y" → {{"a","1"},{"b","x y"}}; '+' in a query means a blank.
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query);

} // namespace httpd
