#pragma once
// What the end-to-end runs share: the real program started on a script, and the files a run
// leaves.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Program.h"
#include "TempDir.h"

namespace e2e {

// `camera` is the --camera flag's value; the data directory is DIR/data. The run gets two
// minutes, the sanitizers' build included.
inline testing_support::ProgramRun runScript(const testing_support::TempDir& dir, const std::string& camera,
                                             const std::string& script, const std::string& prefix = "") {
    std::ofstream(dir / "script.txt") << script;
    return testing_support::runOrvelline("--headless --camera '" + camera + "' --data-dir '" + (dir / "data") +
                                             "' --script '" + (dir / "script.txt") + "'",
                                         120, prefix);
}

// The regular files below `dir`, as paths relative to it, in the order of the file system.
inline std::vector<std::string> filesIn(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) names.push_back(fs::relative(it->path(), dir).string());
    return names;
}

} // namespace e2e
