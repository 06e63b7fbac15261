#pragma once
// The host's camera: one GStreamer pipeline, `SOURCE ! videoconvert ! videoscale ! appsink`,
// delivering NV21 preview frames of the size asked for (PreviewGeometry.h says how a picture
// becomes a frame), and stills on capture. Frames are made on GStreamer's streaming thread
// and handed to the main thread through the engine's main queue; only the newest frame
// waits there, so a slow main thread skips frames instead of building a backlog. Every sink
// is called on the main thread, when the queue is drained.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Bytes.h"
#include "engine/image/Image.h"
#include "host/linux/camera/CameraSource.h"

namespace linuxhost {

struct PreviewFrame {
    int width = 0;
    int height = 0;
    eng::Bytes nv21;       // width * height luminance bytes, then width * height / 2 of V, U pairs
    uint64_t sequence = 0; // frames made since the camera was created, this one included
};

class HostCamera {
public:
    using FrameSink = std::function<void(const PreviewFrame&)>;
    using PictureSink = std::function<void(const eng::Image&)>; // RGBA, upright
    using ErrorSink = std::function<void(const std::string&)>;

    HostCamera(std::unique_ptr<CameraSource> source, FrameSink onFrame, PictureSink onPicture, ErrorSink onError);
    ~HostCamera();
    HostCamera(const HostCamera&) = delete;
    HostCamera& operator=(const HostCamera&) = delete;

    // Starts the preview at frameWidth x frameHeight (positive, even); a running preview is
    // restarted. False, with error() set, when the source or the pipeline fails.
    bool start(int frameWidth, int frameHeight);
    // Stops the preview: no frame reaches the sink afterwards, not even one already queued.
    void stop();
    bool running() const { return pipeline_ != nullptr; }
    // A preview whose camera went away (unplugged, taken by another program) stops, says so
    // once through the error sink, and tries again on the engine's scheduler until the
    // camera is back or stop() is called. True while it waits, and already when the error
    // sink hears of the loss (a failed capture reaches the same sink with lost() false).
    bool lost() const { return lost_; }
    // How the preview shows the source from the next frame on: the middle 1/zoom of the view
    // (zoom at least 1) and whether it is mirrored. Kept across start and stop.
    void setView(double zoom, bool mirror);
    // Takes a still; the picture (or the error) reaches its sink later, from the main queue.
    // A webcam's still pauses the preview and holds the main thread while the device opens
    // at its largest size and settles (a fraction of a second); the demo's, a video's and a
    // photo's come from pictures already decoded.
    void capture();

    const std::string& error() const { return error_; }
    const CameraSource& source() const { return *source_; }

    // Frames the streaming thread has made so far, and a wait for a count of them (for tests
    // and tools that must know frames exist before they drain the queue); false on timeout.
    uint64_t framesMade() const;
    bool waitForFramesMade(uint64_t count, std::chrono::milliseconds timeout) const;

    struct Mailbox; // shared with the streaming thread and the queued tasks

private:
    bool play(int frameWidth, int frameHeight);
    void halt(); // stop() without giving up a retry
    void previewLost(const std::string& reason);
    void rewind(); // a looping source's end: from the start again
    void retry();
    void stopRetrying();

    std::unique_ptr<CameraSource> source_;
    std::shared_ptr<Mailbox> mailbox_;
    _GstElement* pipeline_ = nullptr;
    bool opened_ = false;
    bool lost_ = false;
    double zoom_ = 1;
    bool mirror_ = false;
    std::string error_;
};

} // namespace linuxhost
