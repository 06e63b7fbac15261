/*
 * Resolves file names to paths and wraps file and directory operations so that failures come back
 * as false, -1 or an empty result. Reads and size queries first pass the name through the search
 * paths and the asset root, while writes and directory calls use the path exactly as given.
 * Directory settings are stored with a trailing slash, which lets lookups build candidates by
 * plain concatenation. The settings are shared through one instance without a lock, so they should
 * be in place before other threads look names up.
 */
#include "engine/files/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/AtomicWrite.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

// Empty stays empty: adding a slash would turn "no directory" into the file system's root.
std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// A relative XDG_DATA_HOME is ignored, as its meaning would depend on the current directory. With
// HOME unset or empty too, the data goes below /tmp/.local/share.
std::string defaultWritablePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && isAbsolute(dataHome)) return joinPath(dataHome, "orvelline/");
    const char* home = std::getenv("HOME");
    return joinPath(home && *home ? home : "/tmp", ".local/share/orvelline/");
}

std::string defaultAssetRoot() {
#ifdef ORV_DEFAULT_ASSET_DIR
    return withTrailingSlash(ORV_DEFAULT_ASSET_DIR);
#else
    return "assets/";
#endif
}

// The error_code overload does not throw for file system errors; a path that cannot be examined
// counts as absent.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Reads to the real end of the file, taking the measured size only as a first estimate. A file
// that shrank is cut to what was read, and one that reports size 0 but has content is picked up by
// the second loop. A read error empties `out`, so callers don't get a partial file.
bool readWhole(const std::string& path, Bytes& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Checked on the open descriptor, so the file tested is the file read. Opening a directory for
    // reading succeeds on Linux, and this test is what rejects it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.resize(size_t(st.st_size));
    size_t done = 0;
    bool ok = true;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        done += size_t(n);
    }
    out.resize(done);
    // The file may have grown since it was measured.
    while (ok) {
        uint8_t more[65536];
        const ssize_t n = ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.insert(out.end(), more, more + n);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

} // namespace

// Leading slashes of the name are dropped, so joinPath("/a", "//b") gives "/a/b". With an empty
// directory the name is returned untouched, leading slashes included.
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    return withTrailingSlash(dir) + name.substr(start);
}

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : assetRoot_(defaultAssetRoot()) { setWritablePath(defaultWritablePath()); }

const std::string& FileUtils::getWritablePath() const { return writablePath_; }

void FileUtils::setWritablePath(const std::string& dir) {
    std::error_code ec;
    // Made absolute now, so that a later change of the current directory does not move it.
    const fs::path absolute = fs::absolute(dir, ec);
    writablePath_ = withTrailingSlash(ec ? dir : absolute.string());
    createDirectory(writablePath_);
}

const std::string& FileUtils::getAssetRoot() const { return assetRoot_; }

void FileUtils::setAssetRoot(const std::string& dir) {
    // Absolute, like the writable path: names below the root are told from relative names
    // (looked up through the search paths) by their leading "/".
    std::error_code ec;
    const fs::path absolute = fs::absolute(dir, ec);
    assetRoot_ = withTrailingSlash(ec ? dir : absolute.string());
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    searchPaths_.clear();
    for (const std::string& dir : dirs)
        if (!dir.empty()) searchPaths_.push_back(withTrailingSlash(dir));
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return searchPaths_; }

// With root "/r/" and search entry "hd/", "x.png" is tried as "/r/hd/x.png", then as "/r/x.png".
// An absolute name is returned without checking that it exists, and a match may be a directory, so
// callers test the result themselves.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (isAbsolute(name)) return name;
    // Relative search entries hang below the asset root as it is now, so a later change of
    // the root moves them along.
    for (const std::string& dir : searchPaths_) {
        const std::string candidate = (isAbsolute(dir) ? dir : assetRoot_ + dir) + name;
        if (exists(candidate)) return candidate;
    }
    const std::string candidate = assetRoot_ + name;
    if (exists(candidate)) return candidate;
    return {};
}

bool FileUtils::isFileExist(const std::string& path) const {
    const std::string full = fullPathForFilename(path);
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(full, ec);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The answer comes from the final check because create_directories also returns false when the
// directory was already there.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// symlink_status does not follow links, so a link to a directory is refused here and its target's
// contents stay. removeFile accepts such a link and removes the link alone.
bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    if (path.empty() || !fs::is_directory(fs::symlink_status(path, ec))) return false;
    fs::remove_all(path, ec);
    return !ec;
}

bool FileUtils::removeFile(const std::string& path) const {
    std::error_code ec;
    if (path.empty() || fs::is_directory(fs::symlink_status(path, ec))) return false;
    return fs::remove(path, ec) && !ec;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// A directory that cannot be opened gives an empty list, and an error midway ends the list early.
std::vector<std::string> FileUtils::listDirectory(const std::string& path) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Kept apart from `ec`, so an entry whose type cannot be read is listed without a slash
        // instead of ending the loop.
        std::error_code typeError;
        if (it->is_directory(typeError)) name += '/';
        names.push_back(std::move(name));
    }
    // Sorting is by byte and includes the added slash: "a.txt" comes before the directory "a/",
    // because "." is below "/".
    std::sort(names.begin(), names.end());
    return names;
}

long long FileUtils::getFileSize(const std::string& path) const {
    const std::string full = fullPathForFilename(path);
    std::error_code ec;
    if (full.empty() || !fs::is_regular_file(full, ec)) return -1;
    const auto size = fs::file_size(full, ec);
    return ec ? -1 : static_cast<long long>(size);
}

Bytes FileUtils::getDataFromFile(const std::string& name) const {
    Bytes data;
    const std::string full = fullPathForFilename(name);
    if (full.empty() || !readWhole(full, data)) return {};
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    const Bytes data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

// The old content is gone as soon as the file opens, so a failed write leaves a partial file.
bool FileUtils::writeDataToFile(const Bytes& data, const std::string& path) const {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, data.data(), data.size());
    // close() stands first so that the descriptor is released even when writing failed. Its own
    // error counts as well, since some file systems report a failed write only then.
    return ::close(fd) == 0 && written;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeDataToFile(Bytes(text.begin(), text.end()), path);
}

} // namespace eng
