#pragma once
// The application log: standard error, and a copy kept in memory for tests.
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

void info(std::string_view text);
void error(std::string_view text);
// The lines written so far, for tests that check what was reported.
const std::vector<std::string>& lines();
// Silences standard error (the in-memory copy is kept); tests and batch runs use it.
void setQuiet(bool quiet);

} // namespace eng::log
