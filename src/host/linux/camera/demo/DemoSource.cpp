// The demo scene: the painted outdoor scene of the films' icons, live, with clouds drifting
// over (eng::LiveScene), upright, 30 frames a second on the clock (it runs live, like a
// webcam). The frames are composited on GStreamer's streaming thread as the appsrc asks for
// them, never on the main thread.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <mutex>

#include "engine/image/PaintedScene.h"
#include "host/linux/camera/CameraSource.h"
#include "host/linux/camera/GstSupport.h"

namespace linuxhost {

namespace {

// Portrait, so that the usual 1280 x 960 frame shows the whole scene (PreviewGeometry.h).
constexpr int kWidth = 960, kHeight = 1280, kRate = 30;

// The scene's layers, painted once (about a second's work) by whichever thread first needs
// them and kept for every preview after.
class Painter {
public:
    const eng::LiveScene& scene() {
        std::call_once(once_, [this] { scene_ = std::make_unique<eng::LiveScene>(kWidth, kHeight); });
        return *scene_;
    }

private:
    std::once_flag once_;
    std::unique_ptr<eng::LiveScene> scene_;
};

// One running preview's appsrc: its frames are numbered from the first, stamped at the
// running time they are for, so the sink shows them at 30 a second.
struct Feed {
    std::shared_ptr<Painter> painter;
    uint64_t frames = 0;
    GstClockTime first = GST_CLOCK_TIME_NONE;
};

// Streaming thread.
void onNeedData(GstAppSrc* src, guint, gpointer data) {
    auto* feed = static_cast<Feed*>(data);
    const eng::LiveScene& scene = feed->painter->scene();
    if (feed->first == GST_CLOCK_TIME_NONE) {
        // Begin where the pipeline's clock is now, so the painting's second is not played
        // out as a burst of late frames.
        const GstClockTime now = gst_element_get_current_running_time(GST_ELEMENT(src));
        feed->first = now == GST_CLOCK_TIME_NONE ? 0 : now;
    }
    const GstClockTime offset = gst_util_uint64_scale(feed->frames, GST_SECOND, kRate);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size_t(kWidth) * kHeight * 4, nullptr);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(buffer);
        return;
    }
    scene.frame(double(offset) / GST_SECOND, map.data);
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = feed->first + offset;
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, kRate);
    ++feed->frames;
    gst_app_src_push_buffer(src, buffer);
}

class DemoSource final : public CameraSource {
public:
    explicit DemoSource(std::string notice) : notice_(std::move(notice)) {}
    const char* name() const override { return "demo"; }
    std::string fallbackNotice() const override { return notice_; }
    bool open(std::string&) override { return true; }
    int width() const override { return kWidth; }
    int height() const override { return kHeight; }
    std::string pipelineSource() const override {
        return "appsrc name=demo is-live=true format=time max-buffers=1 caps=video/x-raw,format=RGBA,width=" +
               std::to_string(kWidth) + ",height=" + std::to_string(kHeight) + ",pixel-aspect-ratio=1/1,framerate=" +
               std::to_string(kRate) + "/1 ! identity name=newest";
    }
    bool attach(GstElement* pipeline, std::string& error) override {
        GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "demo");
        if (!src) {
            error = "camera: the demo pipeline has no source";
            return false;
        }
        GstAppSrcCallbacks callbacks{};
        callbacks.need_data = onNeedData;
        // The feed lives as long as the appsrc: a new preview starts counting afresh.
        gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, new Feed{painter_}, [](gpointer p) { delete static_cast<Feed*>(p); });
        gst_object_unref(src);
        if (newest_.watch(pipeline, "newest")) return true;
        error = "camera: the demo pipeline has no element to capture from";
        return false;
    }
    // The scene as the preview shows it now; without a preview, its first picture.
    Still still() override {
        if (std::optional<eng::Image> now = newest_.rgba()) return {std::move(now), {}};
        return {painter_->scene().frame(0), {}};
    }

private:
    std::string notice_;
    std::shared_ptr<Painter> painter_ = std::make_shared<Painter>();
    NewestPicture newest_;
};

} // namespace

std::unique_ptr<CameraSource> makeDemoSource(std::string notice) { return std::make_unique<DemoSource>(std::move(notice)); }

} // namespace linuxhost
