#include "develop/command/HeapWarmup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "develop/command/PhotoFile.h"
#include "engine/base/Bytes.h"
#include "engine/image/Image.h"
#include "fx/names/RenderSizes.h"

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t(2) << 20;
// Blocks below this come from the heap; a block above it would be mapped on its own and given
// back to the kernel when freed, warm pages and all.
constexpr size_t kHeapBlockLimit = size_t(1) << 30;
// Headers sit before the pixels; EXIF blocks are at most 64 KiB, previews and XMP may follow.
constexpr size_t kHeaderBytes = 512 * 1024;
constexpr size_t kDecoderSlack = size_t(8) << 20;

size_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? size_t(pages) * size_t(size) : 0;
}

// Pages of 2 MiB where the kernel has them: a 50 MB picture then takes 25 faults instead of
// 12,000, and the memory goes back as quickly when the process ends. Measured (see
// keepLargeBuffersInTheHeap): one photo 519 ms, 593 ms without; ten photos 2.92 s, 3.34 s.
void askForHugePages(char* block, size_t bytes) {
    if (!block || bytes < kHugePage) return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) / kHugePage * kHugePage;
    const uintptr_t last = (reinterpret_cast<uintptr_t>(block) + bytes) / kHugePage * kHugePage;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

// Measured with each trick switched off in turn, runs of the variants interleaved:
// `develop --size hi` with warm, grain and classic on tools/benchprep's 4000 x 3000 photo, on
// the shared 15-core development machine under load (medians of 25 runs, of 8 for ten photos).
// With every trick one photo takes 519 ms and ten 2.92 s; without these settings 789 ms and
// 3.34 s.
void keepLargeBuffersInTheHeap() {
    // One arena: blocks freed by one thread serve the next allocation of another.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, int(kHeapBlockLimit));
    mallopt(M_TRIM_THRESHOLD, int(2 * kHeapBlockLimit - 1));
}

WarmupPlan warmupPlanFor(const std::string& firstPhoto, const std::string& size) {
    WarmupPlan plan;
    uint64_t fileSize = 0;
    std::string unused; // the decoder reports what is wrong with the photo
    const int fd = openPhotoFile(firstPhoto, fileSize, unused);
    if (fd < 0) return plan;
    eng::Bytes header(kHeaderBytes);
    const ssize_t n = ::read(fd, header.data(), header.size());
    ::close(fd);
    int w = 0, h = 0;
    if (n <= 0 || !eng::readImageSize(header.data(), size_t(n), w, h) || w <= 0 || h <= 0) return plan;
    const int longSide = fxnames::frameLongSide(size);
    const size_t printSide = size_t(longSide ? longSide : fxnames::frameLongSide("lo"));
    const size_t photo = size_t(w) * size_t(h) * 4, print = printSide * printSide * 4;
    const size_t budget = std::min(physicalMemory() / 4, kHeapBlockLimit / 2);
    // The decoder's own small buffers may be carved from the photo's block too.
    plan.photo = std::min(photo + kDecoderSlack, budget);
    plan.rest = std::min(4 * print, budget - plan.photo);
    return plan;
}

void HeapWarmup::touch(char* block, size_t bytes, int threads) {
    const size_t pages = bytes / kPage;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        const size_t first = pages * size_t(i) / size_t(threads), last = pages * size_t(i + 1) / size_t(threads);
        workers.emplace_back([block, first, last] {
            for (size_t p = first; p < last; ++p) block[p * kPage] = 0;
        });
    }
    for (std::thread& t : workers) t.join();
}

void HeapWarmup::start(const WarmupPlan& plan, int threads) {
    finish();
    const size_t photoBytes = plan.photo / kPage * kPage;
    const size_t restBytes = plan.rest / kPage * kPage;
    if (threads < 1 || photoBytes + restBytes == 0) return;
    // Both blocks are taken now, the photo's lower in the heap: once it is freed, the next
    // large allocation (the decoded photo) is carved from it.
    photoBlock_ = photoBytes ? static_cast<char*>(std::malloc(photoBytes)) : nullptr;
    restBlock_ = restBytes ? static_cast<char*>(std::malloc(restBytes)) : nullptr;
    askForHugePages(photoBlock_, photoBytes);
    askForHugePages(restBlock_, restBytes);
    photoReleased_ = false;
    stages_ = std::thread([this, photoBytes, restBytes, threads] {
        if (photoBlock_) touch(photoBlock_, photoBytes, threads);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::free(photoBlock_);
            photoBlock_ = nullptr;
            photoReleased_ = true;
        }
        photoDone_.notify_all();
        if (restBlock_) touch(restBlock_, restBytes, threads);
    });
}

void HeapWarmup::waitForPhotoBlock() {
    std::unique_lock<std::mutex> lock(mutex_);
    photoDone_.wait(lock, [&] { return photoReleased_; });
}

void HeapWarmup::finish() {
    if (stages_.joinable()) stages_.join();
    std::free(restBlock_);
    restBlock_ = nullptr;
}
