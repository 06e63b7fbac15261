/*
 * Configures libcurl handles and supplies the callbacks they use while running. applyCommonOptions
 * installs onHeader, which fills the caller's HeaderCollector, and onProgress, which polls the
 * abort flag. The certificate path is shared between threads behind caMutex and read when a handle
 * is set up, so a change affects later transfers only. After a failure, describeFailure and
 * loggableUrl supply the text for the log.
 */
#include "engine/net/Transfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace eng::net_detail {
namespace {
std::mutex caMutex;
std::string caPath;

// Line ends are stripped only at the back. A string of nothing but blanks comes out empty.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Splits at the first colon, so "X-Time: 10:20" gives the name "X-Time" and the value "10:20".
// Lines without a colon, such as the blank one closing the headers, are ignored.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* collector = static_cast<HeaderCollector*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        collector->headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
        collector->headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    return size * count;
}

// A non-zero result makes libcurl abort the transfer. A null flag means it cannot be aborted this
// way.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}
} // namespace

void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setCABundle(const std::string& path) {
    std::lock_guard lock(caMutex);
    caPath = path;
}

std::string caBundle() {
    std::lock_guard lock(caMutex);
    return caPath;
}

// libcurl keeps the headers, abort and errorBuffer pointers, so all three must outlive the
// transfer. errorBuffer needs at least CURL_ERROR_SIZE bytes.
void applyCommonOptions(CURL* curl, const std::string& url, double timeoutSeconds, HeaderCollector* headers,
                        const std::atomic<bool>* abort, char* errorBuffer) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Worker threads must not get signals from name resolution time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl copies string options, so the local path may go away right after this call.
    if (std::string ca = caBundle(); !ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    // At least 1 ms, because libcurl reads 0 as no limit: 2.5 s gives 2500, while 0.0004 s would
    // truncate to 0 and becomes 1.
    long ms = std::max(1L, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, headers);
    // Without this libcurl never calls onProgress, and the abort flag would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abort);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Starts empty so that describeFailure can tell whether libcurl wrote a detailed message.
    errorBuffer[0] = '\0';
}

std::string loggableUrl(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    size_t scheme = out.find("://");
    size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    size_t pathStart = out.find('/', hostStart);
    // The search runs backwards from the path, so an '@' inside the path is left alone and a
    // password containing '@' is removed whole. For "u:p@host/a?k=1" the query goes first, then
    // the four characters up to '@', leaving "host/a".
    size_t at = out.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    return out;
}

std::string describeFailure(CURLcode code, const char* errorBuffer) {
    if (errorBuffer && *errorBuffer) return errorBuffer;
    return curl_easy_strerror(code);
}

} // namespace eng::net_detail
