#pragma once
// The first scene: the logo on a dark background. Behind it, 0.3 s after it has appeared,
// finishSplash installs the shipped catalogue and effects when needed, preloads the interface
// sounds and fades over to the next screen.
#include <array>
#include <functional>

#include "engine/scene/Scene.h"

class SplashScene : public eng::Scene {
public:
    // Null when the scene cannot be built.
    static eng::RefPtr<SplashScene> createScene();

    // The screen finishSplash hands over to. Start-up sets it; without one the splash stays.
    using SceneFactory = std::function<eng::RefPtr<eng::Scene>()>;
    static void setNextSceneFactory(SceneFactory factory);

    // Loads the logo into the picture node as a square of half the visible width.
    void showLogo();
    // Installation and hand-over; run once by a timer (the elapsed time is not used). An
    // installation that fails ends the process with a message and a non-zero status.
    void finishSplash(float elapsed);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    eng::Sprite* getLogo() const { return logo_.get(); }

    static constexpr const char* kLogoFile = "res/splashScreen/logo.png";
    static constexpr float kInstallDelay = 0.3f;
    static constexpr float kHandOverFade = 0.33f;
    // Every sound the screens play, preloaded in this order; each is built by
    // assets/audio/make-sound.sh (change both together).
    static constexpr std::array<const char*, 10> kInterfaceSounds = {
        "focus_001.ogg", "focus_000.ogg", "focus_ok.wav",     "focus_bad.wav", "click.wav",
        "ding.wav",      "vesk_gear.ogg", "shutter_down.wav", "shutter_up.wav", "flash_charge.wav"};

private:
    SplashScene() = default;
    bool init();
    eng::RefPtr<eng::Sprite> logo_;
};
