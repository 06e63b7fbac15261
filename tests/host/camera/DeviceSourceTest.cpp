#include <gtest/gtest.h>
#include <gst/gst.h>

#include <chrono>

#include "CameraRecorder.h"
#include "TempDir.h"
#include "engine/base/MainQueue.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "host/linux/camera/HostCamera.h"

using linuxhost::FoundCamera;
using testing_support::kPatience;
using testing_support::Recorder;

namespace {


// A camera as the device monitor would report it, played by the test source: the preview
// mode for small frames is 640 x 480, the largest (the still's) 1280 x 960.
FoundCamera fakeWebcam() {
    return {"Fake Webcam", "videotestsrc is-live=true pattern=smpte",
            "video/x-raw, format=YUY2, width=640, height=480, framerate=30/1; "
            "video/x-raw, format=YUY2, width=1280, height=960, framerate=30/1"};
}

void stepScheduler(float seconds) { eng::Director::getInstance().getScheduler().update(seconds); }

} // namespace

TEST(DeviceSource, AMissingOrUnusableDeviceFailsWithAnErrorNamingIt) {
    testing_support::TempDir dir;
    eng::FileUtils::getInstance().writeStringToFile("a file, not a device", dir / "video0");
    Recorder rec;
    for (const std::string& path : {std::string("/dev/video-that-is-not-there"), std::string("/dev/null"), dir / "video0"}) {
        SCOPED_TRACE(path);
        auto camera = rec.make("v4l2:" + path);
        ASSERT_NE(camera, nullptr);
        EXPECT_FALSE(camera->start(640, 480));
        EXPECT_FALSE(camera->running());
        EXPECT_NE(camera->error().find(path), std::string::npos) << camera->error();
        // Capturing reports the same through the error sink, on the main thread.
        rec.errors.clear();
        camera->capture();
        eng::MainQueue::getInstance().drain();
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_NE(rec.errors[0].find(path), std::string::npos) << rec.errors[0];
        EXPECT_TRUE(rec.pictures.empty());
    }
    EXPECT_EQ(rec.make("v4l2:"), nullptr);
}

TEST(DeviceSource, PipeWireWithoutACameraSaysWhatIsMissing) {
    for (const FoundCamera& c : linuxhost::listCameras())
        if (c.element.rfind("pipewiresrc", 0) == 0) GTEST_SKIP() << "this machine has a PipeWire camera: " << c.name;
    Recorder rec;
    auto camera = rec.make("pipewire");
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->start(640, 480));
    // Either the plug-in is missing or no PipeWire camera is listed; both say so by name.
    EXPECT_NE(camera->error().find("pipewire"), std::string::npos) << camera->error();
    EXPECT_TRUE(camera->error().find("plug-in") != std::string::npos ||
                camera->error().find("no camera") != std::string::npos)
        << camera->error();
}

TEST(DeviceSource, AutoTakesTheFirstCameraListedAndFallsBackToTheDemoWithANotice) {
    auto none = linuxhost::makeAutoSource({});
    EXPECT_STREQ(none->name(), "demo");
    EXPECT_NE(none->fallbackNotice().find("--camera"), std::string::npos) << none->fallbackNotice();

    FoundCamera second = fakeWebcam();
    second.name = "Second";
    auto first = linuxhost::makeAutoSource({fakeWebcam(), second});
    EXPECT_STREQ(first->name(), "Fake Webcam");
    EXPECT_EQ(first->fallbackNotice(), "");
    EXPECT_EQ(linuxhost::makeDemoSource()->fallbackNotice(), "") << "a demo asked for is no fallback";

    // "auto" itself is one of the two on any machine.
    auto chosen = linuxhost::makeCameraSource("auto");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen->name()) == "demo", !chosen->fallbackNotice().empty());
}

TEST(DeviceSource, PreviewsInTheModeThatFitsAndCapturesTheLargestThenPreviewsAgain) {
    Recorder rec;
    auto camera = rec.make(linuxhost::makeDeviceSource(fakeWebcam()));
    ASSERT_TRUE(camera->start(320, 240)) << camera->error();
    EXPECT_EQ(camera->source().width(), 640);
    EXPECT_EQ(camera->source().height(), 480);
    ASSERT_TRUE(camera->waitForFramesMade(1, kPatience));
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].width, 320);

    camera->capture();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.pictures.size(), 1u) << (rec.errors.empty() ? "" : rec.errors[0]);
    EXPECT_EQ(rec.pictures[0].width, 1280);
    EXPECT_EQ(rec.pictures[0].height, 960);
    // The preview gave the device up for the still and took it back, at the frame size it had.
    EXPECT_TRUE(camera->running());
    const uint64_t made = camera->framesMade();
    ASSERT_TRUE(camera->waitForFramesMade(made + 1, kPatience));
    eng::MainQueue::getInstance().drain();
    ASSERT_GE(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames.back().width, 320);
    EXPECT_EQ(rec.frames.back().height, 240);
}

namespace {

// A webcam the test unplugs (its element posts the error a device does when it goes) and
// lets another program hold (it refuses to open).
class UnpluggableSource final : public linuxhost::CameraSource {
public:
    bool busy = false;
    int opens = 0;

    ~UnpluggableSource() override { release(); }
    const char* name() const override { return "unpluggable"; }
    bool open(std::string&) override { return true; }
    int width() const override { return 320; }
    int height() const override { return 240; }
    std::string pipelineSource() const override {
        return "videotestsrc is-live=true name=device ! video/x-raw,width=320,height=240,framerate=30/1";
    }
    bool attach(GstElement* pipeline, std::string& error) override {
        ++opens;
        if (busy) {
            error = "camera: the device is busy";
            return false;
        }
        release();
        device_ = gst_bin_get_by_name(GST_BIN(pipeline), "device");
        return true;
    }
    linuxhost::Still still() override { return {std::nullopt, "no still"}; }
    void unplug() {
        GError* e = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "the device was unplugged");
        gst_element_post_message(device_, gst_message_new_error(GST_OBJECT(device_), e, nullptr));
        g_error_free(e);
    }

private:
    void release() {
        if (device_) gst_object_unref(device_);
        device_ = nullptr;
    }
    GstElement* device_ = nullptr;
};

} // namespace

TEST(DeviceSource, ACameraThatGoesAwaySaysSoOnceAndThePreviewComesBackWhenItDoes) {
    Recorder rec;
    auto owned = std::make_unique<UnpluggableSource>();
    UnpluggableSource& device = *owned;
    auto camera = rec.make(std::move(owned));
    ASSERT_TRUE(camera->start(320, 240)) << camera->error();
    ASSERT_TRUE(camera->waitForFramesMade(1, kPatience));

    device.unplug();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find("the device was unplugged"), std::string::npos) << rec.errors[0];
    EXPECT_FALSE(camera->running());
    EXPECT_TRUE(camera->lost());
    const size_t framesBefore = rec.frames.size();

    // Another program holds it: the tries fail quietly, on the scheduler's clock only.
    device.busy = true;
    stepScheduler(1.0f);
    EXPECT_EQ(device.opens, 1) << "no try before the retry interval";
    stepScheduler(1.0f);
    EXPECT_EQ(device.opens, 2);
    stepScheduler(2.0f);
    EXPECT_EQ(device.opens, 3);
    eng::MainQueue::getInstance().drain();
    EXPECT_EQ(rec.errors.size(), 1u) << "the loss is told once, not at every try";
    EXPECT_TRUE(camera->lost());

    // Back: the next try plays again and frames flow to the same sink.
    device.busy = false;
    stepScheduler(2.0f);
    EXPECT_TRUE(camera->running());
    EXPECT_FALSE(camera->lost());
    ASSERT_TRUE(camera->waitForFramesMade(camera->framesMade() + 1, kPatience));
    eng::MainQueue::getInstance().drain();
    EXPECT_GT(rec.frames.size(), framesBefore);

    // Gone again, then stopped by the screen: no more tries.
    device.unplug();
    eng::MainQueue::getInstance().drain();
    EXPECT_EQ(rec.errors.size(), 2u);
    camera->stop();
    const int opens = device.opens;
    stepScheduler(10.0f);
    EXPECT_EQ(device.opens, opens);
    EXPECT_FALSE(camera->running());
    EXPECT_FALSE(camera->lost());
}
