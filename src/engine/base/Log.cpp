/*
 * Both levels share one write, which adds the prefix, prints unless silenced, and then stores the
 * line either way.
 */
#include "engine/base/Log.h"

#include <cstdio>

namespace eng::log {
namespace {
std::deque<std::string>& store() {
    static std::deque<std::string> s;
    return s;
}
bool quiet = false;

void write(const char* level, std::string_view text) {
    std::string line = std::string(level) + std::string(text);
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
    std::deque<std::string>& kept = store();
    // Dropping the oldest first caps the deque: message 4097 pushes out message 1.
    if (kept.size() == kKeptLines) kept.pop_front();
    kept.push_back(std::move(line));
}
} // namespace

void info(std::string_view text) { write("", text); }
void error(std::string_view text) { write("error: ", text); }
const std::deque<std::string>& lines() { return store(); }
void setQuiet(bool q) { quiet = q; }

} // namespace eng::log
