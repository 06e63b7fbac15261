#pragma once
// Handing freed memory back to the system. The allocator keeps the pages of freed blocks in
// its heaps, one heap per thread that allocates, and returns them only from a heap's top: a
// screen that lets many pictures of a few hundred kilobytes come and go (a scrolled grid of
// thumbnails, decoded on worker threads) leaves its highest mark resident long after.
namespace eng {

// Gives the pages of every free block in every heap back to the system; the next allocations
// there fault them in again. A few milliseconds: for moments of rest, not for every frame.
void releaseFreeMemory();

// The process's resident memory in KiB (VmRSS), or -1 where the system does not say.
long residentMemoryKiB();

} // namespace eng
