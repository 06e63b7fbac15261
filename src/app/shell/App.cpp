#include "app/shell/App.h"

#include <cstdio>
#include <ctime>

#include "app/screens/Screens.h"
#include "app/shell/Options.h"
#include "app/shell/Resolution.h"
#include "app/startup/Launch.h"
#include "app/startup/ScriptCommands.h"
#include "app/startup/SplashScene.h"
#include "camera/bridge/CameraNatives.h"
#include "camera/screen/CameraScene.h"
#include "develop/screen/RenderScene.h"
#include "develop/command/DevelopCommand.h"
#include "gallery/screen/GalleryScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/cli/ProcessSetup.h"
#include "engine/files/Config.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "app/services/Utils.h"
#include "host/linux/desktop/Export.h"
#include "host/linux/LinuxHost.h"
#include "host/linux/PictureStore.h"
#include "host/linux/desktop/Share.h"
#include "host/linux/camera/CameraControl.h"
#include "storage/files/FileManager.h"

using namespace eng;

namespace {

void configureDirector(std::unique_ptr<GLView> view) {
    Director& d = Director::getInstance();
    Size frame = view->getFrameSize();
    ScreenFit fit = fitScreen(frame);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, fit.policy);
    d.setOpenGLView(std::move(view));
    d.setContentScaleFactor(fit.contentScaleFactor);
    d.setAnimationInterval(1.0 / 30);
}

// How each screen is made, for the screens that lead to it.
void registerScreens() {
    screens::setFactory(screens::Screen::Camera, [] { return RefPtr<Scene>(CameraScene::createScene()); });
    screens::setFactory(screens::Screen::Development, [] { return RefPtr<Scene>(RenderScene::createScene()); });
    screens::setFactory(screens::Screen::Gallery, [] { return RefPtr<Scene>(GalleryScene::createScene()); });
}

} // namespace

std::unique_ptr<GLView> openOutputs(const Options& o) {
    ViewOptions vo;
    vo.width = o.width;
    vo.height = o.height;
    std::string error;
    std::unique_ptr<GLView> view;
    // A headless run plays to nobody: the silent backend still lets the audio engine record
    // every request, without probing sound cards.
    AudioEngine::getInstance().selectBackend(o.headless ? "silent" : "sdl");
    if (o.headless) view = HeadlessView::create(vo, &error);
    else view = createWindowView(vo, &error);
    if (!view) std::fprintf(stderr, "orvelline: cannot open the %s view: %s\n", o.headless ? "headless" : "window", error.c_str());
    return view;
}

int runApplication(const std::vector<std::string>& args) {
    // "orvelline develop ..." is a command of its own: no window, no scenes.
    if (!args.empty() && args.front() == "develop") return runDevelop({args.begin() + 1, args.end()});

    Options o;
    std::string error;
    const bool parsed = parseOptions(args, o, error);
    if (auto status = statusBeforeRunning(parsed, error, o.common, "orvelline", usageText())) return *status;
    setUpProcess(o.common, "orvelline");
    const std::string cameraName = o.camera.empty() ? Config::getInstance().getString("camera.source", "auto") : o.camera;
    std::unique_ptr<linuxhost::CameraSource> cameraSource = linuxhost::makeCameraSource(cameraName);
    if (!cameraSource) {
        std::fprintf(stderr, "orvelline: no camera is called \"%s\": auto, demo, v4l2:/dev/videoN, pipewire or file:PATH\n", cameraName.c_str());
        return 2;
    }

    // The Java side's answers (version, consent region) come from the Linux host.
    registerLinuxHost();
    // The camera's frames, pictures and focus reports come back through these.
    registerCameraNatives();

    auto view = openOutputs(o);
    if (!view) return 1;
    configureDirector(std::move(view));
    Director& d = Director::getInstance();
    registerScreens();
    SplashScene::setNextSceneFactory([] { return screens::create(screens::Screen::Camera); });
    launchApplication();
    // Saving hands its pictures to the Java side's store, which lives as long as the run.
    PictureStore pictures(FileManager::getInstance().getPicturePath(), [] { return std::time(nullptr); },
                          "Orvelline " + Utils::getVersionName());
    registerPictureStore(pictures);
    // The gallery's export and share go to the desktop; a run without a window starts no
    // other application, but still puts the picture's address on its clipboard.
    linuxhost::PictureExport exports(FileManager::getInstance().getPicturePath());
    linuxhost::registerPictureExport(exports);
    linuxhost::ShareLauncher launcher = linuxhost::openOnDesktop;
    if (o.headless)
        launcher = [](const linuxhost::ShareRequest&, std::string* why) {
            *why = "a run without a window opens no applications";
            return false;
        };
    linuxhost::PictureShare sharing(FileManager::getInstance().getPicturePath(), launcher);
    linuxhost::registerPictureShare(sharing);
    // The camera answers the camera screen's commands for as long as the run.
    linuxhost::CameraControl camera(std::move(cameraSource), d.getScheduler());
    linuxhost::registerCameraControl(camera);

    int status = 0;
    if (o.headless) {
        d.advance(d.getAnimationInterval()); // the first frame: the scene is on screen
        ScriptRunner runner;
        addSettingCommands(runner);
        // The store writes on a thread of its own while a script's stepped clock runs ahead of
        // it: a script waits here before it looks for the files or for the screen's answer.
        runner.addCommand("wait-saved", [&pictures, &d](const std::vector<std::string>&, const std::string&) {
            pictures.waitIdle();
            d.advance(d.getAnimationInterval());
            return std::string();
        });
        addCameraCommands(runner, camera);
        addPictureCommands(runner);
        if (!runner.runFile(o.script)) {
            std::fprintf(stderr, "%s\n", runner.error().c_str());
            status = 1;
        }
    } else {
        d.runLoop();
    }
    linuxhost::unregisterCameraControl();
    camera.stopCamera();
    d.shutdown();
    shutDownApplication();
    unregisterPictureStore();
    linuxhost::unregisterPictureExport();
    linuxhost::unregisterPictureShare();
    return status;
}
