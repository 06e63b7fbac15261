// Walking and reading an arbitrary archive must never crash or read past the size cap.
#include <cstdlib>

#include "engine/zip/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reader = eng::ZipReader::open(eng::Bytes(data, data + size));
    if (!reader) return 0;
    eng::ZipReader::Entry entry;
    eng::Bytes content;
    for (bool more = reader->firstEntry(entry); more; more = reader->nextEntry(entry)) {
        if (reader->readCurrent(content, 1 << 20) && content.size() != entry.size) std::abort();
    }
    return 0;
}
