/*
 * Keeps the program's desktop state in one record, built on first use: setters store the value
 * first and then pass it to a hook if one is installed, and the clipboard getter prefers its hook
 * over the stored text. This record has no lock, so calls that change it must not overlap across
 * threads. Opening an address runs the checks, builds the argument vector and spawns a process,
 * whose exit a detached thread waits for. Those threads share a counter under a mutex, which
 * waitForOpeners watches.
 */
#include "engine/device/Device.h"

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace eng {
namespace {

struct State {
    int vibrations = 0;
    float lastVibration = 0;
    bool keepScreenOn = false;
    std::function<void(bool)> keepScreenOnHook;
    std::string clipboard;
    std::function<void(const std::string&)> clipboardHook;
    std::function<std::string()> clipboardGetHook;
};

State& state() {
    static State s;
    return s;
}

std::string lowerAscii(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Openers still running. Never destroyed: detached reapers may finish during exit.
struct Openers {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

Openers& openers() {
    static auto* o = new Openers;
    return *o;
}

// Reaps the opener so it does not linger as a zombie; xdg-open returns quickly once the
// browser has been handed the address.
void reapInBackground(pid_t pid) {
    {
        // Counted before the thread exists, so a waitForOpeners right after openURL cannot find
        // zero while this opener still runs.
        std::lock_guard lock(openers().mutex);
        ++openers().running;
    }
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(openers().mutex);
        --openers().running;
        openers().done.notify_all();
    }).detach();
}

} // namespace

std::string Device::languageCodeFromLocale(const std::string& locale) {
    // "ll_CC.charset@modifier": the language is the part before any of "_.@".
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    // An empty text and "C" already fail the length test; "C.UTF-8" has been cut to "C" by now,
    // while "pt_BR.UTF-8" has become "pt" and passes.
    if (language.size() < 2 || language == "C" || language == "POSIX") return "en";
    language = lowerAscii(language.substr(0, 2));
    if (!std::isalpha(static_cast<unsigned char>(language[0])) || !std::isalpha(static_cast<unsigned char>(language[1])))
        return "en";
    return language;
}

std::string Device::getCurrentLanguageCode() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with text decides, even when it yields "en": LC_ALL=C with LANG=de_DE
        // gives "en", not "de".
        if (value && *value) return languageCodeFromLocale(value);
    }
    return "en";
}

void Device::vibrate(float seconds) {
    ++state().vibrations;
    state().lastVibration = seconds;
}

int Device::getVibrationCount() { return state().vibrations; }
float Device::getLastVibrationSeconds() { return state().lastVibration; }

void Device::setKeepScreenOn(bool on) {
    state().keepScreenOn = on;
    if (state().keepScreenOnHook) state().keepScreenOnHook(on);
}

bool Device::getKeepScreenOn() { return state().keepScreenOn; }

void Device::setKeepScreenOnHook(std::function<void(bool)> hook) {
    state().keepScreenOnHook = std::move(hook);
    if (state().keepScreenOnHook) state().keepScreenOnHook(state().keepScreenOn);
}

void Device::setClipboardText(const std::string& text) {
    state().clipboard = text;
    if (state().clipboardHook) state().clipboardHook(text);
}

std::string Device::getClipboardText() {
    return state().clipboardGetHook ? state().clipboardGetHook() : state().clipboard;
}

void Device::setClipboardHook(std::function<void(const std::string&)> hook) { state().clipboardHook = std::move(hook); }

void Device::setClipboardGetHook(std::function<std::string()> hook) { state().clipboardGetHook = std::move(hook); }

bool Device::isOpenableURL(const std::string& url) {
    const std::string lower = lowerAscii(url.substr(0, 8));
    bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    bool mail = lower.rfind("mailto:", 0) == 0;
    if (!web && !mail) return false;
    size_t rest = web ? url.find("//") + 2 : 7;
    if (url.size() <= rest) return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

std::vector<std::string> Device::openerCommand(const std::string& url) {
    const char* opener = std::getenv("ORV_URL_OPENER");
    return {opener && *opener ? opener : "xdg-open", url};
}

bool Device::openURL(const std::string& url) {
    if (!isOpenableURL(url)) return false;
    std::vector<std::string> command = openerCommand(url);
    std::vector<char*> argv;
    // The pointers lead into the strings of `command`, which must stay unchanged until the spawn
    // returns; the closing null ends the list.
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // The address reaches the opener as one argument; no shell ever sees it.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    reapInBackground(pid);
    return true;
}

bool Device::waitForOpeners(double maxSeconds) {
    std::unique_lock lock(openers().mutex);
    // The condition is tested before any waiting, so with no opener running this is true at once,
    // even for 0 seconds.
    return openers().done.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                                   [] { return openers().running == 0; });
}

} // namespace eng
