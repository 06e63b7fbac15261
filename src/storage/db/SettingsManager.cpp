/*
 * Keeps two settings switches in memory: the constructor loads them through SqLiteManager, and the
 * setters write to the catalogue before touching the cached copy.
 */
#include "storage/db/SettingsManager.h"

#include <cstdlib>

#include "storage/db/SqLiteManager.h"

bool settingIsTrue(const std::string& value) { return value == "true"; }

// "12px" gives 12, "-3" gives -3 and "empty" gives 0.
long long settingNumber(const std::string& value) { return std::strtoll(value.c_str(), nullptr, 10); }

SettingsManager& SettingsManager::getInstance() {
    static SettingsManager instance;
    return instance;
}

// A missing row or failed read arrives as "empty", so that switch starts off.
SettingsManager::SettingsManager() {
    SqLiteManager& db = SqLiteManager::getInstance();
    audioFX_ = settingIsTrue(db.getKeyValue("Settings", "audio_fx"));
    audioClicks_ = settingIsTrue(db.getKeyValue("Settings", "audio_clicks"));
}

void SettingsManager::setAudioFX(bool on) {
    if (SqLiteManager::getInstance().updateKeyValue("Settings", "audio_fx", on ? "true" : "false")) audioFX_ = on;
}

void SettingsManager::setAudioClicks(bool on) {
    if (SqLiteManager::getInstance().updateKeyValue("Settings", "audio_clicks", on ? "true" : "false"))
        audioClicks_ = on;
}
