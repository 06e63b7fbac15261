/*
 * Checks and holds the application's plugin credentials, and lets services start only once those
 * are accepted. The order is the kit's init, then a service's setPrivacyProtection, then that
 * service's init; a service asked too early refuses and may be asked again. Analytics, once
 * started, turns screens and events into JSON objects and appends them, one to a line, to a file
 * under the writable path. Settings and starts, refused ones included, are also reported to the
 * kit through recordCall.
 */
#include "app/plugins/PluginKit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/files/FileUtils.h"

namespace {

// The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
// non-ASCII text.
bool isHexDigits(const std::string& text, size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string utcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // The result is 20 characters, as in 2024-03-05T14:07:09Z, so it fits with its terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed so that text with an embedded NUL is written whole.
void writeString(JsonWriter& w, const std::string& s) { w.String(s.c_str(), rapidjson::SizeType(s.size())); }

} // namespace

// --- the kit

PluginKit& PluginKit::getInstance() {
    static PluginKit kit;
    return kit;
}

// A rejected call returns before any member is assigned, so values accepted earlier stay in force.
// Only the first problem is reported, the key being checked before the secret.
bool PluginKit::init(const std::string& appKey, const std::string& appSecret, const std::string& storeName, bool debug,
                     std::string* error) {
    // The values themselves stay out of the message: they may be real credentials.
    const char* problem = nullptr;
    if (!isHexDigits(appKey, 32)) problem = "the application key (plugins.app_key) is not 32 hexadecimal digits";
    else if (!isHexDigits(appSecret, 16)) problem = "the application secret (plugins.app_secret) is not 16 hexadecimal digits";
    if (problem) {
        if (error) *error = problem;
        recordCall("kit.init failed");
        return false;
    }
    appKey_ = appKey;
    appSecret_ = appSecret;
    storeName_ = storeName;
    debug_ = debug;
    initialised_ = true;
    recordCall("kit.init store=" + storeName + " debug=" + (debug ? "true" : "false"));
    return true;
}

// --- services

void PluginService::setPrivacyProtection(bool on) {
    privacyProtection_ = on;
    // Either value counts as an answer: init asks whether the flag was given, not whether
    // protection is on.
    flagGiven_ = true;
    PluginKit::getInstance().recordCall(std::string(name_) + ".privacy=" + (on ? "true" : "false"));
}

bool PluginService::init() {
    if (!flagGiven_ || !PluginKit::getInstance().isInitialised()) {
        PluginKit::getInstance().recordCall(std::string(name_) + ".init refused");
        return false;
    }
    // A repeated init succeeds and is recorded again, but start() runs only once.
    if (!initialised_) start();
    initialised_ = true;
    PluginKit::getInstance().recordCall(std::string(name_) + ".init");
    return true;
}

PushNotifications& PushNotifications::getInstance() {
    static PushNotifications service;
    return service;
}

void PushNotifications::setSubscribed(bool on) {
    subscribed_ = on;
    PluginKit::getInstance().recordCall(std::string("push.subscribe=") + (on ? "true" : "false"));
}

RatingPrompt& RatingPrompt::getInstance() {
    static RatingPrompt service;
    return service;
}

Analytics& Analytics::getInstance() {
    static Analytics service;
    return service;
}

// The path is fixed here, so the writable path must be set before this service's init.
void Analytics::start() { recordPath_ = eng::FileUtils::getInstance().getWritablePath() + kRecordFile; }

void Analytics::logScreen(const std::string& screenName, const std::string& screenClass) {
    if (!isRecording()) return;
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("time");
    writeString(w, utcTimestamp());
    w.Key("screen");
    writeString(w, screenName);
    if (!screenClass.empty()) {
        w.Key("class");
        writeString(w, screenClass);
    }
    w.EndObject();
    append(std::string(buffer.GetString(), buffer.GetSize()));
}

void Analytics::logEvent(const std::string& eventName, const AnalyticsParams& params) {
    if (!isRecording()) return;
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("time");
    writeString(w, utcTimestamp());
    w.Key("event");
    writeString(w, eventName);
    // Written even without parameters, as an empty object, whereas logScreen leaves out an empty
    // class.
    w.Key("params");
    w.StartObject();
    for (const auto& [key, value] : params) {
        w.Key(key.c_str(), rapidjson::SizeType(key.size()));
        writeString(w, value);
    }
    w.EndObject();
    w.EndObject();
    append(std::string(buffer.GetString(), buffer.GetSize()));
}

// Opened and closed per record, so nothing stays buffered between calls. If the file cannot be
// opened, the record is dropped silently.
void Analytics::append(const std::string& line) {
    std::FILE* file = std::fopen(recordPath_.c_str(), "ab");
    if (!file) return;
    std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}
