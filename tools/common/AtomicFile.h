#pragma once
// Whole-file writes for the build tools: the bytes go to a hidden temporary name beside the
// target and are renamed over it, so an interrupted or failed run leaves the previous file and
// the build never takes half an output for a finished one. (The engine's FileUtils does the
// same, but its singleton creates the user's data directory, which a build must not touch.)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace toolfiles {

inline bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return false;
    std::string temp = dir + "." + base + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; outputs are assets that others read.
    bool ok = ::fchmod(fd, 0644) == 0;
    while (ok && size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        size -= size_t(n);
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace toolfiles
