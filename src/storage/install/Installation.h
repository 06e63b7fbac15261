#pragma once
// What ships with the application, installed on the first run and after an update: the
// catalogue, the effects and the version pair in the settings. The application's splash and
// `orvelline develop` both run it before they use the catalogue.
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

// Decides from the stored and the reported version (the host's version code and name) and
// installs accordingly. The catalogue goes through installCatalogue, so an update keeps the
// user's presets, bundles and settings, and a failure leaves the previous catalogue as it was;
// "versioncode" and "versionname" are written last, so an installation that stopped half-way
// is repeated at the next start. Starts that meet on one data directory take turns: one
// installs, the others wait and then find nothing left to do. A catalogue that is empty or
// lacks a table is repaired from the shipped one, keeping the rest.
InstallOutcome installShippedContent(const std::string& versionCode, const std::string& versionName);
