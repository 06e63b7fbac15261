/*
 * Start-up puts the splash on screen first and only then works out one privacy answer, from the
 * stored choice and the region, for the services of the plug-in kit. The device and foreground
 * hooks are set before the scene runs, because the splash already uses one of them. A kit that
 * fails to start costs only its services: the launch reports it and goes on.
 */
#include "app/startup/Launch.h"

#include <cstdio>

#include "app/plugins/PluginKit.h"
#include "app/services/Utils.h"
#include "app/startup/SplashScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/files/Config.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "storage/db/SqLiteManager.h"

using namespace eng;

// A stored "true" or "empty" gives true inside the consent region and false outside it; "false"
// gives false in both.
bool pluginPrivacyFlag(const std::string& storedProtection, bool consentRegion) {
    // Only the user's "false" (agreed, or outside the consent region) lifts protection. A choice
    // not made yet ("empty") keeps it wherever the law asks for consent first.
    if (storedProtection == "false") return false;
    return consentRegion;
}

std::string storedPrivacyProtection() {
    // The very first launch has no catalogue; opening a missing one would end the process.
    if (!FileUtils::getInstance().isFileExist(SqLiteManager::cataloguePath())) return "true";
    return SqLiteManager::getInstance().getKeyValue("Settings", "gdpr_protection");
}

bool startPluginKit(bool privacyFlag, std::string* error) {
    Analytics& analytics = Analytics::getInstance();
    PushNotifications& push = PushNotifications::getInstance();
    RatingPrompt& rating = RatingPrompt::getInstance();
    // The flag goes in before any init call, so no service starts without it, and it stays set
    // even when the kit fails below.
    analytics.setPrivacyProtection(privacyFlag);
    push.setPrivacyProtection(privacyFlag);
    rating.setPrivacyProtection(privacyFlag);

    const Config& config = Config::getInstance();
    if (!PluginKit::getInstance().init(config.getString("plugins.app_key"), config.getString("plugins.app_secret"),
                                       "googleplay", false, error))
        return false;
    push.init();
    rating.init();
    analytics.init();
    push.setSubscribed(true);
    return true;
}

bool launchApplication() {
    Director& director = Director::getInstance();
    // The view is looked up at each call, so a request made while there is none is simply dropped.
    Device::setKeepScreenOnHook([](bool on) {
        if (GLView* view = Director::getInstance().getOpenGLView()) view->setKeepScreenOn(on);
    });
    Device::setClipboardHook([](const std::string& text) {
        if (GLView* view = Director::getInstance().getOpenGLView()) view->setClipboardText(text);
    });
    director.onEnterBackground = enterBackground;
    director.onEnterForeground = enterForeground;

    // The splash installs the catalogue later, from a timer, so a first launch still finds none
    // when the privacy setting is read below.
    if (auto splash = SplashScene::createScene()) director.runWithScene(splash);

    const bool consentRegion = GDPR::isGDPRCountry();
    std::string error;
    if (!startPluginKit(pluginPrivacyFlag(storedPrivacyProtection(), consentRegion), &error))
        std::fprintf(stderr, "orvelline: plug-in kit: %s; analytics, push notifications and the rating prompt stay off\n",
                     error.c_str());
    return true;
}

void enterBackground() {
    Director::getInstance().stopAnimation();
    AudioEngine::getInstance().pauseAll();
}

void enterForeground() {
    Director::getInstance().startAnimation();
    AudioEngine::getInstance().resumeAll();
}

void shutDownApplication() { AudioEngine::getInstance().end(); }
