#pragma once
// The values that travel through the HTTP client: a request as the caller builds it and the
// response handed back to its callback on the main thread.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Bytes.h"

namespace eng {

class HttpClient;
struct HttpResponse;

enum class HttpMethod { Get, Post };

// Runs on the main thread when MainQueue is drained. The response lives only for the call.
using HttpCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Header lines sent as given and in this order ("Authorization:Bearer x" keeps its
    // missing blank). Never logged.
    std::vector<std::string> headers;
    std::string body; // POST only; any bytes
    std::string tag;  // the caller's label, handed back in the response
    double timeoutSeconds = 0; // the whole exchange; 0 takes the client's default
    HttpCallback callback;
};

struct HttpResponse {
    std::string tag;
    std::string url;
    // The server answered (any status). False on a transport failure: no connection, TLS
    // refused, time-out; then `error` says why and `status` is 0.
    bool succeeded = false;
    long status = 0;
    HttpHeaderList headers; // of the final answer, in order
    Bytes body;
    std::string error;

    // Case-insensitive; empty when absent.
    std::string header(const std::string& name) const;
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

} // namespace eng
