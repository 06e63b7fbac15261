/*
 * Merges JSON configuration files into one flat map of dotted keys and text values, which typed
 * getters convert on demand. Loading takes each file through reading, parsing and flattening, then
 * lays it over the values gathered so far, so the order of the files decides which one wins.
 * Values set by hand sit in a second map that lookups consult first and that loading leaves alone.
 * Neither map is locked, so a load or set must not run beside a lookup on another thread.
 */
#include "engine/files/Config.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/files/Json.h"

namespace eng {

namespace {

std::string compactJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// One file's values; nullopt for a null, which removes the key from the layers below.
using Layer = std::unordered_map<std::string, std::optional<std::string>>;

// Builds the key on the way down: {"store": {"base_url": "x"}} descends with key "store" and
// stores "x" under "store.base_url". An empty object adds nothing. The recursion is bounded
// because parseJson refuses documents nested deeper than kMaxJsonDepth.
void flatten(const rapidjson::Value& value, const std::string& key, Layer& out) {
    if (value.IsObject()) {
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
            const std::string name(it->name.GetString(), it->name.GetStringLength());
            flatten(it->value, key.empty() ? name : key + "." + name, out);
        }
        return;
    }
    // A top-level member with an empty name and a plain value ends here, as it has no key to be
    // stored under.
    if (key.empty()) return;
    if (value.IsNull()) out[key] = std::nullopt;
    else if (value.IsString()) out[key] = std::string(value.GetString(), value.GetStringLength());
    else if (value.IsBool()) out[key] = value.GetBool() ? "true" : "false";
    else out[key] = compactJson(value); // numbers keep their written precision; arrays stay JSON
}

bool parseLayer(const std::string& json, Layer& out, std::string& error) {
    rapidjson::Document doc;
    // People edit these files by hand: comments and trailing commas are allowed.
    if (!parseJson(json, doc, &error, JsonSyntax::Relaxed)) return false;
    if (!doc.IsObject()) {
        error = "the top level is not an object";
        return false;
    }
    flatten(doc, "", out);
    return true;
}

enum class ReadResult { Missing, Malformed, Read };

// A file that cannot be opened counts as Missing, whatever the reason. An empty file does open but
// holds no JSON value, so it is Malformed.
ReadResult readLayer(const std::string& path, Layer& layer, std::string& message) {
    if (path.empty()) return ReadResult::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::Missing;
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseLayer(text.str(), layer, error)) {
        message = path + ": " + error;
        return ReadResult::Malformed;
    }
    return ReadResult::Read;
}

void applyLayer(const Layer& layer, std::unordered_map<std::string, std::string>& values) {
    for (const auto& [key, value] : layer) {
        if (value) {
            values[key] = *value;
            continue;
        }
        // A null also drops what lay below the key: {"store": null} unsets "store.base_url".
        const std::string prefix = key + ".";
        // The dot in the prefix keeps neighbours apart: a null "store" erases "store" and
        // "store.base_url" but not "storefront". erase() returns the next iterator, so the loop
        // advances by itself only when nothing was erased.
        for (auto it = values.begin(); it != values.end();) {
            if (it->first == key || it->first.compare(0, prefix.size(), prefix) == 0) it = values.erase(it);
            else ++it;
        }
    }
}

} // namespace

Config& Config::getInstance() {
    static Config instance;
    return instance;
}

bool Config::load(const std::string& defaultsFile, const std::string& userFile, std::string* error) {
    values_.clear();
    std::string messages;
    bool ok = true;
    for (const std::string* path : {&defaultsFile, &userFile}) {
        // Each file gets a fresh layer that is applied only after a full parse, so a malformed
        // user file leaves the defaults standing.
        Layer layer;
        std::string message;
        switch (readLayer(*path, layer, message)) {
        case ReadResult::Missing: break;
        case ReadResult::Malformed:
            ok = false;
            messages += (messages.empty() ? "" : "; ") + message;
            break;
        case ReadResult::Read: applyLayer(layer, values_); break;
        }
    }
    // Assigned on success too, which clears the text of an earlier call.
    if (error) *error = messages;
    return ok;
}

std::string Config::userConfigPath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') return std::string(configHome) + "/orvelline/config.json";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config/orvelline/config.json";
}

void Config::set(const std::string& key, const std::string& value) { overrides_[key] = value; }

bool Config::has(const std::string& key) const { return overrides_.count(key) || values_.count(key); }

std::string Config::getString(const std::string& key, const std::string& fallback) const {
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return fallback;
}

// The whole text must be a number: "42" gives 42, while "42px" stops at "p" and "1.5" at the dot,
// and both give the fallback. So does a value out of range, which strtoll reports through errno;
// it must be zeroed first because success does not reset it.
long long Config::getInt(const std::string& key, long long fallback) const {
    if (!has(key)) return fallback;
    const std::string text = getString(key);
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test, since strtoll then returns 0 with `end` already at the
    // terminator.
    if (text.empty() || errno || *end) return fallback;
    return value;
}

double Config::getDouble(const std::string& key, double fallback) const {
    if (!has(key)) return fallback;
    const std::string text = getString(key);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || errno || *end) return fallback;
    return value;
}

// Only these four spellings count, in lower case. A JSON number 1 is stored as "1" and so reads as
// true; "yes" gives the fallback.
bool Config::getBool(const std::string& key, bool fallback) const {
    if (!has(key)) return fallback;
    const std::string text = getString(key);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return fallback;
}

} // namespace eng
