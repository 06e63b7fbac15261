#pragma once
// The two audio switches, read once from the catalogue and kept in memory because every
// button press consults them. Every other setting is read where it is needed, through
// SqLiteManager::getKeyValue.
#include <string>

// The settings' value conventions: a value is true only when it is exactly "true"; numbers
// are the leading decimal digits (white space and a sign allowed), no digits read as 0.
bool settingIsTrue(const std::string& value);
long long settingNumber(const std::string& value);

class SettingsManager {
public:
    static SettingsManager& getInstance();

    bool getAudioFX() const { return audioFX_; }
    bool getAudioClicks() const { return audioClicks_; }
    // Write "true"/"false" under "audio_fx" / "audio_clicks"; the cached switch changes only
    // when the write succeeded.
    void setAudioFX(bool on);
    void setAudioClicks(bool on);

    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

private:
    SettingsManager();
    bool audioFX_ = true;
    bool audioClicks_ = true;
};
