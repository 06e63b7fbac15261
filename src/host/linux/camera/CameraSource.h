#pragma once
// A source of pictures for the host camera, chosen by name. Every source feeds the same
// pipeline, `SOURCE ! videoconvert ! videoscale ! appsink` (HostCamera), so a photo or the
// demo scene runs the code path a webcam runs; a source only says what SOURCE is.
#include <memory>
#include <optional>
#include <string>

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
};

// A moving scene of our own, for machines without a camera.
std::unique_ptr<CameraSource> makeDemoSource();
// A photo in any format the engine's decoder reads, turned upright by its EXIF orientation:
// a still preview, and its own pixels on capture.
std::unique_ptr<CameraSource> makeFileSource(const std::string& path);
// "demo" or "file:PATH"; nullptr for another name.
std::unique_ptr<CameraSource> makeCameraSource(const std::string& name);

} // namespace linuxhost
