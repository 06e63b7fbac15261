#pragma once
// The set-up of the benchmarks that run screens on the shipped content: a scratch data
// directory with the catalogue and effects installed, the built assets, the default window,
// silent sounds, and Golden Classic as the current preset. Header only.
#include <string>

#include "BenchWindow.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/FileUtils.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "storage/install/Installation.h"

namespace bench {

// The data directory (with a trailing "/"), or the reason it could not be set up in `error`.
inline std::string installShippedInScratch(const std::string& benchmark, double frameInterval, std::string& error) {
    const std::string data = makeScratchDir(benchmark);
    if (data.empty()) return error = "no temporary directory", "";
    if (error = openDefaultWindow(frameInterval); !error.empty()) return "";
    eng::AudioEngine::getInstance().selectBackend("silent");
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setWritablePath(data);
    files.setAssetRoot(std::string(ORV_BUILD_DIR) + "/assets/");
    FileManager::getInstance();
    const InstallOutcome installed = installShippedContent("100", "bench");
    if (!installed.ok) return error = installed.error, "";
    SqLiteManager::getInstance().updateKeyValue("Settings", "preset", "preset_golden_classic");
    return data;
}

} // namespace bench
