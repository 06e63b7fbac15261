#pragma once
// What the HTTP client and the downloader share about a libcurl transfer: one-time global
// set-up, the options every transfer gets (verified TLS, http/https only, time-outs, abort),
// the answer's headers, and the address as it may appear in the log.
#include <atomic>
#include <curl/curl.h>
#include <string>

#include "engine/net/HttpRequest.h"

namespace eng::net_detail {

void ensureCurlInitialised();

void setCABundle(const std::string& path);
std::string caBundle();

// Collects the headers of the final answer: a new status line (after a 100 Continue or a
// redirect) starts the list again.
struct HeaderCollector {
    HttpHeaderList headers;
};

// Sets the options shared by every transfer. `abort` is polled while the transfer runs.
void applyCommonOptions(CURL* curl, const std::string& url, double timeoutSeconds, HeaderCollector* headers,
                        const std::atomic<bool>* abort, char* errorBuffer);

// The address without user information or query, which may carry secrets.
std::string loggableUrl(const std::string& url);

// libcurl's message for a failed transfer, preferring the detailed error buffer.
std::string describeFailure(CURLcode code, const char* errorBuffer);

} // namespace eng::net_detail
