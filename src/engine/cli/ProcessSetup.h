#pragma once
// What every program of the application takes on its command line and does with it first:
// the directories, the configuration (with --set over it) and the picture-size limit.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/cli/CommandLine.h"

namespace eng {

struct CommonOptions {
    std::string dataDir;  // --data-dir: the writable directory
    std::string assetDir; // --assets: the asset root
    std::vector<std::pair<std::string, std::string>> settings; // --set KEY=VALUE, in order
    bool help = false;    // --help, -h
};

// Adds --data-dir, --assets, --set and --help to a program's table.
void addCommonOptions(CommandLine& line, CommonOptions& options);

// What the command line alone decides: after a malformed one, the error and `usage` on standard
// error and the status 2; after --help, `usage` on standard output and 0. Nothing when the
// program goes on.
std::optional<int> statusBeforeRunning(bool parsed, const std::string& error, const CommonOptions& options,
                                       const char* program, const char* usage);

// Points FileUtils at the directories, loads config.json from the asset root and then the
// user's configuration file, applies the --set values over both, and sets the image pixel
// limit from "images.max_pixels". A configuration file that cannot be read is reported on
// standard error after `program` and skipped.
void setUpProcess(const CommonOptions& options, const char* program);

} // namespace eng
