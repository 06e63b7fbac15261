/*
 * Serves HTTP/1.0 and 1.1, plain or over TLS, on the loopback address with one thread per
 * connection. start opens the listener and runs acceptLoop in its own thread; that registers an
 * accepted connection in connections_, unless the limit is reached, and starts a thread where
 * serve reads requests, calls the handler and writes answers. finishConnection then moves the
 * thread to finished_, from which acceptLoop or stop joins it. mutex_ guards both containers, and
 * stopping_ makes the loops end. The handler runs on the connection threads, possibly several at
 * once, so it must cope with concurrent calls.
 */
#include "httpd/Server.h"

// Sections: text helpers · connection I/O (plain and TLS) · request parsing · answers ·
// server lifecycle (start, accept, stop).

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace httpd {

// ---- text helpers ----------------------------------------------------------------------

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && lower(a) == lower(b);
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool isTokenChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    // strchr also finds the terminating zero of its string, so a zero byte has to be excluded by
    // hand.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool isToken(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return status < 300 ? "OK" : status < 400 ? "Redirect" : status < 500 ? "Client Error" : "Server Error";
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Plus signs become blanks before the percent decoding, so an encoded plus survives: a+b%2Bc gives
// "a b+c". Text with a malformed escape is kept undecoded, with blanks for its plus signs.
std::string decodeQueryPart(const std::string& part) {
    std::string blanks = part;
    std::replace(blanks.begin(), blanks.end(), '+', ' ');
    return percentDecode(blanks).value_or(blanks);
}

} // namespace

// The first match wins. An absent header and one with an empty value both give an empty string, so
// callers cannot tell them apart.
std::string findHeader(const HeaderList& headers, const std::string& name) {
    for (const auto& [key, value] : headers)
        if (equalsNoCase(key, name)) return value;
    return {};
}

std::optional<std::string> percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%41" has length 3 and passes at i = 0, giving 4 * 16 + 1 =
        // 65, an "A"; "%4" has length 2 and fails.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    // After the last item start becomes size + 1, which ends the loop. "a=1&&b" gives ("a", "1")
    // and ("b", ""), as the empty item between them is dropped; "a=b=c" splits at the first equals
    // sign into "a" and "b=c".
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string item = query.substr(start, end - start);
        if (!item.empty()) {
            size_t eq = item.find('=');
            if (eq == std::string::npos)
                out.emplace_back(decodeQueryPart(item), "");
            else
                out.emplace_back(decodeQueryPart(item.substr(0, eq)), decodeQueryPart(item.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

Response Response::text(int status, std::string body, std::string contentType) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Content-Type", std::move(contentType));
    r.body = std::move(body);
    return r;
}

// Lets a handler that has to wait end early when the server stops. A request without a server
// returns false at once, without waiting.
bool Request::waitForStop(std::chrono::milliseconds timeout) const {
    return server_ ? server_->waitForStop(timeout) : false;
}

// ---- connection I/O --------------------------------------------------------------------

struct Server::Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    std::string peer;

    // Bytes read, 0 at the end of the stream, -1 on an error or a time-out.
    long readSome(char* buffer, size_t size) {
        if (ssl) {
            // SSL_read takes an int, so the size is capped at 1 MiB; callers loop anyway, as short
            // reads are normal. Of the failures only the peer's orderly TLS close counts as the
            // end of the stream.
            int n = SSL_read(ssl, buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)));
            if (n > 0) return n;
            return SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        for (;;) {
            ssize_t n = ::recv(fd, buffer, size, 0);
            if (n >= 0) return n;
            if (errno != EINTR) return -1;
        }
    }

    // send and SSL_write may take only part of the data, so the loop goes on from where the last
    // call stopped. After false some bytes may already be out, so the connection cannot carry
    // another answer.
    bool writeAll(const char* data, size_t size) {
        while (size > 0) {
            long n;
            if (ssl) {
                int w = SSL_write(ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20)));
                n = w > 0 ? w : -1;
            } else {
                n = ::send(fd, data, size, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
            }
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool writeAll(const std::string& s) { return writeAll(s.data(), s.size()); }

    // Half-closes and reads what the client still sends for a moment, so that the kernel
    // does not answer unread request bytes with a reset that could destroy our answer.
    void closeGracefully() {
        if (ssl) SSL_shutdown(ssl);
        ::shutdown(fd, SHUT_WR);
        // Replaces the ioTimeout set in acceptLoop with 200 ms, so a silent client ends the drain
        // at the first read. The loop also gives up after about 256 KiB.
        timeval short_wait{0, 200 * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &short_wait, sizeof short_wait);
        char sink[4096];
        size_t drained = 0;
        while (drained < 256 * 1024) {
            ssize_t n = ::recv(fd, sink, sizeof sink, 0);
            if (n <= 0) break;
            drained += static_cast<size_t>(n);
        }
    }
};

// ---- request parsing and answers -------------------------------------------------------

namespace {

struct ParseFailure {
    int status;
};

// Parses the request line and headers (without the blank line). Throws ParseFailure.
void parseHead(const std::string& head, const Options& options, Request& request) {
    // For "GET /a?b=1 HTTP/1.1" sp1 is 3 and sp2 is 10, so the target is the 6 characters from
    // position 4, split below into path "/a" and query "b=1". The path is not percent-decoded.
    // Without headers lineEnd is npos, and the whole head is the request line.
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = sp1 == std::string::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || requestLine.find(' ', sp2 + 1) != std::string::npos) throw ParseFailure{400};
    request.method = requestLine.substr(0, sp1);
    std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    request.version = requestLine.substr(sp2 + 1);
    if (!isToken(request.method) || target.empty() || target[0] != '/') throw ParseFailure{400};
    // Another HTTP version, such as "HTTP/2.0", gives 505; text that does not even begin with
    // "HTTP/" is a malformed request and gives 400.
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
        throw ParseFailure{request.version.rfind("HTTP/", 0) == 0 ? 505 : 400};
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) throw ParseFailure{400};
    size_t q = target.find('?');
    request.path = target.substr(0, q);
    request.query = q == std::string::npos ? "" : target.substr(q + 1);

    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        // Folded continuation lines are obsolete and a classic smuggling vector.
        if (line.empty() || line[0] == ' ' || line[0] == '\t') throw ParseFailure{400};
        size_t colon = line.find(':');
        if (colon == std::string::npos) throw ParseFailure{400};
        std::string name = line.substr(0, colon);
        // An empty name and a blank before the colon both fail here, since neither makes a token.
        if (!isToken(name)) throw ParseFailure{400};
        if (request.headers.size() >= options.maxHeaderCount) throw ParseFailure{431};
        request.headers.emplace_back(name, trim(line.substr(colon + 1)));
    }
}

// The declared body length; throws on a malformed or contradictory Content-Length.
size_t contentLength(const Request& request) {
    std::optional<size_t> length;
    for (const auto& [name, value] : request.headers) {
        if (!equalsNoCase(name, "Content-Length")) continue;
        size_t n = 0;
        // from_chars takes plain digits only and reports overflow, and end must reach the end of
        // the value, so "", "+5", "-1" and "5, 5" all give 400. Repeated headers are accepted if
        // they agree; without one the length is 0.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size()) throw ParseFailure{400};
        if (length && *length != n) throw ParseFailure{400};
        length = n;
    }
    return length.value_or(0);
}

// HTTP/1.1 connections persist unless the client says close; HTTP/1.0 ones end unless it asks for
// keep-alive.
bool wantsKeepAlive(const Request& request) {
    std::string connection = lower(request.header("Connection"));
    if (connection.find("close") != std::string::npos) return false;
    if (request.version == "HTTP/1.0") return connection.find("keep-alive") != std::string::npos;
    return true;
}

std::string serializeHead(const Response& response, bool keepAlive, bool http10) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        // Framing is decided here alone, so the handler's own values are dropped: a second,
        // different Content-Length would leave the client unsure where the body ends.
        if (equalsNoCase(name, "Content-Length") || equalsNoCase(name, "Connection") ||
            equalsNoCase(name, "Transfer-Encoding"))
            continue;
        out += name + ": " + value + "\r\n";
    }
    bool bodyless = response.status == 204 || response.status == 304 || response.status < 200;
    if (!bodyless) {
        size_t length = response.advertisedLength.value_or(response.body.size());
        out += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    if (!keepAlive)
        out += "Connection: close\r\n";
    else if (http10)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    return out;
}

// A line break in a value would end the header early and turn the rest into another header line.
// Codes below 200 are interim answers, which would leave the client waiting for a final one.
bool validResponse(const Response& r) {
    if (r.status < 200 || r.status > 999) return false;
    for (const auto& [name, value] : r.headers)
        if (!isToken(name) || hasLineBreak(value)) return false;
    return true;
}

} // namespace

void Server::serve(Connection& c) {
    // Outlives a single request: bytes that arrive after one request's body are the start of the
    // next, so pipelined requests are answered in order.
    std::string buffer;
    char chunk[16 * 1024];

    // A refusal closes the connection, because after a malformed or oversized request the start of
    // the next one is unknown.
    auto refuse = [&](int status) {
        ++requests_;
        Response r = Response::text(status, std::string(reasonPhrase(status)) + "\n");
        c.writeAll(serializeHead(r, false, false) + r.body);
    };

    while (!stopping_) {
        // The head: everything up to the blank line, within the size limit.
        size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // Checked before each read, so a head without an end grows the buffer by at most one
            // chunk beyond the limit. The test after the loop catches a complete head that is too
            // long.
            if (buffer.size() > options_.maxHeaderBytes) return refuse(431);
            long n = c.readSome(chunk, sizeof chunk);
            if (n <= 0) return; // closed, idle too long, or stopping
            buffer.append(chunk, static_cast<size_t>(n));
        }
        if (headEnd > options_.maxHeaderBytes) return refuse(431);

        Request request;
        request.server_ = this;
        request.peer = c.peer;
        size_t length = 0;
        try {
            parseHead(buffer.substr(0, headEnd), options_, request);
            if (!request.header("Transfer-Encoding").empty()) throw ParseFailure{501};
            length = contentLength(request);
            if (length > options_.maxBodyBytes) throw ParseFailure{413};
        } catch (const ParseFailure& failure) {
            return refuse(failure.status);
        }
        buffer.erase(0, headEnd + 4);

        // Sent only while part of the body is missing; a client whose body has already arrived is
        // not waiting for it.
        if (length > buffer.size() && request.version == "HTTP/1.1" &&
            equalsNoCase(request.header("Expect"), "100-continue")) {
            if (!c.writeAll("HTTP/1.1 100 Continue\r\n\r\n")) return;
        }
        while (buffer.size() < length) {
            long n = c.readSome(chunk, std::min(sizeof chunk, length - buffer.size()));
            if (n <= 0) return;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);

        bool keepAlive = wantsKeepAlive(request);
        Response response;
        // An exception that left the connection thread would end the whole process, so it becomes
        // a 500 answer, after which the connection may go on.
        try {
            response = handler_(request);
            if (!validResponse(response)) response = Response::text(500, "invalid response\n");
        } catch (...) {
            response = Response::text(500, "handler failed\n");
        }
        ++requests_;
        bool headRequest = request.method == "HEAD";
        // The advertised length may differ from the bytes sent: with a body of 10 and 40
        // advertised, the client gets 10 and learns only from the close that no more will come.
        // stopping_ is read again because the handler may have run for long.
        if (response.close || response.advertisedLength || stopping_) keepAlive = false;
        std::string out = serializeHead(response, keepAlive, request.version == "HTTP/1.0");
        bool bodyless = response.status == 204 || response.status == 304;
        if (!headRequest && !bodyless) {
            const std::string& body = response.body;
            size_t send = std::min(body.size(), response.advertisedLength.value_or(body.size()));
            out.append(body, 0, send);
        }
        if (!c.writeAll(out) || !keepAlive) return;
    }
}

// ---- lifecycle -------------------------------------------------------------------------

Server::Server(Handler handler, Options options) : handler_(std::move(handler)), options_(std::move(options)) {}

Server::~Server() {
    // Connection threads use the TLS context, so they must have ended before it is freed.
    stop();
    if (tlsContext_) SSL_CTX_free(static_cast<SSL_CTX*>(tlsContext_));
}

std::string Server::baseUrl() const {
    return std::string(isTls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

bool Server::start(std::string* error) {
    // Puts the object back into its unstarted state, so that start can be tried again.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        if (tlsContext_) SSL_CTX_free(static_cast<SSL_CTX*>(tlsContext_));
        tlsContext_ = nullptr;
        return false;
    };
    // Does not go through fail, which would close the listener of the running server.
    if (listenFd_ >= 0) {
        if (error) *error = "already started";
        return false;
    }

    // Either file name is enough to choose TLS, so a half-filled configuration fails to load
    // instead of serving plain HTTP. The context survives stop and is reused by a later start.
    if ((!options_.certificateFile.empty() || !options_.keyFile.empty()) && !tlsContext_) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx) return fail("cannot create a TLS context");
        tlsContext_ = ctx;
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(ctx, options_.certificateFile.c_str()) != 1)
            return fail("cannot load the certificate " + options_.certificateFile);
        if (SSL_CTX_use_PrivateKey_file(ctx, options_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            return fail("cannot load the key " + options_.keyFile);
        if (SSL_CTX_check_private_key(ctx) != 1) return fail("the key does not match the certificate");
    }

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return fail(std::string("socket: ") + std::strerror(errno));
    int yes = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(options_.port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fail("bind 127.0.0.1:" + std::to_string(options_.port) + ": " + std::strerror(errno));
    if (::listen(listenFd_, 64) != 0) return fail(std::string("listen: ") + std::strerror(errno));
    // With port 0 the kernel picks a free port; getsockname tells which, and baseUrl relies on
    // port_.
    socklen_t size = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);

    // Must come before the thread: after an earlier stop the flag is still true, and acceptLoop
    // would return at once.
    stopping_ = false;
    acceptor_ = std::thread([this] { acceptLoop(); });
    return true;
}

void Server::acceptLoop() {
    // Writes to a vanished client must fail with EPIPE instead of killing the process; the
    // connection threads inherit this mask, and the rest of the program is left alone.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    while (!stopping_) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
        {
            // A thread enters finished_ while it holds mutex_ and does not need the lock again, so
            // joining it under the lock cannot deadlock. Joining here keeps ended threads from
            // piling up until stop.
            std::lock_guard lock(mutex_);
            for (auto& t : finished_) t.join();
            finished_.clear();
        }
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (stopping_) break;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: wait for a connection to end instead of spinning.
                std::unique_lock lock(mutex_);
                connectionsDone_.wait_for(lock, std::chrono::milliseconds(100));
                continue;
            }
            break;
        }
        // timeval wants seconds and microseconds: 2500 ms becomes 2 s and 500 * 1000 = 500000
        // microseconds. The limits hold for each single read or write on the socket, those of the
        // TLS handshake included.
        timeval timeout{static_cast<time_t>(options_.ioTimeout.count() / 1000),
                        static_cast<suseconds_t>((options_.ioTimeout.count() % 1000) * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

        auto* connection = new Connection;
        connection->fd = fd;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        connection->peer = std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));

        std::lock_guard lock(mutex_);
        // stop sets stopping_ under the same lock, so a new connection is either registered before
        // stop walks the map, and shut down by it, or turned away here.
        if (stopping_ || static_cast<int>(connections_.size()) >= options_.maxConnections) {
            // No handshake has taken place yet, so a TLS client could not read a plain answer and
            // is just disconnected.
            if (!tlsContext_) {
                static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                ::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL);
            }
            ::close(fd);
            delete connection;
            continue;
        }
        // Registered under the lock before the thread can look itself up on its way out.
        connections_.emplace(connection, std::thread([this, connection] {
            if (tlsContext_) {
                connection->ssl = SSL_new(static_cast<SSL_CTX*>(tlsContext_));
                if (connection->ssl) {
                    SSL_set_fd(connection->ssl, connection->fd);
                    if (SSL_accept(connection->ssl) != 1) {
                        SSL_free(connection->ssl);
                        // Null tells finishConnection that there is no session to shut down or
                        // free.
                        connection->ssl = nullptr;
                        finishConnection(connection);
                        return;
                    }
                }
            }
            if (!tlsContext_ || connection->ssl) serve(*connection);
            finishConnection(connection);
        }));
    }
}

void Server::finishConnection(Connection* connection) {
    // Done before the lock is taken, since the drain may block and would hold up the other
    // connections.
    if (connection->ssl || !tlsContext_) connection->closeGracefully();
    if (connection->ssl) SSL_free(connection->ssl);
    ERR_clear_error();
    // The descriptor is closed and the map entry removed under one lock; otherwise stop could shut
    // down a number that the kernel has already given to another socket. it->second is the running
    // thread itself, which cannot join itself and is therefore left to acceptLoop or stop.
    std::lock_guard lock(mutex_);
    ::close(connection->fd);
    auto it = connections_.find(connection);
    finished_.push_back(std::move(it->second));
    connections_.erase(it);
    delete connection;
    connectionsDone_.notify_all();
}

bool Server::waitForStop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate covers a stop that came before the wait as well as spurious wake-ups; a
    // time-out without a stop gives false.
    return stopSignal_.wait_for(lock, timeout, [this] { return stopping_.load(); });
}

// The order matters: wake all threads, join the acceptor so that no new connection can appear,
// wait until the map is empty, join the connection threads, and only then close the listener. It
// must not be called from a handler, as it would wait for that handler's own connection to end.
// Without a listener it returns at once.
void Server::stop() {
    {
        std::lock_guard lock(mutex_);
        if (listenFd_ < 0) return;
        stopping_ = true;
        // shutdown() wakes the blocking accept() and every blocking read or write.
        ::shutdown(listenFd_, SHUT_RDWR);
        for (auto& [connection, thread] : connections_) ::shutdown(connection->fd, SHUT_RDWR);
        stopSignal_.notify_all();
    }
    // The lock is released by now, because acceptLoop needs it on its way out.
    if (acceptor_.joinable()) acceptor_.join();
    std::unique_lock lock(mutex_);
    connectionsDone_.wait(lock, [this] { return connections_.empty(); });
    for (auto& t : finished_) t.join();
    finished_.clear();
    ::close(listenFd_);
    listenFd_ = -1;
}

} // namespace httpd
