#pragma once
// Replacing a whole file so that readers see the old file or the new one, never a part: the
// new content goes to a temporary file beside the target (rename() is atomic only within one
// file system) and is renamed over it when complete. Free functions that touch no other
// state, so the tools, the downloader's workers and the catalogue installer share them.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/base/Bytes.h"

namespace eng {

// Sync also waits until the file and its new name are on the disk, so that a power cut cannot
// take them back; Later leaves that to the system, as programs that convert files do.
enum class Durable { Sync, Later };

struct ReplaceOptions {
    Durable durable = Durable::Sync;
    // When set, the temporary file is exactly the target's name plus this suffix (a name that
    // others are told about); otherwise a unique hidden name beside the target.
    std::string temporarySuffix;
};

// Fills the temporary file: through its open descriptor, or by its name for writers that open
// files themselves (SQLite). False (or an exception) abandons the replacement.
using FileFiller = std::function<bool(int fd, const std::string& temporaryPath)>;

// Replaces `path` with what `fill` wrote. The replaced file's mode is kept, a new file gets
// 0644. On any failure (including an exception from `fill`, which is passed on) the temporary
// file is removed, the target is left as it was, and `error` says why.
bool replaceFile(const std::string& path, const FileFiller& fill, const ReplaceOptions& options = {},
                 std::string* error = nullptr);

bool writeFileAtomically(const std::string& path, const void* data, size_t size, Durable durable = Durable::Sync,
                         std::string* error = nullptr);
inline bool writeFileAtomically(const std::string& path, const Bytes& data, Durable durable = Durable::Sync,
                                std::string* error = nullptr) {
    return writeFileAtomically(path, data.data(), data.size(), durable, error);
}
inline bool writeFileAtomically(const std::string& path, const std::string& text, Durable durable = Durable::Sync,
                                std::string* error = nullptr) {
    return writeFileAtomically(path, text.data(), text.size(), durable, error);
}

// Whether a file name (no directory) is one of the unique hidden names replaceFile writes an
// unfinished file under (".NAME.tmp-XXXXXX"): what lists a directory being written skips them.
bool isTemporaryFileName(const std::string& fileName);

// Writes all of `size` bytes to `fd`, retrying short writes and interruptions.
bool writeAll(int fd, const void* data, size_t size);

// The system's text for an errno value; safe on any thread.
std::string systemError(int errorNumber);

} // namespace eng
