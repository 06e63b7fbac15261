#include "develop/command/HeapWarmup.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base/Bytes.h"
#include "engine/image/Image.h"

namespace {

constexpr size_t kPage = 4096;
// Blocks below this come from the heap; a block above it would be mapped on its own and given
// back to the kernel when freed, warm pages and all.
constexpr size_t kHeapBlockLimit = size_t(1) << 30;
// Headers sit before the pixels; EXIF blocks are at most 64 KiB, previews and XMP may follow.
constexpr size_t kHeaderBytes = 512 * 1024;

size_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? size_t(pages) * size_t(size) : 0;
}

} // namespace

void keepLargeBuffersInTheHeap() {
    // One arena: blocks freed by one thread serve the next allocation of another.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, int(kHeapBlockLimit));
    mallopt(M_TRIM_THRESHOLD, int(2 * kHeapBlockLimit - 1));
}

size_t warmupBytesFor(const std::string& firstPhoto, const std::string& size) {
    const int fd = ::open(firstPhoto.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    eng::Bytes header(kHeaderBytes);
    const ssize_t n = ::read(fd, header.data(), header.size());
    ::close(fd);
    int w = 0, h = 0;
    if (n <= 0 || !eng::readImageSize(header.data(), size_t(n), w, h) || w <= 0 || h <= 0) return 0;
    const size_t printSide = size == "hi" ? 4096 : size == "mid" ? 2560 : 1440;
    const size_t photo = size_t(w) * size_t(h) * 4, print = printSide * printSide * 4;
    return std::min({photo + 4 * print, physicalMemory() / 4, kHeapBlockLimit / 2});
}

void HeapWarmup::start(size_t bytes, int threads) {
    finish();
    bytes = bytes / kPage * kPage;
    if (bytes == 0 || threads < 1) return;
    block_ = static_cast<char*>(std::malloc(bytes));
    if (!block_) return;
    const size_t pages = bytes / kPage;
    for (int i = 0; i < threads; ++i) {
        const size_t first = pages * size_t(i) / size_t(threads), last = pages * size_t(i + 1) / size_t(threads);
        threads_.emplace_back([block = block_, first, last] {
            for (size_t p = first; p < last; ++p) block[p * kPage] = 0;
        });
    }
}

void HeapWarmup::finish() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    std::free(block_);
    block_ = nullptr;
}
