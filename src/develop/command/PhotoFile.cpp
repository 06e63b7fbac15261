#include "develop/command/PhotoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// strerror_r comes in two forms: GNU's returns the text (not always in the buffer), the
// POSIX one fills the buffer and returns a status.
[[maybe_unused]] const char* errorText(const char* returned, const char*) { return returned; }
[[maybe_unused]] const char* errorText(int, const char* buffer) { return buffer; }

} // namespace

std::string errnoText(int code) {
    char buffer[256] = "unknown error";
    return errorText(strerror_r(code, buffer, sizeof buffer), buffer);
}

int openPhotoFile(const std::string& path, uint64_t& size, std::string& error) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; reads of a regular file
    // do not notice it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read it: " + errnoText(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot read it: " + errnoText(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = "it is a directory, not a photo";
    } else if (!S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
    } else {
        size = uint64_t(st.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}
