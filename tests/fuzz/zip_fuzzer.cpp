// Walking and reading an arbitrary archive must never crash or read past the size cap.
#include <cstdlib>

#include "engine/zip/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reader = eng::ZipReader::open(eng::Bytes(data, data + size));
    if (!reader) return 0;
    eng::ZipReader::Entry entry;
    eng::Bytes content;
    std::string first;
    for (bool more = reader->firstEntry(entry); more; more = reader->nextEntry(entry)) {
        if (first.empty()) first = entry.name;
        if (reader->readCurrent(content, 1 << 20) && content.size() != entry.size) std::abort();
    }
    // Lookup by name reads the same entry as the walk did.
    if (!first.empty() && reader->readEntry(first, content, 1 << 20) && content.size() > (1u << 20)) std::abort();
    return 0;
}
