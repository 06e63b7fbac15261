#pragma once
// Our own stand-in for the plug-in kit that a phone build links: analytics, push
// notifications and the rating prompt. On the desktop nothing leaves the machine: analytics
// keeps its reports in a local file, and there is no push service or store to rate in, so
// those two only keep their state. The kit's application key and secret come from the
// configuration ("plugins.app_key", "plugins.app_secret"); they are held in memory and never
// written anywhere, not even into error messages.
//
// Each service takes the privacy flag before it can be initialised; start-up hands it over.
#include <string>
#include <utility>
#include <vector>

class PluginKit {
public:
    static PluginKit& getInstance();

    // The key must be 32 hexadecimal digits and the secret 16. False, with error saying which
    // value has the wrong shape (never what it holds), when either is malformed.
    bool init(const std::string& appKey, const std::string& appSecret, const std::string& storeName, bool debug,
              std::string* error = nullptr);
    bool isInitialised() const { return initialised_; }
    const std::string& getStoreName() const { return storeName_; }
    bool isDebug() const { return debug_; }

    // What the kit and its services were asked, in order ("kit.init", "push.privacy=true",
    // "analytics.init", ...), so that the start-up order can be checked. Never holds the key
    // or the secret.
    const std::vector<std::string>& calls() const { return calls_; }
    void recordCall(std::string call) { calls_.push_back(std::move(call)); }

    PluginKit(const PluginKit&) = delete;
    PluginKit& operator=(const PluginKit&) = delete;

private:
    PluginKit() = default;
    bool initialised_ = false;
    std::string appKey_, appSecret_;
    std::string storeName_;
    bool debug_ = false;
    std::vector<std::string> calls_;
};

// What the three services share: the privacy flag, and an initialisation that needs the
// flag and an initialised kit.
class PluginService {
public:
    // True: privacy protection applies (the user declined, or has not been asked where the
    // law requires asking).
    void setPrivacyProtection(bool on);
    bool getPrivacyProtection() const { return privacyProtection_; }
    bool hasPrivacyFlag() const { return flagGiven_; }
    // False, and nothing initialised, before the privacy flag was given or the kit initialised.
    bool init();
    bool isInitialised() const { return initialised_; }

    PluginService(const PluginService&) = delete;
    PluginService& operator=(const PluginService&) = delete;

protected:
    explicit PluginService(const char* name) : name_(name) {}
    virtual ~PluginService() = default;
    virtual void start() {}
    const char* name_;

private:
    bool privacyProtection_ = true;
    bool flagGiven_ = false;
    bool initialised_ = false;
};

class PushNotifications : public PluginService {
public:
    static PushNotifications& getInstance();
    void setSubscribed(bool on);
    bool isSubscribed() const { return subscribed_; }

private:
    PushNotifications() : PluginService("push") {}
    bool subscribed_ = false;
};

class RatingPrompt : public PluginService {
public:
    static RatingPrompt& getInstance();

private:
    RatingPrompt() : PluginService("rating") {}
};

// Text parameters of an event, in the order they are reported.
using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

// Screens and events are appended to "analytics.jsonl" in the writable directory, one JSON
// object a line, while the service is initialised and privacy protection is off. A report
// that cannot be written is dropped: analytics never gets in the user's way.
class Analytics : public PluginService {
public:
    static Analytics& getInstance();
    static constexpr const char* kRecordFile = "analytics.jsonl";

    void logScreen(const std::string& screenName, const std::string& screenClass = "");
    void logEvent(const std::string& eventName, const AnalyticsParams& params = {});
    // Whether reports are being kept at the moment.
    bool isRecording() const { return isInitialised() && !getPrivacyProtection(); }
    // The record file, fixed when the service was initialised; empty before.
    const std::string& getRecordPath() const { return recordPath_; }

private:
    Analytics() : PluginService("analytics") {}
    void start() override;
    void append(const std::string& line);
    std::string recordPath_;
};
