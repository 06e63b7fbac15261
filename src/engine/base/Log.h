#pragma once
// The application log: standard error, and a copy of the newest lines kept in memory for tests.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace eng::log {

// The in-memory copy keeps this many lines: a long session, or a script writing in a loop,
// must not make it grow without end.
constexpr size_t kKeptLines = 4096;

void info(std::string_view text);
void error(std::string_view text);
// The newest lines written so far (at most kKeptLines), for tests that check what was reported.
const std::deque<std::string>& lines();
// Silences standard error (the in-memory copy is kept); tests and batch runs use it.
void setQuiet(bool quiet);

} // namespace eng::log
