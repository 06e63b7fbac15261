// The demo scene: GStreamer's test source drawing a ball that moves over a dark blue ground,
// upright, at 30 frames a second on the clock (it runs live, like a webcam).
#include <gst/gst.h>

#include "host/linux/camera/CameraSource.h"
#include "host/linux/camera/GstSupport.h"

namespace linuxhost {

namespace {

// Portrait, so that the usual 1280 x 960 frame shows the whole scene (PreviewGeometry.h).
constexpr int kWidth = 960, kHeight = 1280;

std::string scene(const std::string& extra) {
    return "videotestsrc pattern=ball background-color=0xff1c2a44 "
           "foreground-color=0xfff2b35a " + extra + " ! video/x-raw,width=" + std::to_string(kWidth) +
           ",height=" + std::to_string(kHeight) + ",framerate=30/1";
}

class DemoSource final : public CameraSource {
public:
    explicit DemoSource(std::string notice) : notice_(std::move(notice)) {}
    const char* name() const override { return "demo"; }
    std::string fallbackNotice() const override { return notice_; }
    bool open(std::string&) override { return true; }
    int width() const override { return kWidth; }
    int height() const override { return kHeight; }
    std::string pipelineSource() const override { return scene("is-live=true") + " ! identity name=newest"; }
    bool attach(GstElement* pipeline, std::string& error) override {
        if (newest_.watch(pipeline, "newest")) return true;
        error = "camera: the demo pipeline has no element to capture from";
        return false;
    }
    // The scene as the preview shows it now; without a preview, its first picture.
    Still still() override {
        if (std::optional<eng::Image> now = newest_.rgba()) return {std::move(now), {}};
        return pullStill(scene("num-buffers=1"), kWidth, kHeight);
    }

private:
    std::string notice_;
    NewestPicture newest_;
};

} // namespace

std::unique_ptr<CameraSource> makeDemoSource(std::string notice) { return std::make_unique<DemoSource>(std::move(notice)); }

} // namespace linuxhost
