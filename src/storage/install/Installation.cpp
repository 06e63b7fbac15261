#include "storage/install/Installation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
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

// An exclusive lock on the data directory itself, held for the life of the object and
// released by the system when the process ends, however it ends. Locking the directory
// rather than a file in it works in a directory nothing can be written to as well.
class DataDirectoryLock {
public:
    explicit DataDirectoryLock(const std::string& dir) {
        if (!eng::FileUtils::getInstance().createDirectory(dir)) {
            error_ = "cannot create the data directory " + dir;
            return;
        }
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int rc = -1;
        if (fd_ >= 0) {
            do
                rc = ::flock(fd_, LOCK_EX);
            while (rc != 0 && errno == EINTR);
        }
        if (rc != 0) error_ = "cannot lock the data directory " + dir + ": " + std::generic_category().message(errno);
    }
    ~DataDirectoryLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    // Empty when the lock is held.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// The tables the live catalogue lacks, said in the log. A file that is no database at all is
// left to the opening, which names it and ends the process.
std::vector<std::string> missingTablesOf(const std::string& live) {
    std::vector<std::string> missing;
    try {
        missing = missingCatalogueTables(live);
    } catch (const std::exception&) {
        return {};
    }
    if (missing.size() == kCatalogueTableCount) {
        eng::log::error("the catalogue " + live + " is empty: it is installed as on a first run");
    } else if (!missing.empty()) {
        std::string names;
        for (const std::string& table : missing) names += (names.empty() ? "" : ", ") + table;
        eng::log::error("the catalogue " + live + " lacks the tables " + names +
                        ": they are recreated from the shipped catalogue, and the other tables are kept");
    }
    return missing;
}

const char* planText(InstallPlan plan) { return plan == InstallPlan::FirstRun ? "first run" : "update"; }

} // namespace

InstallOutcome installShippedContent(const std::string& versionCode, const std::string& versionName) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string live = SqLiteManager::cataloguePath();

    // Several starts may meet on one data directory (the application and develop, or a batch
    // of develops): one installs while the others wait here, then find the installation done.
    // Every decision below is taken under the lock.
    DataDirectoryLock lock(files.getWritablePath());
    if (!lock.error().empty()) return failed(InstallOutcome{}, "cannot install the catalogue " + live + ": " + lock.error());
    // A connection opened before the lock may be on a file another start has since replaced.
    if (SqLiteManager::isCreated()) SqLiteManager::getInstance().reopen();

    // The catalogue is opened only once it is known to exist: opening a missing one ends
    // the process.
    const bool hadCatalogue = files.isFileExist(live);
    const std::vector<std::string> missing = hadCatalogue ? missingTablesOf(live) : std::vector<std::string>{};
    // Without its settings a catalogue has no installed version: a first run, keeping the rest.
    const bool hasSettings = std::find(missing.begin(), missing.end(), "Settings") == missing.end();
    std::string installedCode = "empty";
    if (hadCatalogue && hasSettings) installedCode = SqLiteManager::getInstance().getKeyValue("Settings", "versioncode");

    InstallOutcome outcome;
    outcome.plan = planInstallation(installedCode, versionCode);
    if (outcome.plan == InstallPlan::Nothing && missing.empty()) return outcome;

    FileManager& fileManager = FileManager::getInstance();
    const std::string shipped = files.getAssetRoot() + "orvelline.db";
    auto installTheCatalogue = [&](InstallOutcome& o) {
        std::string error;
        if (installCatalogue(shipped, live, &error)) return true;
        o = failed(o, "cannot install the catalogue " + live + ": " + error +
                          (hadCatalogue ? " (the previous catalogue is unchanged)" : ""));
        return false;
    };

    // The version is current and the effects are in place: only the catalogue is installed
    // again, and the installation carries over what the damaged one still holds.
    if (outcome.plan == InstallPlan::Nothing) {
        installTheCatalogue(outcome);
        return outcome;
    }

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
    eng::log::info("installed the shipped catalogue and effects of version " + versionCode + " (" +
                   planText(outcome.plan) + ") in " + files.getWritablePath());
    return outcome;
}
