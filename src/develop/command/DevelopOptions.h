#pragma once
// The command line of `orvelline develop`.
#include <string>
#include <vector>

#include "engine/cli/ProcessSetup.h"

enum class PictureFormat { JPEG, PNG };

struct DevelopOptions {
    eng::CommonOptions common; // --data-dir, --assets, --set, --help
    std::vector<std::string> inputs;
    std::string output;  // -o: a file for one photo, a directory for several
    std::string preset;  // --preset; empty: the current preset
    std::string film, fx, border; // single overrides of the preset's effects
    std::string size = "hi";
    int brightness = 0;  // -50..50, neutral 0
    int contrast = 100;  // 50..150, neutral 100
    PictureFormat batchFormat = PictureFormat::JPEG; // --format, for outputs into a directory
    bool formatGiven = false;
    bool times = false;  // --times: where the time of the run goes, on standard error
};

// Parses the words after "develop"; false with `error` set on a malformed command line.
bool parseDevelopOptions(const std::vector<std::string>& args, DevelopOptions& out, std::string& error);
const char* developUsageText();

// The format a file name asks for by its extension (".jpg", ".jpeg", ".png", any case);
// false when it names neither.
bool formatFromExtension(const std::string& path, PictureFormat& format);
