// The desktop's CameraControl: the Java methods answered by the host camera, and what goes
// back through the native methods (recorded here in place of the camera bridge).
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "GLFixture.h"
#include "MakePicture.h"
#include "TempDir.h"
#include "engine/base/MainQueue.h"
#include "engine/files/FileUtils.h"
#include "engine/text/Label.h"
#include "host/JavaRegistry.h"
#include "host/linux/Notice.h"
#include "host/linux/camera/CameraControl.h"

using linuxhost::CameraControl;
using linuxhost::CameraSource;
using testing_support::GLTest;

namespace {

constexpr auto kPatience = std::chrono::seconds(20); // only reached when frames never come

// What reaches the native methods, in place of the camera bridge.
struct Natives {
    struct Frame {
        std::vector<uint8_t> nv21;
        int width, height;
    };
    std::vector<Frame> frames;
    std::vector<eng::Image> pictures;
    int focusStarts = 0;
    std::vector<bool> focusResults;
    Natives() {
        JavaRegistry& r = JavaRegistry::getInstance();
        r.registerNative(java::kSendPreview, std::function([this](std::span<const uint8_t> f, int w, int h) {
                             frames.push_back({{f.begin(), f.end()}, w, h});
                         }));
        r.registerNative(java::kStorePicture, std::function([this](java::Bitmap b, int w, int h) {
                             EXPECT_EQ(b.stride, 4 * w);
                             eng::Image p;
                             p.width = w, p.height = h;
                             p.pixels.assign(b.pixels.begin(), b.pixels.end());
                             pictures.push_back(p);
                         }));
        r.registerNative(java::kOnFocusStart, std::function([this] { ++focusStarts; }));
        r.registerNative(java::kOnFocusChanged, std::function([this](bool ok) { focusResults.push_back(ok); }));
    }
};

// A source that looks at the user, as a webcam does; otherwise the photo it wraps.
class FacingUser final : public CameraSource {
public:
    explicit FacingUser(std::unique_ptr<CameraSource> inner) : inner_(std::move(inner)) {}
    const char* name() const override { return inner_->name(); }
    bool open(std::string& error) override { return inner_->open(error); }
    int width() const override { return inner_->width(); }
    int height() const override { return inner_->height(); }
    std::string pipelineSource() const override { return inner_->pipelineSource(); }
    bool attach(_GstElement* pipeline, std::string& error) override { return inner_->attach(pipeline, error); }
    linuxhost::Still still() override { return inner_->still(); }
    bool facesUser() const override { return true; }

private:
    std::unique_ptr<CameraSource> inner_;
};

// A grey photo of the window's own shape (3:4, so nothing is cut), written as PNG.
template <class Grey> std::string writePhoto(const testing_support::TempDir& dir, Grey grey) {
    const eng::Image photo = testing_support::makePicture(480, 640, [&](int x, int y) {
        const uint8_t g = grey(x, y);
        return eng::Color4B{g, g, g, 255};
    });
    const std::string path = dir / "photo.png";
    eng::FileUtils::getInstance().writeDataToFile(eng::encodePNG(photo), path);
    return path;
}

// Quadrants of four greys: 40 top left, 100 top right, 160 bottom left, 220 bottom right.
uint8_t quadrantGrey(int x, int y) { return y < 320 ? (x < 240 ? 40 : 100) : (x < 240 ? 160 : 220); }

// The luminance a grey becomes in the frame (BT.601, studio range).
int lumaOf(int grey) { return 16 + grey * 219 / 255; }

// The first frame after start, through the main queue as the application receives it.
const Natives::Frame& firstFrame(CameraControl& control, Natives& natives) {
    control.startCamera();
    EXPECT_TRUE(control.running()) << control.lastError();
    EXPECT_TRUE(control.camera().waitForFramesMade(1, kPatience));
    eng::MainQueue::getInstance().drain();
    EXPECT_EQ(natives.frames.size(), 1u);
    return natives.frames.at(0);
}

int lumaAt(const Natives::Frame& f, int x, int y) { return f.nv21[size_t(y) * f.width + x]; }

} // namespace

TEST(CameraControl, PreviewIsTurnedForTheScreenAndMirroredOnlyForAWebcamWhileItsPicturesNeverAre) {
    testing_support::TempDir dir;
    const std::string photo = writePhoto(dir, quadrantGrey);
    const struct {
        bool facesUser;
        int topLeft, topRight, bottomLeft, bottomRight; // greys at the frame's corners
    } cases[] = {
        // The frame is the upright picture turned a quarter anticlockwise: its top left shows
        // the picture's top right, which the screen's clockwise turn puts back.
        {false, 100, 220, 40, 160},
        // Mirrored first: left and right of the picture exchanged.
        {true, 40, 160, 100, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facesUser ? "webcam" : "photo");
        Natives natives;
        eng::Scheduler scheduler;
        auto source = linuxhost::makeCameraSource("file:" + photo);
        if (c.facesUser) source = std::make_unique<FacingUser>(std::move(source));
        CameraControl control(std::move(source), scheduler);
        EXPECT_EQ(control.mirrored(), c.facesUser);
        const Natives::Frame& f = firstFrame(control, natives);
        ASSERT_EQ(f.width, 1280);
        ASSERT_EQ(f.height, 960);
        ASSERT_EQ(f.nv21.size(), 1280u * 960 * 3 / 2);
        EXPECT_NEAR(lumaAt(f, 320, 240), lumaOf(c.topLeft), 12);
        EXPECT_NEAR(lumaAt(f, 960, 240), lumaOf(c.topRight), 12);
        EXPECT_NEAR(lumaAt(f, 320, 720), lumaOf(c.bottomLeft), 12);
        EXPECT_NEAR(lumaAt(f, 960, 720), lumaOf(c.bottomRight), 12);

        control.capturePicture();
        eng::MainQueue::getInstance().drain();
        ASSERT_EQ(natives.pictures.size(), 1u);
        const eng::Image& p = natives.pictures[0];
        ASSERT_EQ(p.width, 480);
        ASSERT_EQ(p.height, 640);
        EXPECT_EQ(p.row(100)[4 * 100], 40) << "the picture's top left, as taken";
        EXPECT_EQ(p.row(100)[4 * 380], 100);
    }
}

TEST(CameraControl, ZoomCropsPreviewAndPictureAroundTheMiddle) {
    testing_support::TempDir dir;
    // A bright square over the middle quarter of each side, on a dark ground.
    const std::string photo = writePhoto(dir, [](int x, int y) {
        return uint8_t(x >= 180 && x < 300 && y >= 240 && y < 400 ? 200 : 40);
    });
    Natives natives;
    eng::Scheduler scheduler;
    CameraControl control(linuxhost::makeCameraSource("file:" + photo), scheduler);
    control.setCameraZoom(1);
    EXPECT_DOUBLE_EQ(control.zoomFactor(), CameraControl::kStrongestZoom);
    const Natives::Frame& zoomed = firstFrame(control, natives);
    for (auto [x, y] : {std::pair{20, 20}, {1260, 20}, {20, 940}, {1260, 940}, {640, 480}})
        EXPECT_NEAR(lumaAt(zoomed, x, y), lumaOf(200), 12) << "at " << x << "," << y << ": all of it the square";
    control.capturePicture();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(natives.pictures.size(), 1u);
    EXPECT_EQ(natives.pictures[0].width, 120);
    EXPECT_EQ(natives.pictures[0].height, 160);
    EXPECT_EQ(natives.pictures[0].row(0)[0], 200);

    // Zoom out while running: the next frames show the whole picture again.
    control.setCameraZoom(-3); // clamped to the widest
    EXPECT_DOUBLE_EQ(control.zoomFactor(), 1);
    const uint64_t made = control.camera().framesMade();
    ASSERT_TRUE(control.camera().waitForFramesMade(made + 2, kPatience));
    eng::MainQueue::getInstance().drain();
    const Natives::Frame& whole = natives.frames.back();
    EXPECT_NEAR(lumaAt(whole, 20, 20), lumaOf(40), 12);
    EXPECT_NEAR(lumaAt(whole, 640, 480), lumaOf(200), 12);
    control.setCameraZoom(0.5f);
    EXPECT_DOUBLE_EQ(control.zoomFactor(), 2.5);
}

TEST(CameraControl, FocusStartsAtOnceAndSucceedsAfterTheDelayUnlessTheCameraStops) {
    Natives natives;
    eng::Scheduler scheduler;
    CameraControl control(linuxhost::makeCameraSource("demo"), scheduler);
    control.setCameraFocus(0.25f, 0.75f);
    EXPECT_EQ(natives.focusStarts, 1);
    scheduler.update(CameraControl::kFocusSeconds - 0.1f);
    EXPECT_TRUE(natives.focusResults.empty());
    scheduler.update(0.2f);
    EXPECT_EQ(natives.focusResults, std::vector<bool>{true});
    scheduler.update(5);
    EXPECT_EQ(natives.focusResults.size(), 1u) << "one report per request";

    control.setCameraFocus(0.5f, 0.5f);
    control.stopCamera();
    scheduler.update(5);
    EXPECT_EQ(natives.focusStarts, 2);
    EXPECT_EQ(natives.focusResults.size(), 1u) << "a report after the stop would reach the next screen";
}

// The text of the notice shown, or empty.
std::string noticeShown() {
    eng::Node* box = eng::Director::getInstance().getOverlay()->getChildByName(linuxhost::kNoticeName);
    auto* label = box && !box->getChildren().empty() ? dynamic_cast<eng::Label*>(box->getChildren()[0].get()) : nullptr;
    return label ? label->getString() : std::string();
}

TEST_F(GLTest, FlashLightsTheWindowAtCaptureAndTheUserHearsOfWhatFails) {
    testing_support::runScene();
    Natives natives;
    eng::Director& director = eng::Director::getInstance();
    eng::Node* overlay = director.getOverlay();
    CameraControl control(linuxhost::makeCameraSource("demo"), director.getScheduler());
    control.capturePicture();
    EXPECT_EQ(overlay->getChildByName(linuxhost::kFlashName), nullptr) << "the flash is off";
    control.setCameraFlash(true);
    control.capturePicture();
    EXPECT_NE(overlay->getChildByName(linuxhost::kFlashName), nullptr);
    director.advance(1);
    EXPECT_EQ(natives.pictures.size(), 2u) << "the flash does not hold the pictures back";

    control.setCameraFacing(false);
    EXPECT_EQ(noticeShown(), "");
    control.setCameraFacing(true);
    EXPECT_NE(noticeShown().find("one camera"), std::string::npos) << noticeShown();

    // The demo standing in for a camera not found says so once; a camera that fails, each time.
    CameraControl fallback(linuxhost::makeAutoSource({}), director.getScheduler());
    fallback.startCamera();
    EXPECT_NE(noticeShown().find("--camera"), std::string::npos) << noticeShown();
    director.advance(5);
    fallback.stopCamera();
    fallback.startCamera();
    EXPECT_EQ(noticeShown(), "");
    fallback.stopCamera();
    CameraControl broken(linuxhost::makeCameraSource("file:/nowhere/photo.jpg"), director.getScheduler());
    broken.startCamera();
    EXPECT_NE(noticeShown().find("/nowhere/photo.jpg"), std::string::npos) << noticeShown();
    EXPECT_EQ(broken.lastError(), noticeShown());
}

TEST_F(GLTest, JavaMethodsAreAnsweredThroughTheRegistryUntilUnregistered) {
    testing_support::runScene();
    Natives natives;
    eng::Scheduler scheduler;
    CameraControl control(linuxhost::makeCameraSource("demo"), scheduler);
    linuxhost::registerCameraControl(control);
    JavaRegistry& r = JavaRegistry::getInstance();
    const char* k = java::kCameraControl;
    auto call = [&](const char* name) {
        auto* m = r.find<void()>(k, name, "()V");
        ASSERT_NE(m, nullptr) << name;
        (*m)();
    };
    auto setBool = [&](const char* name, bool v) {
        auto* m = r.find<void(bool)>(k, name, "(Z)V");
        ASSERT_NE(m, nullptr) << name;
        (*m)(v);
    };
    auto getBool = [&](const char* name) {
        auto* m = r.find<bool()>(k, name, "()Z");
        return m && (*m)();
    };

    setBool("setCameraDialog", true);
    call("startCamera");
    EXPECT_TRUE(control.running()) << control.lastError();
    EXPECT_TRUE(control.dialogShown());
    setBool("setCameraFlash", true);
    EXPECT_TRUE(getBool("getCameraFlash"));
    setBool("setCameraFlash", false);
    EXPECT_FALSE(getBool("getCameraFlash"));
    // One camera: asking for the other one switches nothing, and the answer says so.
    setBool("setCameraFacing", true);
    EXPECT_FALSE(getBool("getCameraFacing"));
    (*r.find<void(float)>(k, "setCameraZoom", "(F)V"))(0.25f);
    EXPECT_FLOAT_EQ(control.zoom(), 0.25f);
    (*r.find<void(float, float)>(k, "setCameraFocus", "(FF)V"))(0.5f, 0.5f);
    EXPECT_EQ(natives.focusStarts, 1);
    call("stopCamera");
    EXPECT_FALSE(control.running());

    linuxhost::unregisterCameraControl();
    for (const char* name : {"startCamera", "stopCamera", "capturePicture"})
        EXPECT_EQ(r.find<void()>(k, name, "()V"), nullptr) << name;
    EXPECT_EQ(r.find<bool()>(k, "getCameraFacing", "()Z"), nullptr);
    EXPECT_EQ((r.find<void(float, float)>(k, "setCameraFocus", "(FF)V")), nullptr);
}
