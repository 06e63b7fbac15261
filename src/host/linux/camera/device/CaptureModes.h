#pragma once
// Which of a camera's offered sizes the preview and the still use, decided without a device:
// the caps a device reports (as GStreamer's caps text) become modes, and two choices pick
// from them. Only raw video and JPEG count; compressed streams we cannot cheaply decode
// (H.264 and the like) are left out.
#include <string>
#include <vector>

namespace linuxhost {

struct CaptureMode {
    bool jpeg = false; // the device sends JPEG pictures, decoded in the pipeline
    int width = 0, height = 0;
    int fpsNum = 0, fpsDen = 1; // the highest rate offered at this size; 0 when not said

    double fps() const { return fpsDen ? double(fpsNum) / fpsDen : 0; }
    bool operator==(const CaptureMode&) const = default;
};

// Every mode in `caps` (one per format kind and size; ranges count at their largest value).
// Empty when the text does not parse or offers nothing we read.
std::vector<CaptureMode> captureModes(const std::string& caps);

// The still: the largest picture, raw before JPEG at the same size (no compression loss),
// then the faster rate. `modes` must not be empty.
CaptureMode stillMode(const std::vector<CaptureMode>& modes);

// The preview of an upright window of windowWidth x windowHeight: a fluent mode (15 frames a
// second or more) where there is one; among those the smallest that covers the window without
// being scaled up (less to convert each frame), or, when none covers it, the largest; raw
// before JPEG, then the faster rate. `modes` must not be empty.
CaptureMode previewMode(const std::vector<CaptureMode>& modes, int windowWidth, int windowHeight);

// The SOURCE part of a pipeline for `element` (e.g. "v4l2src device=/dev/video0") held to
// `mode`, with the decoder a JPEG mode needs.
std::string deviceSourceText(const std::string& element, const CaptureMode& mode);

} // namespace linuxhost
