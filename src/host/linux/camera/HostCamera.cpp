#include "host/linux/camera/HostCamera.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

#include "engine/base/MainQueue.h"
#include "engine/scene/Director.h"
#include "host/linux/camera/GstSupport.h"
#include "host/linux/camera/PreviewGeometry.h"

namespace linuxhost {

struct HostCamera::Mailbox {
    std::mutex mutex;
    mutable std::condition_variable made;
    std::optional<PreviewFrame> newest;
    bool taskQueued = false; // one task in the main queue at most: it takes whatever is newest
    bool open = false;       // false once stopped: queued frames are dropped
    uint64_t framesMade = 0;
    int frameWidth = 0, frameHeight = 0;
    PreviewCrop crop;
    HostCamera::FrameSink onFrame;
    HostCamera::PictureSink onPicture;
    HostCamera::ErrorSink onError;
    uint64_t generation = 0; // counts the pipelines built: a message names the one it came from
    HostCamera* owner = nullptr; // main thread only, and only while the mailbox lives

    // Main thread: the pipeline built as `built` stopped on its own.
    void pipelineEnded(uint64_t built, const std::string& reason, bool endOfStream) {
        {
            std::lock_guard lock(mutex);
            if (!open || generation != built) return; // stopped, or replaced since
        }
        if (endOfStream && owner->source_->loops()) owner->rewind();
        else owner->previewLost(reason);
    }
};

namespace {

// How long a lost camera waits before each try to open it again.
constexpr float kRetrySeconds = 2;
const std::string kRetryKey = "camera-retry";

std::string pipelineText(const std::string& source) {
    return source + " ! videoconvert ! videoscale ! appsink name=sink";
}

GstCaps* rawCaps(const char* format, int width, int height) {
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, width, "height",
                               G_TYPE_INT, height, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
}

std::string takeError(GError* e) {
    std::string text = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return text;
}

// The pipeline for `source` with its appsink asking for `caps` (taken); nullptr and `error`.
GstElement* buildPipeline(const std::string& source, GstCaps* caps, GstAppSink** sink, std::string& error) {
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(pipelineText(source).c_str(), &parseError);
    if (!pipeline || parseError) {
        error = "camera pipeline: " + takeError(parseError);
        if (pipeline) gst_object_unref(pipeline);
        gst_caps_unref(caps);
        return nullptr;
    }
    GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    *sink = GST_APP_SINK(element);
    gst_app_sink_set_caps(*sink, caps);
    gst_caps_unref(caps);
    gst_object_unref(element); // the pipeline keeps it
    return pipeline;
}

// The first error on the bus, or a generic text.
std::string busError(GstElement* pipeline) {
    std::string text = "the camera pipeline did not start";
    GstBus* bus = gst_element_get_bus(pipeline);
    if (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* e = nullptr;
        gst_message_parse_error(m, &e, nullptr);
        text = "camera: " + takeError(e);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    return text;
}

void stopPipeline(GstElement*& pipeline) {
    if (!pipeline) return;
    // Going to NULL joins the streaming threads: no callback runs after this returns.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

// Streaming thread: the frame is made here, the main thread only receives it.
GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
    auto* weak = static_cast<std::weak_ptr<HostCamera::Mailbox>*>(data);
    std::shared_ptr<HostCamera::Mailbox> box = weak->lock();
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample || !box) {
        if (sample) gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    GstVideoInfo info;
    GstVideoFrame vframe;
    PreviewFrame frame;
    bool ok = gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
              gst_video_frame_map(&vframe, &info, gst_sample_get_buffer(sample), GST_MAP_READ);
    if (ok) {
        std::unique_lock lock(box->mutex);
        const int w = box->frameWidth, h = box->frameHeight;
        const PreviewCrop crop = box->crop;
        lock.unlock();
        ok = GST_VIDEO_FRAME_WIDTH(&vframe) == crop.scaledWidth && GST_VIDEO_FRAME_HEIGHT(&vframe) == crop.scaledHeight;
        if (ok) {
            frame.width = w, frame.height = h;
            frame.nv21.resize(size_t(w) * h * 3 / 2);
            cropTurnNv21(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vframe, 0)),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&vframe, 0),
                         static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vframe, 1)),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&vframe, 1), crop, w, h, frame.nv21.data());
        }
        gst_video_frame_unmap(&vframe);
    }
    gst_sample_unref(sample);
    if (!ok) return GST_FLOW_OK;

    std::lock_guard lock(box->mutex);
    if (!box->open) return GST_FLOW_OK;
    frame.sequence = ++box->framesMade;
    box->newest = std::move(frame);
    box->made.notify_all();
    if (box->taskQueued) return GST_FLOW_OK; // the queued task will take this one instead
    box->taskQueued = true;
    eng::MainQueue::getInstance().post([w = std::weak_ptr(box)] {
        std::shared_ptr<HostCamera::Mailbox> box = w.lock();
        if (!box) return;
        std::optional<PreviewFrame> frame;
        HostCamera::FrameSink sink;
        {
            std::lock_guard lock(box->mutex);
            box->taskQueued = false;
            if (!box->open) return;
            frame.swap(box->newest);
            sink = box->onFrame;
        }
        if (frame && sink) sink(*frame);
    });
    return GST_FLOW_OK;
}

// What a bus message belongs to: the camera's mailbox and the pipeline it was built as.
struct BusWatch {
    std::weak_ptr<HostCamera::Mailbox> box;
    uint64_t generation;
};

// The reason in an error or end-of-stream message; empty for other messages.
std::string lossReason(GstMessage* m) {
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) return "the camera stopped sending pictures";
    if (GST_MESSAGE_TYPE(m) != GST_MESSAGE_ERROR) return {};
    GError* e = nullptr;
    gst_message_parse_error(m, &e, nullptr);
    return takeError(e);
}

// Any thread (an error comes from the streaming thread): the loss is handled on the main
// thread, and only when the pipeline that failed is still the camera's.
void reportEnd(const BusWatch& watch, std::string reason, bool endOfStream) {
    eng::MainQueue::getInstance().post([watch, reason = std::move(reason), endOfStream] {
        if (std::shared_ptr<HostCamera::Mailbox> box = watch.box.lock()) box->pipelineEnded(watch.generation, reason, endOfStream);
    });
}

// Nothing pops the bus while the preview runs, so every message is dropped here (a dropped
// message is the handler's to unref; a kept one would hold its pipeline alive), after the
// ones that end the preview were passed on.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* m, gpointer data) {
    if (std::string reason = lossReason(m); !reason.empty())
        reportEnd(*static_cast<BusWatch*>(data), reason, GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS);
    gst_message_unref(m);
    return GST_BUS_DROP;
}

} // namespace

std::string quotedValue(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool ensureGstreamer(std::string& error) {
    static std::once_flag once;
    static std::string initError;
    std::call_once(once, [] {
        GError* e = nullptr;
        if (!gst_init_check(nullptr, nullptr, &e)) initError = "GStreamer: " + takeError(e);
    });
    error = initError;
    return initError.empty();
}

Still pullStill(const std::string& source, int width, int height, int skipFrames) {
    Still still;
    if (!ensureGstreamer(still.error)) return still;
    GstAppSink* sink = nullptr;
    GstCaps* caps = width > 0 ? rawCaps("RGBA", width, height)
                              : gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
    GstElement* pipeline = buildPipeline(source, caps, &sink, still.error);
    if (!pipeline) return still;
    // The state change fails fast on a source that cannot play; the pull would wait it out.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND) == GST_STATE_CHANGE_FAILURE) {
        still.error = busError(pipeline);
        stopPipeline(pipeline);
        return still;
    }
    GstSample* sample = gst_app_sink_try_pull_sample(sink, 5 * GST_SECOND);
    for (int i = 0; i < skipFrames && sample; ++i) {
        gst_sample_unref(sample);
        sample = gst_app_sink_try_pull_sample(sink, 5 * GST_SECOND);
    }
    GstVideoInfo info;
    GstVideoFrame vframe;
    if (sample && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&vframe, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        eng::Image image;
        image.width = GST_VIDEO_FRAME_WIDTH(&vframe), image.height = GST_VIDEO_FRAME_HEIGHT(&vframe);
        image.pixels.resize(size_t(image.width) * image.height * 4);
        const auto* src = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vframe, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&vframe, 0);
        for (int y = 0; y < image.height; ++y) std::memcpy(image.row(y), src + size_t(y) * stride, image.rowBytes());
        gst_video_frame_unmap(&vframe);
        still.image = std::move(image);
    } else {
        still.error = busError(pipeline);
    }
    if (sample) gst_sample_unref(sample);
    stopPipeline(pipeline);
    return still;
}

HostCamera::HostCamera(std::unique_ptr<CameraSource> source, FrameSink onFrame, PictureSink onPicture,
                       ErrorSink onError)
    : source_(std::move(source)), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->onFrame = std::move(onFrame);
    mailbox_->onPicture = std::move(onPicture);
    mailbox_->onError = std::move(onError);
    mailbox_->owner = this;
}

HostCamera::~HostCamera() { stop(); }

bool HostCamera::start(int frameWidth, int frameHeight) {
    stopRetrying();
    return play(frameWidth, frameHeight);
}

bool HostCamera::play(int frameWidth, int frameHeight) {
    halt();
    error_.clear();
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth % 2 || frameHeight % 2) {
        error_ = "camera: frame size must be positive and even: " + std::to_string(frameWidth) + "x" +
                 std::to_string(frameHeight);
        return false;
    }
    if (!ensureGstreamer(error_)) return false;
    if (!opened_ && !(opened_ = source_->open(error_))) return false;
    source_->fitPreview(frameWidth, frameHeight);
    const PreviewCrop crop = previewCrop(source_->width(), source_->height(), frameWidth, frameHeight, zoom_, mirror_);
    uint64_t generation = 0;
    {
        std::lock_guard lock(mailbox_->mutex);
        generation = ++mailbox_->generation;
        mailbox_->frameWidth = frameWidth, mailbox_->frameHeight = frameHeight;
        mailbox_->crop = crop;
        mailbox_->newest.reset();
        mailbox_->open = true;
    }
    GstAppSink* sink = nullptr;
    pipeline_ = buildPipeline(source_->pipelineSource(), rawCaps("NV21", crop.scaledWidth, crop.scaledHeight), &sink,
                              error_);
    if (!pipeline_) return halt(), false;
    // One buffer waits in the sink at most, and an older one gives way: the streaming thread
    // never blocks on a slow main thread.
    gst_app_sink_set_max_buffers(sink, 1);
    gst_app_sink_set_drop(sink, true);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(sink, &callbacks, new std::weak_ptr<Mailbox>(mailbox_),
                               [](gpointer p) { delete static_cast<std::weak_ptr<Mailbox>*>(p); });
    if (!source_->attach(pipeline_, error_)) return halt(), false;
    // Waiting for the state makes a source that cannot negotiate (or a device that refuses)
    // fail here, instead of a preview that silently never comes.
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline_, nullptr, nullptr, 5 * GST_SECOND) == GST_STATE_CHANGE_FAILURE) {
        error_ = busError(pipeline_);
        return halt(), false;
    }
    // From here on the bus is watched for the camera going away; what came before the watch
    // is looked at once.
    BusWatch watch{mailbox_, generation};
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, onBusMessage, new BusWatch(watch), [](gpointer p) { delete static_cast<BusWatch*>(p); });
    while (GstMessage* m = gst_bus_pop(bus)) onBusMessage(bus, m, &watch);
    gst_object_unref(bus);
    return true;
}

void HostCamera::stop() {
    stopRetrying();
    halt();
}

void HostCamera::previewLost(const std::string& reason) {
    halt();
    if (!lost_) {
        lost_ = true;
        if (mailbox_->onError) mailbox_->onError("The camera is gone (" + reason + "). Trying again...");
    }
    eng::Director::getInstance().getScheduler().scheduleOnce([this](float) { retry(); }, this, kRetrySeconds, kRetryKey);
}

void HostCamera::rewind() {
    if (!gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0))
        previewLost("the video cannot play again from its start");
}

void HostCamera::retry() {
    int frameWidth = 0, frameHeight = 0;
    {
        std::lock_guard lock(mailbox_->mutex);
        frameWidth = mailbox_->frameWidth, frameHeight = mailbox_->frameHeight;
    }
    if (play(frameWidth, frameHeight)) lost_ = false;
    else previewLost(error_);
}

void HostCamera::stopRetrying() {
    lost_ = false;
    eng::Director::getInstance().getScheduler().unschedule(kRetryKey, this);
}

void HostCamera::halt() {
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->open = false;
        mailbox_->newest.reset();
    }
    stopPipeline(pipeline_);
}

void HostCamera::setView(double zoom, bool mirror) {
    zoom_ = zoom, mirror_ = mirror;
    std::lock_guard lock(mailbox_->mutex);
    if (!mailbox_->open) return;
    // The scaled picture keeps its size, so the running pipeline's caps stay as they are.
    mailbox_->crop = previewCrop(source_->width(), source_->height(), mailbox_->frameWidth, mailbox_->frameHeight,
                                 zoom, mirror);
}

void HostCamera::capture() {
    auto still = std::make_shared<Still>();
    if (opened_ || (opened_ = source_->open(still->error))) {
        // A webcam serves one pipeline at a time: the preview gives the device up for the still.
        const bool resume = running() && source_->stillNeedsTheDevice();
        int frameWidth = 0, frameHeight = 0;
        if (resume) {
            std::lock_guard lock(mailbox_->mutex);
            frameWidth = mailbox_->frameWidth, frameHeight = mailbox_->frameHeight;
        }
        if (resume) halt();
        *still = source_->still();
        if (resume && !play(frameWidth, frameHeight)) previewLost(error_);
    }
    eng::MainQueue::getInstance().post([still, w = std::weak_ptr(mailbox_)] {
        std::shared_ptr<Mailbox> box = w.lock();
        if (!box) return; // the camera is gone
        if (still->image) {
            if (box->onPicture) box->onPicture(*still->image);
        } else if (box->onError) {
            box->onError(still->error);
        }
    });
}

uint64_t HostCamera::framesMade() const {
    std::lock_guard lock(mailbox_->mutex);
    return mailbox_->framesMade;
}

bool HostCamera::waitForFramesMade(uint64_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mailbox_->mutex);
    return mailbox_->made.wait_for(lock, timeout, [&] { return mailbox_->framesMade >= count; });
}

} // namespace linuxhost
