/*
 * Trims the heap through glibc, doing nothing under other C libraries, and reads resident size
 * from /proc.
 */
#include "engine/base/Memory.h"

#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

long residentMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // For "VmRSS:   5120 kB", atol starts after the six-character label, skips blanks and stops at
    // the unit, giving 5120.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace eng
