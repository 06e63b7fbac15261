#pragma once
// Configuration values: the defaults in the asset root's "config.json", overridden by
// $XDG_CONFIG_HOME/orvelline/config.json (~/.config/orvelline/config.json), then by values
// set from the command line. Keys are dotted paths into the JSON objects ("store.base_url");
// strings are kept as they are, numbers and booleans as their text, arrays as compact JSON,
// and a null in a later layer removes the key.
// Service addresses, accounts, passwords and keys live here, never in code.
#include <string>
#include <unordered_map>

namespace eng {

class Config {
public:
    static Config& getInstance();

    // Loads the asset default file and the user's file (a missing file is no error; a
    // malformed one is reported in `error` and skipped). Later layers win.
    bool load(const std::string& defaultsFile, const std::string& userFile, std::string* error = nullptr);
    // The user's file: $XDG_CONFIG_HOME/orvelline/config.json or ~/.config/orvelline/config.json.
    static std::string userConfigPath();

    void set(const std::string& key, const std::string& value); // command-line override
    bool has(const std::string& key) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    long long getInt(const std::string& key, long long fallback = 0) const;
    double getDouble(const std::string& key, double fallback = 0) const;
    bool getBool(const std::string& key, bool fallback = false) const;

private:
    std::unordered_map<std::string, std::string> values_; // flattened: numbers and booleans as text
    // Command-line values: they win over the files whenever those are (re)loaded.
    std::unordered_map<std::string, std::string> overrides_;
};

} // namespace eng
