/*
 * Runs a built program through the shell and gathers its output and exit status. The narrower
 * helpers all end in runBuiltProgram, which blocks until the program closes its output.
 */
#include "Program.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "TempDir.h"

namespace testing_support {

ProgramRun runBuiltProgram(const std::string& program, const std::string& arguments, int secondsAtMost,
                           const std::string& prefix) {
    // timeout(1) exits 124 when it had to stop the program.
    const std::string bound = secondsAtMost > 0 ? "timeout -k 5 " + std::to_string(secondsAtMost) + " " : "";
    const std::string cmd = prefix + bound + "'" + buildDir() + program + "' " + arguments + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) r.output += buf;
    // When popen fails, -1 does not count as a normal exit, so the status below becomes -1 too.
    const int st = p ? pclose(p) : -1;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // 137 is 128 + 9: timeout's status when the program outlived the five-second grace and had to
    // be killed.
    r.timedOut = secondsAtMost > 0 && (r.status == 124 || r.status == 137);
    return r;
}

ProgramRun runOrvelline(const std::string& arguments, int secondsAtMost, const std::string& prefix) {
    return runBuiltProgram("orvelline", arguments, secondsAtMost, prefix);
}

ProgramRun runHeadlessScript(const std::string& dataDir, const std::string& scriptPath, const std::string& script) {
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the program starts.
    std::ofstream(scriptPath) << script;
    return runOrvelline("--headless --data-dir '" + dataDir + "' --script '" + scriptPath + "'");
}

} // namespace testing_support
