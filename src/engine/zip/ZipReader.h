#pragma once
// Reads a zip archive held in memory, entry by entry, in the archive's own order.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Bytes.h"

namespace eng {

class ZipReader {
public:
    // Opens the bytes (copied or kept alive by the reader); null when they are not a zip.
    static std::unique_ptr<ZipReader> open(Bytes data);
    ~ZipReader();

    int entryCount() const;

    struct Entry {
        std::string name;
        bool isDirectory = false;  // name ends in "/"
        bool isSymlink = false;    // the unix mode in the external attributes says link
        uint64_t size = 0;         // uncompressed
    };
    // Moves to the first / next entry; false when there is none.
    bool firstEntry(Entry& entry);
    bool nextEntry(Entry& entry);
    // The current entry's uncompressed bytes; false when they cannot be read (corrupt,
    // wrong checksum, declared larger than maxSize, or other than their declared size).
    // Memory grows with the bytes that arrive, never with the size an entry declares.
    bool readCurrent(Bytes& out, uint64_t maxSize = uint64_t(1) << 31);
    // The same bytes handed to `sink` in pieces of at most 64 KiB as they are inflated; the
    // sink returns false to stop. When this returns false, what the sink got is not the entry.
    using Sink = std::function<bool(const uint8_t* data, size_t size)>;
    bool streamCurrent(const Sink& sink, uint64_t maxSize = uint64_t(1) << 31);

    // Looks an entry up by name.
    bool readEntry(const std::string& name, Bytes& out, uint64_t maxSize = uint64_t(1) << 31);

private:
    struct Impl;
    explicit ZipReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    int index_ = -1;
};

} // namespace eng
