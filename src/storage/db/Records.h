#pragma once
// The catalogue's records: one field per column, in column order, named after the column
// (`new` is `isNew`). A default record has empty texts, zero numbers and false flags.
#include <cstdint>
#include <string>

// A bundle offered by the store service. `liked`, `installed` and `version_installed` are
// the device's own columns; the rest come from the service.
struct Bundle {
    std::string id;
    std::string key;
    std::string name;
    std::string desc;
    std::string icon;
    std::string banner;
    std::string content;
    int32_t likes = 0;
    float version = 0;
    bool liked = false;
    bool installed = false;
    float version_installed = 0;

    bool operator==(const Bundle&) const = default;
};

// The columns shared by the three effect tables `Films`, `Fx` and `Borders`.
struct EffectRecord {
    int32_t id = 0;
    std::string key;
    std::string name;
    std::string desc;
    std::string style;
    std::string filename;
    float version = 0;
    bool isNew = false;
    std::string bundle;
    std::string bundleimg;

    bool operator==(const EffectRecord&) const = default;
};

// Distinct types so that a film can never be written into the FX table by mistake.
struct Film : EffectRecord {
    bool operator==(const Film&) const = default;
};
struct Fx : EffectRecord {
    bool operator==(const Fx&) const = default;
};
struct Border : EffectRecord {
    bool operator==(const Border&) const = default;
};

// A preset: one film, one FX and one border under a name.
struct Favorite {
    std::string id;
    int32_t film = 0;
    int32_t fx = 0;
    int32_t border = 0;
    std::string name;
    bool factory = false;
    std::string icon;
    std::string banner;
    std::string sample;

    bool operator==(const Favorite&) const = default;
};
