#pragma once
// `orvelline develop IN... -o OUT ...`: the effect pipeline of saving, on photos from disk,
// without a window. See developUsageText() for the command line.
#include <string>
#include <vector>

// `args` are the words after "develop". The exit status is 0 when every photo was developed,
// 1 when one was not (each reported on standard error), 2 for a malformed command line. A
// malformed command line and --help return it; a development ends the process with it, once
// every picture is written.
int runDevelop(const std::vector<std::string>& args);
