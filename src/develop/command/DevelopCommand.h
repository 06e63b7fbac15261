#pragma once
// `orvelline develop IN... -o OUT ...`: the effect pipeline of saving, on photos from disk,
// without a window. See developUsageText() for the command line.
#include <string>
#include <vector>

// `args` are the words after "develop". Returns the process's exit status: 0 when every
// photo was developed, 1 when one was not (each reported on standard error), 2 for a
// malformed command line.
int runDevelop(const std::vector<std::string>& args);
