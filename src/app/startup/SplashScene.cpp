#include "app/startup/SplashScene.h"

#include <cstdio>
#include <cstdlib>

#include "app/services/Utils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/scene/Director.h"
#include "storage/files/FileManager.h"
#include "storage/install/Installation.h"

using namespace eng;

namespace {
SplashScene::SceneFactory& nextSceneFactory() {
    static SplashScene::SceneFactory factory;
    return factory;
}

// Nothing is preloaded when the audio engine cannot be started; start-up goes on without sound.
void preloadInterfaceSounds() {
    AudioEngine& audio = AudioEngine::getInstance();
    if (!audio.init()) return;
    FileManager::getInstance(); // its search paths lead the bare names to the sound directory
    for (const char* name : SplashScene::kInterfaceSounds) audio.preload(name);
}
} // namespace

void SplashScene::setNextSceneFactory(SceneFactory factory) { nextSceneFactory() = std::move(factory); }

RefPtr<SplashScene> SplashScene::createScene() {
    auto scene = RefPtr<SplashScene>::adopt(new SplashScene());
    return scene->init() ? scene : nullptr;
}

bool SplashScene::init() {
    setName("SplashScene");
    Director& d = Director::getInstance();
    Size visible = d.getVisibleSize();
    Vec2 origin = d.getVisibleOrigin();

    auto background = LayerColor::create({35, 35, 35, 255}, visible.width, visible.height);
    if (!background) return false;
    background->setName("background");
    background->setPosition(origin);
    addChild(background, 0);

    logo_ = Sprite::create();
    if (!logo_) return false;
    logo_->setName("logo");
    logo_->setPosition(origin + Vec2(visible.width / 2, visible.height / 2));
    addChild(logo_, 2);
    return true;
}

void SplashScene::onEnter() {
    Scene::onEnter();
    // Stays on for the life of the process: the camera must not be dimmed away either.
    Device::setKeepScreenOn(true);
    showLogo();
}

void SplashScene::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    // The delay lets the splash reach the screen before the installation blocks the thread.
    scheduleOnce([this](float elapsed) { finishSplash(elapsed); }, kInstallDelay, "finishSplash");
}

void SplashScene::showLogo() {
    // A missing logo leaves the splash plain; the installation behind it matters more.
    logo_->setTexture(kLogoFile);
    float side = Director::getInstance().getVisibleSize().width / 2;
    logo_->setContentSize({side, side});
}

void SplashScene::finishSplash(float) {
    InstallOutcome outcome = installShippedContent(Utils::getVersionCode(), Utils::getVersionName());
    if (!outcome.ok) {
        // Running on without a usable catalogue would fail later and less clearly.
        std::fprintf(stderr, "orvelline: %s\n", outcome.error.c_str());
        std::fflush(stderr);
        std::exit(EXIT_FAILURE);
    }
    preloadInterfaceSounds();
    if (auto& factory = nextSceneFactory()) {
        if (RefPtr<Scene> next = factory()) Director::getInstance().replaceSceneWithFade(next, kHandOverFade);
    }
}
