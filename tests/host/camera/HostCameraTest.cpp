/*
 * Runs whole cameras, from a source name to the recorded sinks, with the demo scene and with photo
 * files written on the spot. Frames are made away from the main thread, so a test first waits
 * until enough were made and then drains the main queue, which is when the sinks are called.
 * Captured pictures and capture errors arrive through the same queue. The tests check the pixels
 * and their turning, that waiting frames merge into one delivery, and what stopping, destroying or
 * refusing a camera leaves behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "CameraRecorder.h"
#include "MakePicture.h"
#include "PhotoExif.h"
#include "TempDir.h"
#include "engine/base/MainQueue.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"
#include "host/linux/camera/HostCamera.h"

using linuxhost::PreviewFrame;
using testing_support::makePicture;
using testing_support::kPatience;
using testing_support::Recorder;

namespace {


// The colour at a frame pixel, decoded from its Y and its 2 x 2 block's V, U (BT.601).
eng::Color4B colourAt(const PreviewFrame& f, int x, int y) {
    // The Y plane comes first, then one row of V, U pairs for two picture rows, as wide in bytes
    // as the picture. In a 640 x 480 frame, pixel (480, 360) has its pair at 307200 + 180 * 640 +
    // 480 = 422880.
    const uint8_t* vu = f.nv21.data() + size_t(f.width) * f.height + size_t(y / 2) * f.width + (x / 2) * 2;
    // Video range: black is Y 16 and white 235, which gives 1.164 * 219, about 255; V and U are
    // centred on 128.
    const double Y = 1.164 * (f.nv21[size_t(y) * f.width + x] - 16), V = vu[0] - 128.0, U = vu[1] - 128.0;
    // Clamped before the cast, because converting an out-of-range double to uint8_t is undefined.
    auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    return {clamp(Y + 1.596 * V), clamp(Y - 0.813 * V - 0.391 * U), clamp(Y + 2.018 * U), 255};
}

// The tolerance takes up JPEG loss and the rounding of the colour conversion. It cannot confuse
// the quadrants: even green and blue, the closest two, are 180 apart in their blue channel. Alpha
// is not compared.
void expectNear(eng::Color4B got, eng::Color4B want, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(got.r, want.r, 48);
    EXPECT_NEAR(got.g, want.g, 48);
    EXPECT_NEAR(got.b, want.b, 48);
}

const eng::Color4B kRed{220, 30, 30, 255}, kGreen{30, 200, 40, 255}, kBlue{30, 40, 220, 255}, kWhite{250, 250, 250, 255};

// An upright 100 x 200 photo in quadrants (red, green / blue, white), stored turned with EXIF
// orientation 6, so that only a reader that applies the tag sees it upright.
std::string writeTurnedPhoto(const testing_support::TempDir& dir) {
    const eng::Image upright = makePicture(100, 200, [](int x, int y) {
        return y < 100 ? (x < 50 ? kRed : kGreen) : (x < 50 ? kBlue : kWhite);
    });
    // The quarter turn swaps the sides: the file holds 200 x 100 pixels, so ignoring the tag shows
    // in the size as well as in the colours.
    const eng::Image stored = eng::applyOrientation(upright, 8); // what orientation 6 turns back
    const std::string path = dir / "photo.jpg";
    eng::FileUtils::getInstance().writeDataToFile(
        testing_support::jpegWithExif(eng::encodeJPEG(stored, 95), testing_support::exifBlock(6)), path);
    return path;
}

} // namespace

TEST(HostCamera, DemoFramesArriveAtTheAskedSizeAsNv21AndTheSceneMoves) {
    // Declared before the camera, so it is destroyed after it: the sinks hold this recorder's
    // address.
    Recorder rec;
    auto camera = rec.make("demo");
    ASSERT_TRUE(camera->start(640, 480)) << camera->error();
    ASSERT_TRUE(camera->waitForFramesMade(1, kPatience));
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.frames.size(), 1u);
    // A copy, not a reference, since the next delivery appends to the vector and may move its
    // elements.
    const PreviewFrame first = rec.frames[0];
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 480);
    ASSERT_EQ(first.nv21.size(), 640u * 480 * 3 / 2);
    // The scene is no flat ground: in V, U order, blue sky has V below the middle and U above,
    // the meadow both below, the warm horizon, skin and shirt V above.
    const uint8_t* vu = first.nv21.data() + 640 * 480;
    int blue = 0, green = 0, warm = 0;
    // Steps over V, U pairs: 153600 chroma bytes make 76800 pairs, one for each 2 x 2 block, the
    // same number as `blocks` below.
    for (size_t i = 0; i < 640 * 480 / 2; i += 2) {
        blue += vu[i] < 124 && vu[i + 1] > 132;
        green += vu[i] < 124 && vu[i + 1] < 124;
        warm += vu[i] > 132;
    }
    const int blocks = 640 * 480 / 4;
    EXPECT_GT(blue, blocks / 5);
    EXPECT_GT(green, blocks / 5);
    EXPECT_GT(warm, blocks / 50);

    // The sequence serves as a count of frames made, so this waits for ten more than the copied
    // one. They still arrive as a single delivery, hence two recorded frames and not eleven.
    ASSERT_TRUE(camera->waitForFramesMade(first.sequence + 10, kPatience));
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_NE(rec.frames[1].nv21, first.nv21) << "the demo scene should move";
}

TEST(HostCamera, APhotosPreviewShowsItsPixelsTurnedForTheScreen) {
    testing_support::TempDir dir;
    Recorder rec;
    auto camera = rec.make("file:" + writeTurnedPhoto(dir));
    ASSERT_TRUE(camera->start(640, 480)) << camera->error();
    // The source reports the size after the EXIF turn, not the stored 200 x 100.
    EXPECT_EQ(camera->source().width(), 100);
    EXPECT_EQ(camera->source().height(), 200);
    ASSERT_TRUE(camera->waitForFramesMade(1, kPatience));
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.frames.size(), 1u);
    const PreviewFrame& f = rec.frames[0];
    ASSERT_EQ(f.nv21.size(), 640u * 480 * 3 / 2);
    // The upright window, turned a quarter anticlockwise: its top right comes to the top left.
    expectNear(colourAt(f, 160, 120), kGreen, "top left");
    // The points are the centres of the frame's quarters. Turned this way, red, green over blue,
    // white becomes green, white over red, blue.
    expectNear(colourAt(f, 480, 120), kWhite, "top right");
    expectNear(colourAt(f, 160, 360), kRed, "bottom left");
    expectNear(colourAt(f, 480, 360), kBlue, "bottom right");
}

TEST(HostCamera, CapturingAPhotoReturnsItsOwnPixelsUprightOnTheMainThread) {
    testing_support::TempDir dir;
    Recorder rec;
    auto camera = rec.make("file:" + writeTurnedPhoto(dir));
    // No preview was started: a photo can be captured without one.
    camera->capture();
    EXPECT_TRUE(rec.pictures.empty()) << "the picture waits for the main queue";
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.pictures.size(), 1u);
    const eng::Image& p = rec.pictures[0];
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 200);
    auto at = [&](int x, int y) {
        const uint8_t* q = p.row(y) + 4 * x;
        return eng::Color4B{q[0], q[1], q[2], q[3]};
    };
    // Unlike the preview, the still is not turned for the screen, so red stays at the top left.
    expectNear(at(25, 50), kRed, "top left");
    expectNear(at(75, 50), kGreen, "top right");
    expectNear(at(25, 150), kBlue, "bottom left");
    expectNear(at(75, 150), kWhite, "bottom right");

    Recorder demo;
    auto demoCamera = demo.make("demo");
    demoCamera->capture();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(demo.pictures.size(), 1u) << (demo.errors.empty() ? "" : demo.errors[0]);
    EXPECT_EQ(demo.pictures[0].width, demoCamera->source().width());
    EXPECT_EQ(demo.pictures[0].height, demoCamera->source().height());
}

TEST(HostCamera, TheNewestFrameWinsWhenTheMainThreadIsSlow) {
    Recorder rec;
    auto camera = rec.make("demo");
    ASSERT_TRUE(camera->start(320, 240)) << camera->error();
    ASSERT_TRUE(camera->waitForFramesMade(5, kPatience));
    // Five frames were made while the main thread did not drain: one task waits, with the
    // newest of them.
    const int tasks = eng::MainQueue::getInstance().drain();
    // drain() returns how many tasks it ran; one task for each frame would give five or more.
    EXPECT_EQ(tasks, 1);
    ASSERT_EQ(rec.frames.size(), 1u);
    // At least five, because the pipeline keeps making frames between the wait and the drain.
    EXPECT_GE(rec.frames[0].sequence, 5u);
}

TEST(HostCamera, NoFrameReachesTheSinkAfterStopUntilTheNextStart) {
    Recorder rec;
    auto camera = rec.make("demo");
    ASSERT_TRUE(camera->start(320, 240)) << camera->error();
    ASSERT_TRUE(camera->waitForFramesMade(1, kPatience)); // a frame is queued for the main thread
    camera->stop();
    EXPECT_FALSE(camera->running());
    // Read after stop() and compared after the drain, so a frame made in between would show.
    const uint64_t made = camera->framesMade();
    eng::MainQueue::getInstance().drain();
    EXPECT_TRUE(rec.frames.empty());
    EXPECT_EQ(camera->framesMade(), made) << "the stopped pipeline made frames";

    ASSERT_TRUE(camera->start(320, 240)) << camera->error();
    // The count goes on across a restart; waiting for 1 would return at once on the frames of the
    // first run.
    ASSERT_TRUE(camera->waitForFramesMade(made + 1, kPatience));
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_GT(rec.frames[0].sequence, made);

    // A camera destroyed with a frame queued leaves the task nothing to deliver to.
    ASSERT_TRUE(camera->waitForFramesMade(rec.frames[0].sequence + 1, kPatience));
    // Destroyed before the drain, so the queued task runs after its camera is gone and must not
    // touch it.
    camera.reset();
    eng::MainQueue::getInstance().drain();
    EXPECT_EQ(rec.frames.size(), 1u);
}

TEST(HostCamera, RefusesUnknownSourcesUnreadablePhotosAndOddSizes) {
    Recorder rec;
    // An unknown name or an empty path gives no camera at all, while a path that cannot be read,
    // below, gives one that fails on start and on capture.
    EXPECT_EQ(rec.make("webcam"), nullptr);
    EXPECT_EQ(rec.make("file:"), nullptr);

    testing_support::TempDir dir;
    eng::FileUtils::getInstance().writeStringToFile("not a picture", dir / "bad.jpg");
    for (const std::string& name : {dir / "missing.jpg", dir / "bad.jpg"}) {
        SCOPED_TRACE(name);
        auto camera = rec.make("file:" + name);
        EXPECT_FALSE(camera->start(640, 480));
        EXPECT_NE(camera->error().find(name), std::string::npos) << camera->error();
        EXPECT_FALSE(camera->running());
        // One recorder serves both names, so the errors are cleared to count this capture's alone.
        rec.errors.clear();
        camera->capture();
        eng::MainQueue::getInstance().drain();
        EXPECT_EQ(rec.errors.size(), 1u);
        EXPECT_TRUE(rec.pictures.empty());
    }

    auto demo = rec.make("demo");
    // NV21 shares one V, U pair among 2 x 2 pixels, so both sides must be even; zero is even and
    // has to be refused separately.
    for (auto [w, h] : {std::pair{641, 480}, {640, 481}, {0, 480}}) {
        EXPECT_FALSE(demo->start(w, h)) << w << "x" << h;
        EXPECT_FALSE(demo->running());
    }
}
