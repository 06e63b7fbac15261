#pragma once
// What the camera's sources share of GStreamer. Inside the camera library only.
#include <memory>
#include <optional>
#include <string>

#include "host/linux/camera/CameraSource.h"

namespace linuxhost {

// `text` as a quoted value in a pipeline description (a path with spaces stays one value).
std::string quotedValue(const std::string& text);

// Initialises GStreamer once per process; false, with `error` set, when it cannot.
bool ensureGstreamer(std::string& error);

// One RGBA picture of width x height from `source` (a SOURCE part as in the preview
// pipeline), through `SOURCE ! videoconvert ! videoscale ! appsink`, after skipping the
// first `skipFrames`. Width and height 0 take the picture at the size SOURCE gives.
Still pullStill(const std::string& source, int width, int height, int skipFrames = 0);

// Keeps the newest picture that leaves one element of a running preview pipeline, so that a
// capture returns the scene as it is at that moment, at the size the element gives, without
// a pipeline of its own. The streaming thread only keeps a reference to each buffer; the
// conversion to RGBA happens on capture.
class NewestPicture {
public:
    NewestPicture();
    // Watches what leaves the element named `name` in `pipeline` (forgetting the picture of
    // an earlier pipeline); false when there is no such element. The picture is forgotten as
    // well when that pipeline is destroyed.
    bool watch(_GstElement* pipeline, const char* name);
    // The newest picture, RGBA, upright as the element gives it; empty when none has passed
    // since the watch began.
    std::optional<eng::Image> rgba() const;

    struct State; // shared with the pad probe

private:
    std::shared_ptr<State> state_;
};

} // namespace linuxhost
