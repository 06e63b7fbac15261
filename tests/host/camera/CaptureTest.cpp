#include <gtest/gtest.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <chrono>

#include "CameraRecorder.h"
#include "TempDir.h"
#include "engine/base/MainQueue.h"
#include "engine/base/Types.h"
#include "host/linux/camera/GstSupport.h"
#include "host/linux/camera/HostCamera.h"

using testing_support::kPatience;
using testing_support::Recorder;

namespace {


eng::Color4B pixel(const eng::Image& p, int x, int y) {
    const uint8_t* q = p.row(y) + 4 * x;
    return {q[0], q[1], q[2], q[3]};
}

// A source whose pictures the test pushes one by one, each one colour, read back on capture
// from the running preview as the demo and videos are.
class FeedSource final : public linuxhost::CameraSource {
public:
    ~FeedSource() override {
        if (feed_) gst_object_unref(feed_);
    }
    const char* name() const override { return "feed"; }
    bool open(std::string&) override { return true; }
    int width() const override { return 64; }
    int height() const override { return 48; }
    std::string pipelineSource() const override {
        return "appsrc name=feed is-live=true do-timestamp=true format=time "
               "caps=video/x-raw,format=RGBA,width=64,height=48,framerate=30/1 ! identity name=newest";
    }
    bool attach(GstElement* pipeline, std::string&) override {
        if (feed_) gst_object_unref(feed_);
        feed_ = gst_bin_get_by_name(GST_BIN(pipeline), "feed");
        push(first); // queued until the pipeline plays, which it does once a picture comes
        return newest_.watch(pipeline, "newest");
    }
    linuxhost::Still still() override {
        if (auto now = newest_.rgba()) return {std::move(now), {}};
        return {std::nullopt, "nothing shown yet"};
    }
    eng::Color4B first{230, 20, 20, 255};
    void push(eng::Color4B c) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 64 * 48 * 4, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        for (size_t i = 0; i < map.size; i += 4) map.data[i] = c.r, map.data[i + 1] = c.g, map.data[i + 2] = c.b, map.data[i + 3] = 255;
        gst_buffer_unmap(buffer, &map);
        gst_app_src_push_buffer(GST_APP_SRC(feed_), buffer);
    }

private:
    GstElement* feed_ = nullptr;
    linuxhost::NewestPicture newest_;
};

// Waits for `count` frames made while draining the main queue, as the application's loop does
// (a video's rewind at its end is a main-thread task).
bool runUntilFramesMade(const linuxhost::HostCamera& camera, uint64_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!camera.waitForFramesMade(count, std::chrono::milliseconds(20))) {
        eng::MainQueue::getInstance().drain();
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
}

// A short video made here: 30 frames of the moving ball at 60 a second, VP8 in WebM.
std::string writeClip(const testing_support::TempDir& dir) {
    gst_init(nullptr, nullptr);
    const std::string path = dir / "clip.webm";
    const std::string text = "videotestsrc num-buffers=30 pattern=ball ! video/x-raw,width=176,height=144,framerate=60/1 "
                             "! vp8enc deadline=1 ! webmmux ! filesink location=" + path;
    GstElement* pipeline = gst_parse_launch(text.c_str(), nullptr);
    EXPECT_NE(pipeline, nullptr);
    if (!pipeline) return path;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS) << "the clip was not written";
    if (end) gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return path;
}

} // namespace

TEST(Capture, ReturnsThePictureTheRunningPreviewShowsNow) {
    Recorder rec;
    auto owned = std::make_unique<FeedSource>();
    FeedSource& feed = *owned;
    auto camera = rec.make(std::move(owned));
    camera->capture();
    eng::MainQueue::getInstance().drain();
    EXPECT_EQ(rec.errors.size(), 1u) << "nothing was shown, so nothing is captured";

    ASSERT_TRUE(camera->start(64, 48)) << camera->error();
    const eng::Color4B blue{20, 20, 230, 255};
    ASSERT_TRUE(camera->waitForFramesMade(1, kPatience));
    feed.push(blue);
    ASSERT_TRUE(camera->waitForFramesMade(2, kPatience));
    camera->capture();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.pictures.size(), 1u);
    const eng::Image& p = rec.pictures[0];
    ASSERT_EQ(p.width, 64);
    ASSERT_EQ(p.height, 48);
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {32, 24}}) {
        const eng::Color4B c = pixel(p, x, y);
        EXPECT_EQ(c.r, blue.r);
        EXPECT_EQ(c.b, blue.b);
        EXPECT_EQ(c.a, 255);
    }

    // A stopped preview keeps no picture of its own: the next capture has nothing to show.
    camera->stop();
    camera->capture();
    eng::MainQueue::getInstance().drain();
    EXPECT_EQ(rec.pictures.size(), 1u);
    EXPECT_EQ(rec.errors.size(), 2u);
}

TEST(Capture, TheDemoReturnsItsSceneAsItIsNotAsItBegan) {
    Recorder rec;
    auto camera = rec.make("demo");
    camera->capture(); // no preview: the scene's first picture
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.pictures.size(), 1u) << (rec.errors.empty() ? "" : rec.errors[0]);

    ASSERT_TRUE(camera->start(640, 480)) << camera->error();
    ASSERT_TRUE(camera->waitForFramesMade(20, kPatience)); // two thirds of a second on: the ball moved
    camera->capture();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.pictures.size(), 2u) << (rec.errors.empty() ? "" : rec.errors[0]);
    EXPECT_EQ(rec.pictures[1].width, camera->source().width());
    EXPECT_EQ(rec.pictures[1].height, camera->source().height());
    EXPECT_NE(rec.pictures[1].pixels, rec.pictures[0].pixels);
    EXPECT_TRUE(camera->running()) << "the demo's still does not stop the preview";
}

TEST(Capture, AVideoPlaysInALoopAndCapturesAtItsOwnSize) {
    testing_support::TempDir dir;
    const std::string clip = writeClip(dir);
    Recorder rec;
    auto camera = rec.make("file:" + clip);
    ASSERT_TRUE(camera->start(320, 240)) << camera->error();
    EXPECT_EQ(camera->source().width(), 176);
    EXPECT_EQ(camera->source().height(), 144);
    // The clip has 30 frames; more than that means it started again.
    ASSERT_TRUE(runUntilFramesMade(*camera, 45));
    eng::MainQueue::getInstance().drain();
    EXPECT_TRUE(rec.errors.empty()) << rec.errors[0];
    EXPECT_TRUE(camera->running());
    ASSERT_FALSE(rec.frames.empty());
    EXPECT_EQ(rec.frames.back().width, 320);

    camera->capture();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.pictures.size(), 1u) << (rec.errors.empty() ? "" : rec.errors[0]);
    EXPECT_EQ(rec.pictures[0].width, 176);
    EXPECT_EQ(rec.pictures[0].height, 144);
    // The ball pattern's ground is black: the picture is the video's, not an empty one.
    const eng::Color4B corner = pixel(rec.pictures[0], 2, 2);
    EXPECT_LT(corner.r + corner.g + corner.b, 60);
    EXPECT_EQ(corner.a, 255);
}
