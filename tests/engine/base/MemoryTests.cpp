// Freed memory handed back: blocks that the allocator keeps in its heap (below its mapping
// threshold, as thumbnails end up once larger pictures have come and gone) leave the resident
// set only when asked.
#include <malloc.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Memory.h"

TEST(Memory, FreedHeapBlocksLeaveTheResidentSetWhenReleased) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings an allocator of its own";
#endif
    constexpr size_t kBlock = 1 << 20, kBlocks = 64;
    // Blocks of a megabyte from the heap rather than mapped one by one.
    ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 32 << 20), 1);
    ASSERT_EQ(mallopt(M_TRIM_THRESHOLD, 1 << 30), 1); // and nothing trimmed on the way
    const long start = eng::residentMemoryKiB();
    ASSERT_GT(start, 0);
    std::vector<char*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        std::memset(blocks.back(), int(i), kBlock);
    }
    char* last = static_cast<char*>(std::malloc(kBlock)); // stays, above the others in the heap
    std::memset(last, 1, kBlock);
    for (char* b : blocks) std::free(b);
    const long freed = eng::residentMemoryKiB();
    EXPECT_GT(freed - start, long(kBlocks * kBlock / 1024) / 2) << "the freed blocks are still resident";
    eng::releaseFreeMemory();
    EXPECT_LT(eng::residentMemoryKiB() - start, long(kBlocks * kBlock / 1024) / 4);
    std::free(last);
}
