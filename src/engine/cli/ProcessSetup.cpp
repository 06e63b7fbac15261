/*
 * Carries a program from its raw options to a configured process. The option table writes into a
 * CommonOptions, the early-exit check looks at the outcome, and the set-up step applies the
 * values. The table refers to that struct, so it must stay alive until reading is done.
 */
#include "engine/cli/ProcessSetup.h"

#include <cstdint>
#include <cstdio>

#include "engine/files/Config.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"

namespace eng {

void addCommonOptions(CommandLine& line, CommonOptions& o) {
    line.text({"--data-dir"}, o.dataDir);
    line.text({"--assets"}, o.assetDir);
    line.value({"--set"}, [&o](const std::string& pair, std::string& error) {
        // Only the first = splits: a=b=c gives key a and value b=c, and a= gives an empty value,
        // but =x has no key and is refused.
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "KEY=VALUE";
            return false;
        }
        o.settings.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        return true;
    });
    line.flag({"--help", "-h"}, o.help);
}

std::optional<int> statusBeforeRunning(bool parsed, const std::string& error, const CommonOptions& o,
                                       const char* program, const char* usage) {
    // A malformed line wins over --help, even when --help came before the bad word.
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), usage);
        return 2;
    }
    if (o.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    return std::nullopt;
}

void setUpProcess(const CommonOptions& o, const char* program) {
    FileUtils& files = FileUtils::getInstance();
    // The directories go first because the path of config.json is built from the asset root.
    if (!o.assetDir.empty()) files.setAssetRoot(o.assetDir);
    if (!o.dataDir.empty()) files.setWritablePath(o.dataDir);
    Config& config = Config::getInstance();
    std::string error;
    if (!config.load(files.getAssetRoot() + "config.json", Config::userConfigPath(), &error))
        std::fprintf(stderr, "%s: configuration: %s\n", program, error.c_str());
    // This precedes the limit below, so a --set of images.max_pixels counts too.
    for (const auto& [key, value] : o.settings) config.set(key, value);
    // Pictures come from cameras, disks and downloaded bundles: a header promising more
    // pixels than this is refused before anything is allocated.
    if (config.has("images.max_pixels")) setImagePixelLimit(uint64_t(config.getInt("images.max_pixels")));
}

} // namespace eng
