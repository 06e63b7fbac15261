#include "engine/base/Log.h"

#include <cstdio>

namespace eng::log {
namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> s;
    return s;
}
bool quiet = false;

void write(const char* level, std::string_view text) {
    std::string line = std::string(level) + std::string(text);
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
    store().push_back(std::move(line));
}
} // namespace

void info(std::string_view text) { write("", text); }
void error(std::string_view text) { write("error: ", text); }
const std::vector<std::string>& lines() { return store(); }
void setQuiet(bool q) { quiet = q; }

} // namespace eng::log
