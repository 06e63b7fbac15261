#pragma once
// Where the application keeps its files: the directories every screen uses, the search
// paths handed to the engine, the read-only virtual file tree that effect archives are
// mounted into, and unpacking, copying and deleting single files.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"

class FileManager {
public:
    static FileManager& getInstance();
    ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // Directories, each ending in "/". Writable: icons, banners, presets, shop, effects,
    // temporary files, pictures. Asset root: interface, sounds, scripts.
    std::string getIconPath() const { return iconPath_; }
    std::string getBannerPath() const { return bannerPath_; }
    std::string getPresetPath() const { return presetPath_; }
    std::string getGUIPath() const { return guiPath_; }
    std::string getShopPath() const { return shopPath_; }
    std::string getFXPath() const { return fxPath_; }
    std::string getTMPPath() const { return tmpPath_; }
    std::string getPicturePath() const { return picturePath_; }
    std::string getSoundPath() const { return soundPath_; }
    std::string getScriptPath() const { return scriptPath_; }
    // The list handed to the engine's search paths, in lookup order.
    const std::vector<std::string>& getSearchPathList() const { return searchPaths_; }

    // Archive paths are real paths; the result is the virtual file system's error code (0: none).
    // Mounted archives share one name space at the virtual root, later ones after earlier ones.
    // Only zip archives that the zip reader reads, with no symbolic link among their entries,
    // are mounted; others are refused with PHYSFS_ERR_UNSUPPORTED.
    int mountFilePhysFS(const std::string& archivePath);
    int unmountFilePhysFS(const std::string& archivePath);
    // Whether the virtual file system can open the archive at all: a damaged one (random
    // bytes, cut short) it cannot, and one that mountFilePhysFS refuses is not readable either.
    // The check mounts it for a moment unless it is mounted.
    bool isArchiveReadable(const std::string& archivePath);
    // Entry names are virtual paths without a leading "/". Empty when the entry cannot be read
    // or holds more than kMaxUnpackedBytes; the text ends at the entry's first zero byte.
    std::string getStringPhysFS(const std::string& entryName);
    eng::Bytes getBinaryPhysFS(const std::string& entryName);

    // Unpacks sourceDir + fileName into targetDir. Entries that would land outside targetDir
    // (absolute names, "..", backslashes, symbolic links) are skipped, as are files whose
    // directory has not been created by an earlier directory entry. Files appear under their
    // final name only when complete. False when the archive cannot be opened or read, when a
    // file cannot be written, when the files would take more than maxUnpackedBytes (nothing is
    // written then), or, with deleteSource, when the source cannot be removed (files in the
    // read-only asset root never can).
    static constexpr uint64_t kMaxUnpackedBytes = uint64_t(1) << 30; // the shipped effects: 8 MB
    bool extractZipFile(const std::string& sourceDir, const std::string& targetDir, const std::string& fileName,
                        bool deleteSource, uint64_t maxUnpackedBytes = kMaxUnpackedBytes);
    // Copies sourceDir + fileName to targetDir + fileName, creating targetDir; false when
    // nothing could be read or the write failed.
    bool copyFile(const std::string& sourceDir, const std::string& targetDir, const std::string& fileName);
    // False when directory + fileName does not exist or cannot be removed.
    bool deleteFile(const std::string& directory, const std::string& fileName);

private:
    FileManager();
    // Removes a real file, never one below the asset root.
    bool removeWritableFile(const std::string& path) const;

    std::vector<std::string> searchPaths_;
    std::string iconPath_;
    std::string bannerPath_;
    std::string presetPath_;
    std::string guiPath_;
    std::string shopPath_;
    std::string fxPath_;
    std::string tmpPath_;
    std::string picturePath_;
    std::string soundPath_;
    std::string scriptPath_;
};
