#pragma once
// Memory for the pictures, faulted in ahead of time on worker threads.
//
// A developed picture passes through several buffers of tens of megabytes (the decoded photo,
// its texture, the cut, the frame picture, the composition and its read-back). Each is fresh
// memory the first time, and the kernel hands fresh memory out a page at a time, faulting and
// zeroing every 4 KiB; on a virtual machine that costs about a millisecond per megabyte, on the
// thread that first writes it. Warming the process's heap on idle cores while the GL context
// is being created takes those faults off the critical path: the buffers that follow are
// carved from pages that are already there. Measured (see keepLargeBuffersInTheHeap): one
// photo 519 ms warmed, 652 ms not; ten photos 2.92 s, 3.09 s.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Makes large allocations come from the heap and stay there once freed, for every thread:
// one arena, no mmap for big blocks, no trimming. Call before anything large is allocated.
void keepLargeBuffersInTheHeap();

// What is worth warming for photos like `firstPhoto` (its size read from its header) saved at
// the print size `size` ("lo", "mid", "hi"). First the decoded photo: the decoder writes it
// while the GL context is still being made, and fresh pages would make it twice as slow.
// Then about four prints' worth: the decoded frame picture, the cut, the picture drawn at the
// window's size and its read-back (each a little smaller than a print), and the composition.
// How large a print is, only the border's script knows; the guess is a square of the longest
// side the shipped borders use at that size. Zero when the header cannot be read.
struct WarmupPlan {
    size_t photo = 0;
    size_t rest = 0;
};
WarmupPlan warmupPlanFor(const std::string& firstPhoto, const std::string& size);

class HeapWarmup {
public:
    HeapWarmup() = default;
    ~HeapWarmup() { finish(); }
    HeapWarmup(const HeapWarmup&) = delete;
    HeapWarmup& operator=(const HeapWarmup&) = delete;

    // Takes both blocks from the heap on the calling thread and has `threads` threads touch
    // them, the photo's first; its block goes back to the heap as soon as it is warm.
    void start(const WarmupPlan& plan, int threads);
    // Blocks until the photo's block is warm and back in the heap (at once without a plan).
    // Decoders call it after reading their file, before they take the pixel buffer.
    void waitForPhotoBlock();
    // Waits for the threads and gives the rest back to the heap, faulted in.
    void finish();

private:
    static void touch(char* block, size_t bytes, int threads);

    char* photoBlock_ = nullptr;
    char* restBlock_ = nullptr;
    std::thread stages_;
    std::mutex mutex_;
    std::condition_variable photoDone_;
    bool photoReleased_ = true;
};
