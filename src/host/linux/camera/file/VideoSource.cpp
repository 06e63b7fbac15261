// A video as the camera: decoded by GStreamer and played in a loop at its own rate, so the
// preview moves like a webcam's. The decoded pictures pass an element the capture reads the
// newest picture from, at the video's own size.
#include <gst/gst.h>

#include "host/linux/camera/CameraSource.h"
#include "host/linux/camera/GstSupport.h"

namespace linuxhost {

namespace {

class VideoSource final : public CameraSource {
public:
    explicit VideoSource(std::string path) : path_(std::move(path)) {}
    const char* name() const override { return "file"; }

    bool open(std::string& error) override {
        // The first picture tells the size, and is the still until a preview has run.
        Still first = pullStill(decoded(), 0, 0);
        if (!first.image) {
            error = "camera: " + path_ + " is neither a picture nor a video we can play (" + first.error + ")";
            return false;
        }
        first_ = std::move(*first.image);
        return true;
    }
    int width() const override { return first_.width; }
    int height() const override { return first_.height; }
    std::string pipelineSource() const override { return decoded() + " ! identity name=newest"; }
    bool attach(GstElement* pipeline, std::string& error) override {
        if (newest_.watch(pipeline, "newest")) return true;
        error = "camera: the video pipeline has no element to capture from";
        return false;
    }
    bool loops() const override { return true; }
    Still still() override {
        if (std::optional<eng::Image> now = newest_.rgba()) return {std::move(now), {}};
        return {first_, {}};
    }

private:
    std::string decoded() const { return "filesrc location=" + quotedValue(path_) + " ! decodebin"; }

    std::string path_;
    eng::Image first_;
    NewestPicture newest_;
};

} // namespace

std::unique_ptr<CameraSource> makeVideoSource(const std::string& path) { return std::make_unique<VideoSource>(path); }

} // namespace linuxhost
