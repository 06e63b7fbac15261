#pragma once
// The command line of the application.
#include <string>

#include "engine/cli/ProcessSetup.h"

struct Options {
    eng::CommonOptions common; // --data-dir, --assets, --set, --help
    bool headless = false;
    std::string script;
    int width = 540, height = 960; // --size WxH, frame pixels
    std::string camera;            // --camera NAME; empty: the configuration's "camera.source"
};

// Parses argv; false with `error` set on a malformed command line.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usageText();
