#pragma once
// The application's entry: reads the command line and configuration, registers the Linux
// host, opens the window (or the headless view), sets the design resolution, launches the
// splash and the plug-in kit, and runs the loop or a script.
#include <string>
#include <vector>

namespace eng {
class ScriptRunner;
}

// Returns the process's exit status.
int runApplication(const std::vector<std::string>& args);
