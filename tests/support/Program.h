#pragma once
// Running the real programs from tests: build/orvelline (or another program at the top of the
// build tree) with arguments, its standard output and standard error together, and its exit
// status.
#include <string>

namespace testing_support {

struct ProgramRun {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string output;
    bool timedOut = false; // killed after the time it was given
};

// `arguments` is a shell command-line fragment (quote paths that may hold blanks). With
// `secondsAtMost`, a run that would hang is killed then, so that the test fails instead.
// `prefix` goes before the whole command: variables, or a program that runs it (as another user).
ProgramRun runOrvelline(const std::string& arguments, int secondsAtMost = 0, const std::string& prefix = "");
ProgramRun runBuiltProgram(const std::string& program, const std::string& arguments, int secondsAtMost = 0,
                           const std::string& prefix = "");

// Writes `script` to scriptPath and runs it headless on the data directory dataDir.
ProgramRun runHeadlessScript(const std::string& dataDir, const std::string& scriptPath, const std::string& script);

} // namespace testing_support
