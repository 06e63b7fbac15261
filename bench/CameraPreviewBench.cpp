// The camera screen's live preview, for every shipped FX, against the same shaders on a bare GL
// loop, in one run. Headless, in the application's default 540 x 960 window, on the stepped
// clock: each step of the screen is one frame of the director (the camera's frames drained
// from the main queue and uploaded by the bridge, the scene graph drawn), each step of the
// bare loop only the FX's program drawing the preview's quad from the same textures, and both
// wait for the frame to be finished (glFinish). The camera is the host's demo source, 1280 x
// 960 frames made by GStreamer on its own thread in real time; the bare loop uploads as many
// frames as the screen received, spread evenly, so both do the same work but the screen's.
// With --window the same runs in a window (under Xvfb where there is no display), each frame
// presented as the window's loop presents it.
//   ninja -C build bench_camera_preview && build/bench/bench_camera_preview [--window] [FRAMES]
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/Resolution.h"
#include "camera/bridge/CameraNatives.h"
#include "camera/bridge/CameraWorkers.h"
#include "camera/screen/CameraScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLProgram.h"
#include "engine/gl/GLView.h"
#include "engine/scene/Director.h"
#include "fx/host/FXManager.h"
#include "host/linux/camera/CameraControl.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "storage/install/Installation.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_camera_preview: %s\n", why.c_str());
    std::exit(1);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Timing {
    double fps = 0;
    double cpuMsPerFrame = 0; // the whole process: main thread, GStreamer's and llvmpipe's threads
    uint64_t uploads = 0;     // camera frames that reached the preview
};

// The screen as the application runs it.
Timing timeScreen(linuxhost::CameraControl& camera, int frames) {
    Director& d = Director::getInstance();
    const uint64_t madeBefore = camera.camera().framesMade();
    const double cpuBefore = processCpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        d.advance(d.getAnimationInterval());
        glFinish();
    }
    const double wall = seconds(Clock::now() - start);
    Timing t;
    t.fps = frames / wall;
    t.cpuMsPerFrame = (processCpuSeconds() - cpuBefore) * 1000 / frames;
    // Newest wins in the main queue: a frame made while the main thread drew is replaced by the
    // next, so this counts the frames made, at most one more than were uploaded.
    t.uploads = camera.camera().framesMade() - madeBefore;
    return t;
}

// Only the FX's program on the preview's quad, the camera's textures uploaded `uploads` times.
Timing timeBareLoop(RenderFX& preview, const std::vector<uint8_t>& nv21, int frames, uint64_t uploads) {
    RenderPipeFX* pipe = preview.getEffect();
    ProgramState* state = pipe->getProgramState();
    const GLuint program = state->getProgram()->getProgram();
    Texture2D* luminance = CameraWorkers::textureY();
    Texture2D* chroma = CameraWorkers::textureVU();
    const int w = luminance->getPixelsWide(), h = luminance->getPixelsHigh();

    // Where the screen draws the preview: its box in design points, to clip space.
    const Rect box = preview.getBoundingBox();
    const Vec2 origin = preview.getParent()->convertToWorldSpace(box.origin);
    const Size design = Director::getInstance().getVisibleSize();
    const float x0 = origin.x / design.width * 2 - 1, x1 = (origin.x + box.size.width) / design.width * 2 - 1;
    const float y0 = origin.y / design.height * 2 - 1, y1 = (origin.y + box.size.height) / design.height * 2 - 1;
    // Turned a quarter as the sprite is.
    const GLfloat positions[] = {x0, y0, 0, 1, x1, y0, 0, 1, x0, y1, 0, 1, x1, y1, 0, 1};
    const GLfloat texCoords[] = {0, 1, 0, 0, 1, 1, 1, 0};
    const GLfloat colours[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLint position = glGetAttribLocation(program, "a_position");
    const GLint texCoord = glGetAttribLocation(program, "a_texCoord");
    const GLint colour = glGetAttribLocation(program, "a_color");

    Director::getInstance().getOpenGLView()->bindScreenFramebuffer();
    const Size frame = Director::getInstance().getOpenGLView()->getFrameSize();
    glViewport(0, 0, GLsizei(frame.width), GLsizei(frame.height));
    glDisable(GL_BLEND);
    const double cpuBefore = processCpuSeconds();
    const auto start = Clock::now();
    uint64_t uploaded = 0;
    for (int i = 0; i < frames; ++i) {
        if (uploaded * uint64_t(frames) < uploads * uint64_t(i + 1)) {
            luminance->updateSubData(nv21.data(), 0, 0, w, h);
            chroma->updateSubData(nv21.data() + size_t(w) * h, 0, 0, w / 2, h / 2);
            ++uploaded;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        state->apply(identity);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, preview.getTexture()->getName());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(GLuint(position), 4, GL_FLOAT, GL_FALSE, 0, positions);
        glEnableVertexAttribArray(GLuint(position));
        if (texCoord >= 0) {
            glVertexAttribPointer(GLuint(texCoord), 2, GL_FLOAT, GL_FALSE, 0, texCoords);
            glEnableVertexAttribArray(GLuint(texCoord));
        }
        if (colour >= 0) {
            glVertexAttribPointer(GLuint(colour), 4, GL_FLOAT, GL_FALSE, 0, colours);
            glEnableVertexAttribArray(GLuint(colour));
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        Director::getInstance().getOpenGLView()->present();
        glFinish();
    }
    const double wall = seconds(Clock::now() - start);
    glEnable(GL_BLEND);
    Timing t;
    t.fps = frames / wall;
    t.cpuMsPerFrame = (processCpuSeconds() - cpuBefore) * 1000 / frames;
    t.uploads = uploaded;
    return t;
}

// Steps until the camera has delivered a frame into the preview's new program.
void warmUp(linuxhost::CameraControl& camera) {
    Director& d = Director::getInstance();
    const uint64_t made = camera.camera().framesMade();
    if (!camera.camera().waitForFramesMade(made + 2, std::chrono::seconds(10))) fail("the demo camera makes no frames");
    for (int i = 0; i < 10; ++i) {
        d.advance(d.getAnimationInterval());
        glFinish();
    }
}

} // namespace

int main(int argc, char** argv) {
    bool window = false;
    int frames = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--window") window = true;
        else frames = std::max(30, std::atoi(argv[i]));
    }
    log::setQuiet(true);
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("orvelline-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    FileUtils& files = FileUtils::getInstance();
    files.setWritablePath(data.string() + "/");
    files.setAssetRoot(std::string(ORV_BUILD_DIR) + "/assets/");

    ViewOptions options;
    options.width = 540, options.height = 960;
    std::string error;
    std::unique_ptr<GLView> view =
        window ? createWindowView(options, &error) : std::unique_ptr<GLView>(HeadlessView::create(options, &error));
    if (!view) fail(std::string(window ? "no window: " : "no headless GL: ") + error);
    const ScreenFit fit = fitScreen({540, 960});
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, fit.policy);
    Director& d = Director::getInstance();
    d.setOpenGLView(std::move(view));
    d.setContentScaleFactor(fit.contentScaleFactor);
    d.setAnimationInterval(1.0 / 30);
    AudioEngine::getInstance().selectBackend("silent");

    FileManager::getInstance();
    if (InstallOutcome installed = installShippedContent("1", "bench"); !installed.ok) fail(installed.error);
    registerCameraNatives();
    auto camera = std::make_unique<linuxhost::CameraControl>(linuxhost::makeCameraSource("demo"), d.getScheduler());
    linuxhost::registerCameraControl(*camera);

    RefPtr<CameraScene> scene = CameraScene::createScene();
    if (!scene) fail("the camera screen cannot be made");
    d.runWithScene(scene);
    d.advance(d.getAnimationInterval());
    RenderFX* preview = scene->getPreviewSprite();
    if (!preview || !camera->running()) fail("the preview or the camera did not start: " + camera->lastError());

    std::vector<Fx> fxs;
    if (!SqLiteManager::getInstance().getAllFX(fxs, "id", true) || fxs.empty()) fail("no FX in the catalogue");
    // The bare loop's frame: the demo's own picture is not at hand, and the content of a frame
    // costs nothing to the shaders.
    std::vector<uint8_t> nv21(size_t(linuxhost::CameraControl::kFrameWidth) * linuxhost::CameraControl::kFrameHeight * 3 / 2);
    for (size_t i = 0; i < nv21.size(); ++i) nv21[i] = uint8_t(i * 7 % 251);

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::printf("camera preview, %d frames each, %s 540 x 960, demo camera %d x %d, %d of %u cores\n", frames,
                window ? "window" : "headless",
                linuxhost::CameraControl::kFrameWidth, linuxhost::CameraControl::kFrameHeight, CPU_COUNT(&allowed),
                std::thread::hardware_concurrency());
    std::printf("%-12s %10s %10s %7s %9s %12s %12s\n", "FX", "screen fps", "bare fps", "ratio", "uploads",
                "screen cpu", "bare cpu");
    FXManager& fx = FXManager::getInstance();
    const Film film = fx.getFilm();
    const Border border = fx.getBorder();
    for (const Fx& effect : fxs) {
        fx.initStructs(film, effect, border);
        fx.loadPreview(*preview->getEffect(), preview->getContentSize());
        preview->updateEffect();
        warmUp(*camera);
        const Timing screen = timeScreen(*camera, frames);
        // The bare loop has no camera: its frames are uploaded by the loop itself.
        camera->stopCamera();
        const Timing bare = timeBareLoop(*preview, nv21, frames, screen.uploads);
        camera->startCamera();
        std::printf("%-12s %10.1f %10.1f %7.2f %9llu %9.2f ms %9.2f ms\n", effect.key.c_str(), screen.fps, bare.fps,
                    screen.fps / bare.fps, static_cast<unsigned long long>(screen.uploads), screen.cpuMsPerFrame,
                    bare.cpuMsPerFrame);
    }

    linuxhost::unregisterCameraControl();
    camera->stopCamera();
    scene.reset();
    d.shutdown();
    camera.reset();
    AudioEngine::getInstance().end();
    std::filesystem::remove_all(data);
    return 0;
}
