#include "storage/install/Installation.h"

#include "engine/files/FileUtils.h"
#include "storage/db/CatalogueInstall.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

InstallPlan planInstallation(const std::string& installedCode, const std::string& versionCode) {
    if (installedCode == "empty") return InstallPlan::FirstRun;
    if (settingNumber(versionCode) > settingNumber(installedCode)) return InstallPlan::Update;
    return InstallPlan::Nothing;
}

namespace {

InstallOutcome failed(InstallOutcome outcome, std::string error) {
    outcome.ok = false;
    outcome.error = std::move(error);
    return outcome;
}

} // namespace

InstallOutcome installShippedContent(const std::string& versionCode, const std::string& versionName) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string live = SqLiteManager::cataloguePath();

    // The catalogue is opened only once it is known to exist: opening a missing one ends
    // the process.
    const bool hadCatalogue = files.isFileExist(live);
    std::string installedCode = "empty";
    if (hadCatalogue) installedCode = SqLiteManager::getInstance().getKeyValue("Settings", "versioncode");

    InstallOutcome outcome;
    outcome.plan = planInstallation(installedCode, versionCode);
    if (outcome.plan == InstallPlan::Nothing) return outcome;

    FileManager& fileManager = FileManager::getInstance();
    const std::string shipped = files.getAssetRoot() + "orvelline.db";
    auto installTheCatalogue = [&](InstallOutcome& o) {
        std::string error;
        if (installCatalogue(shipped, live, &error)) return true;
        o = failed(o, "cannot install the catalogue " + live + ": " + error +
                          (hadCatalogue ? " (the previous catalogue is unchanged)" : ""));
        return false;
    };

    if (outcome.plan == InstallPlan::FirstRun) {
        if (!installTheCatalogue(outcome)) return outcome;
        for (const std::string& dir : {fileManager.getShopPath(), fileManager.getTMPPath()})
            if (!files.createDirectory(dir)) return failed(outcome, "cannot create the directory " + dir);
    }

    outcome.effectsExtracted = fileManager.extractZipFile(files.getAssetRoot(), fileManager.getFXPath(), "fx.zip", false);
    // On a first run the shipped catalogue was installed a moment ago; a second copy would
    // change nothing.
    if (outcome.plan == InstallPlan::Update && !installTheCatalogue(outcome)) return outcome;

    SqLiteManager& db = SqLiteManager::getInstance();
    if (!db.updateKeyValue("Settings", "versioncode", versionCode) ||
        !db.updateKeyValue("Settings", "versionname", versionName))
        return failed(outcome, "cannot store the installed version in the catalogue " + live);
    return outcome;
}
