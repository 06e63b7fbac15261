#pragma once
// What start-up installs behind the splash: the shipped catalogue and effects on the first
// run and after an update, the version pair in the settings, and the interface sounds.
#include <array>
#include <string>

enum class InstallPlan {
    Nothing,
    FirstRun, // the first-run steps, then the update steps
    Update,
};

// installedCode: the stored "versioncode" ("empty" when there is none or no catalogue);
// versionCode: what the host reports. Both are read as settings numbers.
InstallPlan planInstallation(const std::string& installedCode, const std::string& versionCode);

struct InstallOutcome {
    bool ok = true;
    InstallPlan plan = InstallPlan::Nothing;
    // Whether "fx.zip" was unpacked completely. It does not decide ok: whatever could be
    // extracted is used.
    bool effectsExtracted = false;
    std::string error; // when not ok: what failed, for the user
};

// Decides from the stored and the reported version and installs accordingly. The catalogue
// goes through installCatalogue, so an update keeps the user's presets, bundles and settings,
// and a failure leaves the previous catalogue as it was; "versioncode" and "versionname" are
// written last, so an installation that stopped half-way is repeated at the next start.
InstallOutcome installShippedContent();

// The interface sounds, preloaded in this order.
inline constexpr std::array<const char*, 10> kInterfaceSounds = {
    "focus_001.ogg", "focus_000.ogg", "focus_ok.wav",     "focus_bad.wav", "click.wav",
    "ding.wav",      "vesk_gear.ogg", "shutter_down.wav", "shutter_up.wav", "flash_charge.wav"};

// Preloads kInterfaceSounds when the audio engine can be started; false when it cannot, and
// then nothing is preloaded.
bool preloadInterfaceSounds();
