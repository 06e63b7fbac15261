#include "engine/files/AtomicWrite.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// Removes the temporary file unless it was moved into place.
class Temporary {
public:
    Temporary(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void keep() { path_.clear(); }

private:
    std::string path_;
    int fd_;
};

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

bool failWithErrno(std::string* error, const std::string& what) {
    const int err = errno;
    return fail(error, what + ": " + systemError(err));
}

constexpr const char* kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryMarkLength = 5;
constexpr size_t kUniqueLength = 6; // mkostemp's XXXXXX

} // namespace

bool isTemporaryFileName(const std::string& name) {
    const size_t tail = kTemporaryMarkLength + kUniqueLength;
    if (name.size() < 2 + tail || name.front() != '.') return false;
    if (name.compare(name.size() - tail, kTemporaryMarkLength, kTemporaryMark) != 0) return false;
    return std::all_of(name.end() - kUniqueLength, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string systemError(int errorNumber) {
    char buffer[256];
    // The GNU form returns either its own static text or the buffer it was given.
    return strerror_r(errorNumber, buffer, sizeof buffer);
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool replaceFile(const std::string& path, const FileFiller& fill, const ReplaceOptions& options, std::string* error) {
    if (path.empty() || path.back() == '/') return fail(error, "not a file name: \"" + path + "\"");
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    std::string temporaryPath;
    int fd;
    if (options.temporarySuffix.empty()) {
        // The form isTemporaryFileName recognises: change the two together.
        temporaryPath = (slash == std::string::npos ? "" : dir) + "." + base + kTemporaryMark + "XXXXXX";
        fd = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
    } else {
        temporaryPath = path + options.temporarySuffix;
        fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    if (fd < 0) return failWithErrno(error, "cannot create a file beside " + path);
    Temporary temporary(temporaryPath, fd);

    // The temporary file starts private; keep the mode of the file being replaced, else the
    // usual mode of a new file.
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return failWithErrno(error, "cannot set the mode of " + temporaryPath);

    errno = 0;
    if (!fill(fd, temporaryPath)) {
        // Fillers that fail for a reason of their own (not the system's) leave errno alone.
        if (errno == 0) return fail(error, "cannot write " + temporaryPath);
        return failWithErrno(error, "cannot write " + temporaryPath);
    }
    if (options.durable == Durable::Sync && ::fsync(fd) != 0)
        return failWithErrno(error, "cannot write " + temporaryPath);
    if (!temporary.close()) return failWithErrno(error, "cannot write " + temporaryPath);
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0)
        return failWithErrno(error, "cannot move " + temporaryPath + " to " + path);
    temporary.keep();

    if (options.durable == Durable::Later) return true;
    // The new name must reach the disk too, or a crash could bring back the old file.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size, Durable durable, std::string* error) {
    return replaceFile(
        path, [&](int fd, const std::string&) { return writeAll(fd, data, size); }, ReplaceOptions{durable, {}},
        error);
}

} // namespace eng
