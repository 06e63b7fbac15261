// The user's configuration file is edited by hand: whatever it holds, loading it must either
// succeed or name the file, and never crash.
#include <cstdlib>

#include "FuzzFile.h"
#include "engine/files/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::MemoryFile user;
    user.write(data, size);
    eng::Config& config = eng::Config::getInstance();
    std::string error;
    if (!config.load("", user.path(), &error) && error.find(user.path()) == std::string::npos) std::abort();
    // The readers of every kind, on keys the seeds use; each must give a value or its fallback.
    for (const char* key : {"store.base_url", "a", "a.b", "limits.pixels", "debug"}) {
        config.getString(key);
        config.getInt(key, 7);
        config.getDouble(key, 0.5);
        config.getBool(key);
    }
    return 0;
}
