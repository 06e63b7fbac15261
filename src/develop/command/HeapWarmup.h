#pragma once
// Memory for the pictures, faulted in ahead of time on worker threads.
//
// A developed picture passes through several buffers of tens of megabytes (the decoded photo,
// its texture, the cut, the frame picture, the composition and its read-back). Each is fresh
// memory the first time, and the kernel hands fresh memory out a page at a time, faulting and
// zeroing every 4 KiB; on a virtual machine that costs about a millisecond per megabyte, on the
// thread that first writes it. Warming the process's heap on idle cores while the GL context
// is being created takes those faults off the critical path: the buffers that follow are
// carved from pages that are already there.
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

// Makes large allocations come from the heap and stay there once freed, for every thread:
// one arena, no mmap for big blocks, no trimming. Call before anything large is allocated.
void keepLargeBuffersInTheHeap();

// The bytes worth warming for photos like `firstPhoto` (its size read from its header) saved
// at the print size `size` ("lo", "mid", "hi"): the cut photo, and four buffers of about a
// print (the frame picture's texture, the copy the texture cache keeps of it, the composition
// and its read-back). How large a print is, only the border's script knows; the guess is a
// square of the longest side the shipped borders use at that size. 0 when the header cannot be
// read.
size_t warmupBytesFor(const std::string& firstPhoto, const std::string& size);

class HeapWarmup {
public:
    HeapWarmup() = default;
    ~HeapWarmup() { finish(); }
    HeapWarmup(const HeapWarmup&) = delete;
    HeapWarmup& operator=(const HeapWarmup&) = delete;

    // Takes `bytes` from the heap on the calling thread and has `threads` threads touch them.
    void start(size_t bytes, int threads);
    // Waits for the threads and gives the block back to the heap, faulted in.
    void finish();

private:
    char* block_ = nullptr;
    std::vector<std::thread> threads_;
};
