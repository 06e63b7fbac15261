// The camera bridge through real GL on Mesa: frames reach the preview pipe's textures through
// the native methods the host finds in JavaRegistry, pictures become ImageManager's textures,
// focus reports become events, and the commands reach the Java stand-ins.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "Pictures.h"
#include "TempDir.h"
#include "app/events/Events.h"
#include "camera/bridge/CameraFunctions.h"
#include "camera/bridge/CameraNatives.h"
#include "camera/bridge/CameraWorkers.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderFX.h"
#include "fx/render/RenderPipe.h"
#include "engine/base/MainQueue.h"
#include "engine/files/FileUtils.h"
#include "host/JavaRegistry.h"
#include "host/linux/camera/CameraControl.h"

using testing_support::GLTest;
using testing_support::pixelAt;

namespace {

// Every name and payload of the camera screen's events, in order.
struct EventLog {
    std::vector<std::string> seen;
    std::vector<eng::EventDispatcher::ListenerId> ids;
    EventLog() {
        auto& dispatcher = eng::Director::getInstance().getEventDispatcher();
        for (const char* name : {events::kCameraNewimageEvent, events::kOnFocusStartedEvent, events::kOnFocusChangedEvent})
            ids.push_back(dispatcher.addCustomEventListenerWithFixedPriority(
                name,
                [this](eng::EventCustom* e) { seen.push_back(e->getEventName() + ":" + events::payloadText(e->getUserData())); },
                1));
    }
    ~EventLog() {
        for (auto id : ids) eng::Director::getInstance().getEventDispatcher().removeListener(id);
    }
};

// What the host does with a frame: finds the native method and calls it.
void sendFrame(const std::vector<uint8_t>& nv21, int width, int height) {
    auto* sendPreview = JavaRegistry::getInstance().findNative(java::kSendPreview);
    ASSERT_NE(sendPreview, nullptr);
    (*sendPreview)(nv21, width, height);
}

// An NV21 frame whose luminance row r holds r + shift and whose chroma row r holds
// V = r + shift and U = 255 - shift: a plane read from the wrong offset shows.
std::vector<uint8_t> codedFrame(int width, int height, int shift) {
    const size_t n = size_t(width) * height;
    std::vector<uint8_t> nv21(n + n / 2);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) nv21[size_t(r) * width + x] = uint8_t(r + shift);
    for (size_t i = 0; i < n / 2; ++i) {
        const int row = int(i / size_t(2 * (width / 2)));
        nv21[n + i] = i % 2 == 0 ? uint8_t(row + shift) : uint8_t(255 - shift);
    }
    return nv21;
}

// The texture bound to `uniform` in the pipe's program state, or null.
eng::Texture2D* boundTexture(RenderPipeFX& pipe, const std::string& uniform) {
    const eng::ProgramState::Uniform* u = pipe.getProgramState()->findUniform(uniform);
    return u ? u->texture.get() : nullptr;
}

// The planes as a sprite draws them: a few rows of each read back and compared with the
// frame they came from (every column of a row holds the same values).
void expectPlanesShow(int width, int height, int shift) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " shift " + std::to_string(shift));
    eng::Texture2D* y = CameraWorkers::textureY();
    eng::Texture2D* vu = CameraWorkers::textureVU();
    ASSERT_EQ(y->getFormat(), eng::PixelFormat::L8);
    ASSERT_EQ(vu->getFormat(), eng::PixelFormat::LA88);
    ASSERT_EQ(y->getPixelsWide(), width);
    ASSERT_EQ(y->getPixelsHigh(), height);
    ASSERT_EQ(vu->getPixelsWide(), width / 2);
    ASSERT_EQ(vu->getPixelsHigh(), height / 2);
    const eng::Image luminance = fxtest::readTexture(y);
    const eng::Image chroma = fxtest::readTexture(vu);
    for (int r : {0, 1, height / 2, height - 1}) {
        EXPECT_EQ(pixelAt(luminance, width / 3, r).r, uint8_t(r + shift)) << "luminance row " << r;
    }
    for (int r : {0, 1, height / 4, height / 2 - 1}) {
        EXPECT_EQ(pixelAt(chroma, width / 5, r).r, uint8_t(r + shift)) << "V in the colour, row " << r;
        EXPECT_EQ(pixelAt(chroma, width / 5, r).a, uint8_t(255 - shift)) << "U in the alpha, row " << r;
    }
}

} // namespace

TEST_F(GLTest, FramesFillThePlanesMadeAtTheRequestedSizeAndOnlyThen) {
    testing_support::runScene();
    registerCameraNatives();
    auto pipe = RenderPipeFX::create();
    CameraWorkers workers;
    workers.initPreview(pipe.get());

    // Before the screen asks for textures there are none to fill: the frame is dropped.
    sendFrame(codedFrame(1280, 960, 0), 1280, 960);
    EXPECT_EQ(CameraWorkers::textureY()->getPixelsWide(), 0);
    EXPECT_EQ(boundTexture(*pipe, "uTextureY"), nullptr);

    workers.changePreviewSize();
    sendFrame(codedFrame(1280, 960, 3), 1280, 960);
    expectPlanesShow(1280, 960, 3);
    EXPECT_EQ(boundTexture(*pipe, "uTextureY"), CameraWorkers::textureY());
    EXPECT_EQ(boundTexture(*pipe, "uTextureVU"), CameraWorkers::textureVU());

    // The next frame of the size only uploads; one of another size without a request, or one
    // whose array is shorter than its size says, is dropped and the last good frame stays.
    const GLuint yName = CameraWorkers::textureY()->getName();
    sendFrame(codedFrame(1280, 960, 40), 1280, 960);
    expectPlanesShow(1280, 960, 40);
    EXPECT_EQ(CameraWorkers::textureY()->getName(), yName);
    sendFrame(codedFrame(640, 480, 90), 640, 480);
    std::vector<uint8_t> truncated = codedFrame(1280, 960, 90);
    truncated.pop_back();
    sendFrame(truncated, 1280, 960);
    sendFrame({}, 0, 0);
    expectPlanesShow(1280, 960, 40);

    // Odd sizes halve downwards.
    workers.changePreviewSize();
    sendFrame(codedFrame(641, 481, 7), 641, 481);
    EXPECT_EQ(CameraWorkers::textureVU()->getPixelsWide(), 320);
    EXPECT_EQ(CameraWorkers::textureVU()->getPixelsHigh(), 240);
    EXPECT_EQ(CameraWorkers::textureY()->getPixelsWide(), 641);
}

TEST_F(GLTest, FramesAfterTheScreenKeepingTheWorkersIsGoneReachNoPipe) {
    testing_support::runScene();
    registerCameraNatives();
    auto gone = RenderPipeFX::create();
    auto shown = RenderPipeFX::create();
    {
        CameraWorkers leaving;
        leaving.initPreview(gone.get());
        EXPECT_EQ(gone->referenceCount(), 2) << "the bridge keeps the pipe it was given alive";
        leaving.changePreviewSize();
    }
    EXPECT_EQ(CameraWorkers::registeredPipe(), nullptr);
    EXPECT_EQ(gone->referenceCount(), 1);
    sendFrame(codedFrame(64, 48, 0), 64, 48);
    EXPECT_EQ(boundTexture(*gone, "uTextureY"), nullptr);

    // A screen that registered after another keeps its pipe when the older one goes.
    auto older = std::make_unique<CameraWorkers>();
    older->initPreview(gone.get());
    CameraWorkers newer;
    newer.initPreview(shown.get());
    older.reset();
    EXPECT_EQ(CameraWorkers::registeredPipe(), shown.get());
    sendFrame(codedFrame(64, 48, 0), 64, 48);
    EXPECT_EQ(boundTexture(*shown, "uTextureY"), CameraWorkers::textureY());
    EXPECT_EQ(boundTexture(*gone, "uTextureY"), nullptr);
}

TEST_F(GLTest, PictureThatLoadsIsAnnouncedOnceAndOneThatCannotIsDropped) {
    testing_support::runScene();
    registerCameraNatives();
    EventLog log;
    auto* storePicture = JavaRegistry::getInstance().findNative(java::kStorePicture);
    ASSERT_NE(storePicture, nullptr);

    const eng::Image picture = fxtest::rowCoded(40, 30);
    (*storePicture)(java::Bitmap{40, 30, 160, picture.pixels}, 40, 30);
    EXPECT_EQ(log.seen, std::vector<std::string>{"camera_newimage_event:"});
    eng::Texture2D* render = ImageManager::getInstance().getRenderTexture();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getPixelsWide(), 40);
    EXPECT_EQ(fxtest::codedRow(fxtest::readTexture(render).row(29)), 29);

    const std::vector<uint8_t> wide(size_t(20000) * 4, 128); // wider than any texture may be
    const struct {
        const char* what;
        java::Bitmap bitmap;
        int width, height;
    } dropped[] = {
        {"rows padded", {40, 30, 168, picture.pixels}, 40, 30},
        {"fewer pixels than rows", {40, 30, 160, std::span(picture.pixels).first(160 * 29)}, 40, 30},
        {"size other than the bitmap's", {40, 30, 160, picture.pixels}, 30, 40},
        {"no pixels", {0, 0, 0, {}}, 0, 0},
        {"too wide for a texture", {20000, 1, 80000, wide}, 20000, 1},
    };
    for (const auto& c : dropped) {
        (*storePicture)(c.bitmap, c.width, c.height);
        EXPECT_EQ(log.seen.size(), 1u) << c.what;
        EXPECT_EQ(ImageManager::getInstance().getRenderTexture(), render) << c.what;
    }

    CameraWorkers workers;
    workers.saveImage(false);
    EXPECT_EQ(log.seen.size(), 1u);
    workers.saveImage(true);
    EXPECT_EQ(log.seen.size(), 2u);
}

TEST_F(GLTest, FocusReportsBecomeTheScreensEvents) {
    testing_support::runScene();
    registerCameraNatives();
    EventLog log;
    JavaRegistry& registry = JavaRegistry::getInstance();
    auto* start = registry.findNative(java::kOnFocusStart);
    auto* changed = registry.findNative(java::kOnFocusChanged);
    ASSERT_TRUE(start && changed);
    (*start)();
    (*changed)(true);
    (*changed)(false);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"on_focus_started_event:", "on_focus_changed_event:successful",
                                                  "on_focus_changed_event:failed"}));
}

TEST(CameraFunctions, CommandsReachTheJavaMethodsAndMissingOnesDoNothing) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    CameraFunctions& camera = CameraFunctions::getInstance();
    std::vector<std::string> calls;
    auto record = [&](const char* name, const char* signature) {
        registry.registerMethod<void()>(java::kCameraControl, name, signature, [&calls, name] { calls.push_back(name); });
    };
    auto recordBool = [&](const char* name) {
        registry.registerMethod<void(bool)>(java::kCameraControl, name, "(Z)V", [&calls, name](bool v) {
            calls.push_back(std::string(name) + (v ? " true" : " false"));
        });
    };

    // Without the Java side nothing happens and the getters answer false.
    camera.startCamera();
    camera.setCameraZoom(0.5f);
    EXPECT_FALSE(camera.getCameraFlash());
    EXPECT_FALSE(camera.getCameraFacing());

    record("startCamera", "()V");
    record("stopCamera", "()V");
    record("capturePicture", "()V");
    recordBool("setCameraFlash");
    recordBool("setCameraFacing");
    recordBool("setCameraDialog");
    registry.registerMethod<void(float, float)>(java::kCameraControl, "setCameraFocus", "(FF)V", [&](float x, float y) {
        calls.push_back("setCameraFocus " + std::to_string(x) + " " + std::to_string(y));
    });
    registry.registerMethod<void(float)>(java::kCameraControl, "setCameraZoom", "(F)V",
                                         [&](float z) { calls.push_back("setCameraZoom " + std::to_string(z)); });
    registry.registerMethod<bool()>(java::kCameraControl, "getCameraFlash", "()Z", [] { return true; });
    registry.registerMethod<bool()>(java::kCameraControl, "getCameraFacing", "()Z", [] { return true; });

    camera.setCameraDialog(true);
    camera.startCamera();
    camera.setCameraFacing(false);
    camera.setCameraZoom(0.25f);
    camera.setCameraFocus(0.5f, 0.75f);
    camera.setCameraFlash(true);
    camera.capturePicture();
    camera.setCameraDialog(false);
    camera.stopCamera();
    EXPECT_TRUE(camera.getCameraFlash());
    EXPECT_TRUE(camera.getCameraFacing());
    EXPECT_EQ(calls, (std::vector<std::string>{"setCameraDialog true", "startCamera", "setCameraFacing false",
                                               "setCameraZoom 0.250000", "setCameraFocus 0.500000 0.750000",
                                               "setCameraFlash true", "capturePicture", "setCameraDialog false",
                                               "stopCamera"}));
}

TEST_F(GLTest, HostFramesStandUprightAfterTheScreensQuarterTurn) {
    testing_support::runScene();
    registerCameraNatives();
    // A photo of the screen window's shape in four greys: dark top left, light bottom right.
    testing_support::TempDir dir;
    const auto grey = [](int x, int y) { return uint8_t(y < 320 ? (x < 240 ? 40 : 100) : (x < 240 ? 160 : 220)); };
    const std::string photo = dir / "photo.png";
    eng::FileUtils::getInstance().writeDataToFile(
        eng::encodePNG(fxtest::makePicture(480, 640, [&](int x, int y) {
            const uint8_t g = grey(x, y);
            return eng::Color4B{g, g, g, 255};
        })),
        photo);

    auto pipe = RenderPipeFX::create();
    ASSERT_TRUE(pipe->setGLProgram("uniform sampler2D uTextureY; varying vec2 v_texCoord; void main() {"
                                   " gl_FragColor = vec4(vec3(texture2D(uTextureY, v_texCoord).r), 1.0); }"));
    CameraWorkers workers;
    workers.initPreview(pipe.get());
    workers.changePreviewSize();
    eng::Scheduler scheduler;
    linuxhost::CameraControl control(linuxhost::makeCameraSource("file:" + photo), scheduler);
    control.startCamera();
    ASSERT_TRUE(control.camera().waitForFramesMade(1, std::chrono::seconds(20))) << control.lastError();
    eng::MainQueue::getInstance().drain();
    ASSERT_EQ(CameraWorkers::textureY()->getPixelsWide(), linuxhost::CameraControl::kFrameWidth);

    // Laid out as the camera screen lays its preview: landscape, turned 90 degrees clockwise.
    auto shape = eng::Texture2D::createWithImage(fxtest::makePicture(128, 96, [](int, int) { return eng::Color4B{}; }));
    auto sprite = RenderFX::createWithTexture(shape.get());
    sprite->setEffect(pipe.get());
    sprite->setRotation(90);
    sprite->setPosition({48, 64});
    const eng::Image shown = fxtest::drawNode(sprite.get(), 96, 128);
    const struct {
        int x, y, grey;
    } corners[] = {{24, 32, 40}, {72, 32, 100}, {24, 96, 160}, {72, 96, 220}};
    for (const auto& c : corners)
        EXPECT_NEAR(pixelAt(shown, c.x, c.y).r, 16 + c.grey * 219 / 255, 14) << "at " << c.x << "," << c.y;
}
