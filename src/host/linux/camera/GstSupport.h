#pragma once
// What the camera's sources share of GStreamer. Inside the camera library only.
#include <string>

#include "host/linux/camera/CameraSource.h"

namespace linuxhost {

// Initialises GStreamer once per process; false, with `error` set, when it cannot.
bool ensureGstreamer(std::string& error);

// One RGBA picture of width x height from `source` (a SOURCE part as in the preview
// pipeline), through `SOURCE ! videoconvert ! videoscale ! appsink`, after skipping the
// first `skipFrames`.
Still pullStill(const std::string& source, int width, int height, int skipFrames = 0);

} // namespace linuxhost
