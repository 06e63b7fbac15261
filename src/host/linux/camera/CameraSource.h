#pragma once
// A source of pictures for the host camera, chosen by name. Every source feeds the same
// pipeline, `SOURCE ! videoconvert ! videoscale ! appsink` (HostCamera), so a photo or the
// demo scene runs the code path a webcam runs; a source only says what SOURCE is.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/Image.h"

struct _GstElement;

namespace linuxhost {

struct Still {
    std::optional<eng::Image> image; // RGBA, upright
    std::string error;               // set when image is empty
};

class CameraSource {
public:
    virtual ~CameraSource() = default;
    virtual const char* name() const = 0;
    // Prepares the source; false, with `error` set, when it cannot deliver.
    virtual bool open(std::string& error) = 0;
    // Called before width() and pipelineSource() whenever a preview starts; a source that
    // offers several sizes picks the one for frames of this size.
    virtual void fitPreview(int frameWidth, int frameHeight) { (void)frameWidth, (void)frameHeight; }
    // The size of the upright pictures SOURCE produces (known once open).
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The SOURCE part of the pipeline description, producing raw video of width() x height().
    virtual std::string pipelineSource() const = 0;
    // Called with the built pipeline before it plays; sources that push their own pictures
    // find their appsrc here.
    virtual bool attach(_GstElement* pipeline, std::string& error) { (void)pipeline, (void)error; return true; }
    // The largest still the source offers. Main thread.
    virtual Still still() = 0;
    // True when the still opens the device itself, which a running preview holds.
    virtual bool stillNeedsTheDevice() const { return false; }
    // True when SOURCE ending is the cue to play it again from the start (a video), not a
    // camera gone.
    virtual bool loops() const { return false; }
    // A sentence for the user when this source stands in for the one asked for; else empty.
    virtual std::string fallbackNotice() const { return {}; }
    // Whether the source looks at the user, as a webcam does: its preview is then mirrored
    // (CameraControl.h).
    virtual bool facesUser() const { return false; }
};

// A camera GStreamer can open: what to call it, the element text that opens it (e.g.
// "v4l2src device=/dev/video0") and the caps it offers, as GStreamer's caps text.
struct FoundCamera {
    std::string name;
    std::string element;
    std::string caps;
};

// A moving scene of our own, for machines without a camera; `notice` is its fallbackNotice().
std::unique_ptr<CameraSource> makeDemoSource(std::string notice = {});
// A file, told by its content: a photo in any format the engine's decoder reads, turned
// upright by its EXIF orientation (a still preview, and its own pixels on capture), or else a
// video GStreamer can decode, played in a loop (capture returns the frame shown, at the
// video's own size).
std::unique_ptr<CameraSource> makeFileSource(const std::string& path);
std::unique_ptr<CameraSource> makeVideoSource(const std::string& path);
// The cameras GStreamer's device monitor lists (class Video/Source) that this host drives,
// in the monitor's order.
std::vector<FoundCamera> listCameras();
// A camera already found; it opens as it is.
std::unique_ptr<CameraSource> makeDeviceSource(FoundCamera camera);
// The V4L2 device at `path`, asked for its sizes when it opens.
std::unique_ptr<CameraSource> makeV4l2Source(const std::string& path);
// PipeWire's first camera, where GStreamer's PipeWire plug-in is installed.
std::unique_ptr<CameraSource> makePipeWireSource();
// The first of `cameras`; with none, the demo scene with a notice naming --camera.
std::unique_ptr<CameraSource> makeAutoSource(std::vector<FoundCamera> cameras);
// "auto", "demo", "file:PATH", "v4l2:PATH" or "pipewire"; nullptr for another name.
std::unique_ptr<CameraSource> makeCameraSource(const std::string& name);

} // namespace linuxhost
