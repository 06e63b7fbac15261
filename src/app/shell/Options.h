#pragma once
// The command line of the application.
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    std::string script;
    std::string dataDir;  // --data-dir
    std::string assetDir; // --assets
    int width = 540, height = 960; // --size WxH, frame pixels
    std::vector<std::pair<std::string, std::string>> settings; // --set key=value
    bool help = false;
    std::vector<std::string> positional;
};

// Parses argv; false with `error` set on a malformed command line.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usageText();
