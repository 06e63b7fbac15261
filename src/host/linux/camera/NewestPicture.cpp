/*
 * A buffer probe on an element's source pad wraps each passing buffer and its caps in a sample and
 * stores it in a mutex-guarded State; rgba() later converts the stored sample on the caller's
 * thread. The pad's probe shares ownership of State, so it can still run after the NewestPicture
 * is destroyed. Each watch() takes a new number, and a probe may store or clear the picture only
 * while its number is the current one.
 */
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <mutex>

#include "host/linux/camera/GstSupport.h"

namespace linuxhost {

struct NewestPicture::State {
    std::mutex mutex;
    GstSample* sample = nullptr; // the newest buffer with its caps
    uint64_t watch = 0;          // which watch the sample belongs to

    // Takes over the caller's reference to `s` and releases the one held before; null just clears.
    // Callers hold the mutex, except the destructor, which runs when no other owner is left.
    void keep(GstSample* s) {
        if (sample) gst_sample_unref(sample);
        sample = s;
    }
    ~State() { keep(nullptr); }
};

namespace {

struct Probe {
    std::shared_ptr<NewestPicture::State> state;
    uint64_t watch;
};

// Streaming thread.
GstPadProbeReturn onBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) return GST_PAD_PROBE_OK;
    // The sample takes its own references to buffer and caps, so the local caps reference is
    // released straight away.
    GstSample* sample = gst_sample_new(GST_PAD_PROBE_INFO_BUFFER(info), caps, nullptr, nullptr);
    gst_caps_unref(caps);
    std::lock_guard lock(probe->state->mutex);
    // After a second watch() the state's number is 2, so a probe carrying 1 discards its sample.
    if (probe->state->watch == probe->watch) probe->state->keep(sample);
    else gst_sample_unref(sample);
    return GST_PAD_PROBE_OK;
}

// The pipeline's pad goes: its picture goes with it, unless a newer watch has begun.
void onProbeGone(gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    {
        std::lock_guard lock(probe->state->mutex);
        if (probe->state->watch == probe->watch) probe->state->keep(nullptr);
    }
    delete probe;
}

} // namespace

NewestPicture::NewestPicture() : state_(std::make_shared<State>()) {}

bool NewestPicture::watch(GstElement* pipeline, const char* name) {
    uint64_t watch = 0;
    {
        std::lock_guard lock(state_->mutex);
        // Clearing and renumbering share one lock, so a late buffer from the old probe cannot
        // refill the slot in between.
        state_->keep(nullptr);
        watch = ++state_->watch;
    }
    GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), name);
    if (!element) return false;
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (pad) {
        // The pad owns the Probe from here; onProbeGone deletes it when the probe goes.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onBuffer, new Probe{state_, watch}, onProbeGone);
        gst_object_unref(pad);
    }
    gst_object_unref(element);
    return pad != nullptr;
}

std::optional<eng::Image> NewestPicture::rgba() const {
    GstSample* sample = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        // With its own reference, the conversion runs unlocked while the streaming thread replaces
        // the stored sample.
        if (state_->sample) sample = gst_sample_ref(state_->sample);
    }
    if (!sample) return std::nullopt;
    // Stays empty when mapping or creating the converter fails, so callers see the same result as
    // for no picture.
    std::optional<eng::Image> result;
    GstVideoInfo in, out;
    GstVideoFrame source;
    if (gst_video_info_from_caps(&in, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&source, &in, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        eng::Image image;
        image.width = GST_VIDEO_INFO_WIDTH(&in), image.height = GST_VIDEO_INFO_HEIGHT(&in);
        gst_video_info_set_format(&out, GST_VIDEO_FORMAT_RGBA, image.width, image.height);
        // The converter changes the format only: everything else must match.
        out.fps_n = in.fps_n, out.fps_d = in.fps_d, out.par_n = in.par_n, out.par_d = in.par_d;
        out.interlace_mode = in.interlace_mode;
        GstBuffer* converted = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&out), nullptr);
        GstVideoFrame target;
        if (gst_video_frame_map(&target, &out, converted, GST_MAP_WRITE)) {
            // One converter per capture: a capture is rare, and the converter is the same code
            // videoconvert runs, without a pipeline around it.
            GstVideoConverter* converter = gst_video_converter_new(&in, &out, nullptr);
            if (converter) {
                gst_video_converter_frame(converter, &source, &target);
                gst_video_converter_free(converter);
                image.pixels.resize(size_t(image.width) * image.height * 4);
                const auto* rows = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&target, 0));
                const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&target, 0);
                // Rows are copied singly because the mapped frame's stride decides where each
                // begins, while the image packs them at width * 4 bytes.
                for (int y = 0; y < image.height; ++y)
                    std::memcpy(image.row(y), rows + size_t(y) * stride, image.rowBytes());
                result = std::move(image);
            }
            gst_video_frame_unmap(&target);
        }
        gst_buffer_unref(converted);
        gst_video_frame_unmap(&source);
    }
    gst_sample_unref(sample);
    return result;
}

} // namespace linuxhost
