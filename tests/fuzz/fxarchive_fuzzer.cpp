// Effect archives and bundles are downloaded: an archive of any bytes, mounted as the effect
// host mounts one, must give its entries or nothing, and unpacked as a bundle is, must never
// write outside the directory it is unpacked into.
#include <physfs.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFile.h"
#include "engine/files/FileUtils.h"
#include "storage/files/FileManager.h"

namespace fs = std::filesystem;

namespace {

std::string scratch; // holds the writable directory and the unpacking target, nothing else

void readAll(FileManager& files, const std::string& dir, int depth) {
    if (depth > 8) return;
    char** names = PHYSFS_enumerateFiles(dir.c_str());
    if (!names) return;
    for (char** name = names; *name; ++name) {
        const std::string path = dir.empty() ? *name : dir + "/" + *name;
        PHYSFS_Stat stat;
        if (!PHYSFS_stat(path.c_str(), &stat)) continue;
        if (stat.filetype == PHYSFS_FILETYPE_DIRECTORY) {
            readAll(files, path, depth + 1);
        } else {
            const eng::Bytes bytes = files.getBinaryPhysFS(path);
            const std::string text = files.getStringPhysFS(path);
            if (text.size() > bytes.size()) std::abort();
        }
    }
    PHYSFS_freeList(names);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when the system has it: unpacking writes every entry durably. fuzz.sh
    // names a folder of its own, which it removes even when a crash skips the clean-up below.
    const char* parent = std::getenv("FUZZ_SCRATCH");
    std::string base = std::string(parent ? parent : fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                       "/fxarchive-fuzz-XXXXXX";
    if (!mkdtemp(base.data())) std::abort();
    scratch = base + "/";
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setWritablePath(scratch + "data/");
    files.setAssetRoot(scratch + "assets/");
    FileManager::getInstance();
    std::atexit([] { fs::remove_all(scratch); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::MemoryFile archive;
    archive.write(data, size);
    FileManager& files = FileManager::getInstance();

    if (files.mountFilePhysFS(archive.path()) == PHYSFS_ERR_OK) {
        readAll(files, "", 0);
        if (files.unmountFilePhysFS(archive.path()) != PHYSFS_ERR_OK) std::abort();
    }

    const std::string target = scratch + "data/fx/";
    files.extractZipFile(archive.directory(), target, archive.name(), false);
    for (const auto& entry : fs::directory_iterator(scratch))
        if (entry.path().filename() != "data") std::abort(); // written outside the target
    for (const auto& entry : fs::directory_iterator(scratch + "data/"))
        if (entry.path().filename() != "fx") std::abort();
    fs::remove_all(target);
    return 0;
}
