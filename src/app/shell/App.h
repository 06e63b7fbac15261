#pragma once
// The application's entry: reads the command line and configuration, registers the Linux
// host, opens the window (or the headless view), sets the design resolution, launches the
// splash and the plug-in kit, and runs the loop or a script.
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/GLView.h"

struct Options;

// The view and the sound a run plays to: for a headless run the headless view and the silent
// audio backend, otherwise the window and the mixer. Null, with the reason on standard error,
// when the view cannot be opened.
std::unique_ptr<eng::GLView> openOutputs(const Options& options);

// Returns the process's exit status.
int runApplication(const std::vector<std::string>& args);
