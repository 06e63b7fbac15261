#include "engine/base/PhaseTimes.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace phases {
namespace {

struct Mark {
    double ms;
    size_t thread;
    const char* what;
    std::string detail;
};

std::atomic<bool> gOn{false};
std::mutex gMutex;
std::vector<Mark> gMarks;

// Milliseconds since the process started (its start time from /proc/self/stat), so that
// loading the program and its libraries counts too.
double sinceStart() {
    static const double start = [] {
        double startTicks = 0;
        if (std::FILE* f = std::fopen("/proc/self/stat", "r")) {
            // Field 22 is the start time in clock ticks since boot; the name in field 2 may
            // hold spaces, so the fields are counted from its closing parenthesis.
            char line[1024];
            const size_t n = std::fread(line, 1, sizeof line - 1, f);
            std::fclose(f);
            line[n] = 0;
            const char* p = std::strrchr(line, ')');
            for (int field = 2; p && field < 22; ++field) p = std::strchr(p + 1, ' ');
            if (p) startTicks = std::strtod(p + 1, nullptr);
        }
        timespec boot{};
        clock_gettime(CLOCK_BOOTTIME, &boot);
        const double nowMs = double(boot.tv_sec) * 1e3 + double(boot.tv_nsec) / 1e6;
        timespec mono{};
        clock_gettime(CLOCK_MONOTONIC, &mono);
        const double monoMs = double(mono.tv_sec) * 1e3 + double(mono.tv_nsec) / 1e6;
        const double startMs = startTicks > 0 ? startTicks * 1e3 / double(sysconf(_SC_CLK_TCK)) : nowMs;
        return monoMs - (nowMs - startMs);
    }();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6 - start;
}

} // namespace

void enable() {
    sinceStart();
    gOn.store(true, std::memory_order_relaxed);
}

bool enabled() { return gOn.load(std::memory_order_relaxed); }

void mark(const char* what, const std::string& detail) {
    if (!enabled()) return;
    const double ms = sinceStart();
    const size_t thread = std::hash<std::thread::id>()(std::this_thread::get_id());
    std::lock_guard<std::mutex> lock(gMutex);
    gMarks.push_back({ms, thread, what, detail});
}

void print() {
    if (!enabled()) return;
    std::lock_guard<std::mutex> lock(gMutex);
    std::stable_sort(gMarks.begin(), gMarks.end(), [](const Mark& a, const Mark& b) { return a.ms < b.ms; });
    // Threads are numbered in the order they first appear; the first is the main thread.
    std::vector<size_t> seen;
    for (const Mark& m : gMarks) {
        size_t t = std::find(seen.begin(), seen.end(), m.thread) - seen.begin();
        if (t == seen.size()) seen.push_back(m.thread);
        std::fprintf(stderr, "%8.1f ms  thread %zu  %s%s%s\n", m.ms, t, m.what, m.detail.empty() ? "" : ": ",
                     m.detail.c_str());
    }
}

} // namespace phases
