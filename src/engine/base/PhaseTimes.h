#pragma once
// Where the time of a run goes: `orvelline develop --times` prints, on standard error, when
// each phase ended, in milliseconds since the process started, with the thread it ran on.
// Off, a mark costs one relaxed load.
#include <string>

namespace phases {

void enable();
bool enabled();
// Records that `what` has just ended on the calling thread. `what` must outlive the run
// (a literal), `detail` is copied.
void mark(const char* what, const std::string& detail = {});
// Prints what was recorded, in order of time.
void print();

} // namespace phases
