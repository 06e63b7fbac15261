#pragma once
// The engine's file access: the writable directory, the read-only asset root, the search
// paths that bare file names are looked up in, whole-file reads and writes, directories.
// Paths are plain UTF-8 text; directory paths end in "/".
#include <string>
#include <vector>

#include "engine/base/Bytes.h"

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Writable directory, with a trailing "/". Default: $XDG_DATA_HOME/orvelline/
    // (~/.local/share/orvelline/). Created when set.
    const std::string& getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // Read-only asset root, with a trailing "/". Default: the built assets.
    const std::string& getAssetRoot() const;
    void setAssetRoot(const std::string& dir);

    // Directories that bare (relative) names are searched in, in order, before the asset
    // root. Relative entries are taken below the asset root.
    void setSearchPaths(const std::vector<std::string>& dirs);
    const std::vector<std::string>& getSearchPaths() const;

    // Absolute paths are returned as they are; relative names are looked up in the search
    // paths, then in the asset root. Empty when nothing exists.
    std::string fullPathForFilename(const std::string& name) const;

    bool isFileExist(const std::string& path) const;      // regular file (name resolved as above)
    bool isDirectoryExist(const std::string& path) const; // absolute path
    bool createDirectory(const std::string& path) const;  // with parents; true if it exists afterwards
    bool removeDirectory(const std::string& path) const;  // recursive
    bool removeFile(const std::string& path) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    // Names (not paths) of the entries of a directory, sorted; directories get a trailing "/".
    std::vector<std::string> listDirectory(const std::string& path) const;
    long long getFileSize(const std::string& path) const; // -1 when missing

    // Whole-file reads of a name resolved as above; empty on failure.
    Bytes getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Whole-file writes to a path, creating or truncating the file.
    bool writeDataToFile(const Bytes& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    // Atomic replacement is the free function writeFileAtomically (engine/files/AtomicWrite.h).

private:
    FileUtils();
    std::string writablePath_;
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
};

// Joins a directory and a name with exactly one "/" between them.
std::string joinPath(const std::string& dir, const std::string& name);

} // namespace eng
