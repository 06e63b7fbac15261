// What the first-run installation does, case by case: first run, same version, update, downgrade, a
// catalogue without a stored version, an empty or damaged catalogue, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "ShippedCatalogue.h"
#include "engine/base/Log.h"
#include "storage/db/SqLiteManager.h"
#include "storage/install/Installation.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Identifies the file behind a path: a catalogue replaced by a new file gets another inode, even
// if the bytes are equal. A failed stat gives 0, so two missing files would compare equal.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so comparing with
// expected text also covers a missing file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lets a failed comparison print words instead of enum numbers.
const char* planName(InstallPlan plan) {
    switch (plan) {
    case InstallPlan::Nothing: return "nothing";
    case InstallPlan::FirstRun: return "first run";
    case InstallPlan::Update: return "update";
    }
    return "?";
}

// Tests delete and overwrite files under shipped without restoring them. That works because
// GoogleTest builds a new fixture object for each test.
class InstallationTest : public ::testing::Test {
protected:
    ShippedAssets shipped;
};

} // namespace

// The word "empty" means that no code is stored and gives a first run whatever is reported.
// Otherwise both codes are read as numbers, and an update needs a strictly higher reported one:
// "99x" reads 99, which is below 100. An empty string is not the word "empty"; it reads 0, so a
// reported 1 is an update.
TEST(InstallPlanTest, FollowsTheStoredAndTheReportedVersionCode) {
    struct Case {
        const char* installed;
        const char* reported;
        InstallPlan plan;
    };
    const Case cases[] = {
        {"empty", "100", InstallPlan::FirstRun},
        {"empty", "0", InstallPlan::FirstRun}, // no host to ask: still a first run
        {"100", "101", InstallPlan::Update},
        {"100", "100", InstallPlan::Nothing},
        {"101", "100", InstallPlan::Nothing},
        {"100", "0", InstallPlan::Nothing},  // the host cannot be asked: never an update
        {"abc", "1", InstallPlan::Update},   // a stored code that is no number reads 0
        {"abc", "0", InstallPlan::Nothing},
        {"99x", "100", InstallPlan::Update}, // leading digits count
        {"", "1", InstallPlan::Update},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(planName(planInstallation(c.installed, c.reported)), planName(c.plan))
            << "installed \"" << c.installed << "\", reported \"" << c.reported << "\"";
}

TEST_F(InstallationTest, FirstRunInstallsTheCatalogueDirectoriesEffectsAndVersion) {
    InstallOutcome outcome = installShippedContent("101", "1.1");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.plan, InstallPlan::FirstRun);
    EXPECT_TRUE(outcome.effectsExtracted);

    EXPECT_EQ(queryText(shipped.livePath(), "SELECT name FROM Fx WHERE key = 'grain'"), "Grain");
    EXPECT_TRUE(fs::is_directory(shipped.data / "shop"));
    EXPECT_TRUE(fs::is_directory(shipped.data / "tmp"));
    EXPECT_EQ(readFile(shipped.data / "fx/film/neutral.zph"), "neutral archive");
    EXPECT_EQ(readFile(shipped.data / "fx/fx/clean.zph"), "clean archive");
    // The stored code is what the next start compares with, so without it that start would be a
    // first run again.
    EXPECT_EQ(shipped.setting("versioncode"), "101");
    EXPECT_EQ(shipped.setting("versionname"), "1.1");
}

TEST_F(InstallationTest, SameVersionCopiesAndExtractsNothing) {
    shipped.installPrevious("INSERT INTO Settings VALUES ('versioncode', '101'), ('versionname', '1.1');");
    const ino_t before = inodeOf(shipped.livePath());

    InstallOutcome outcome = installShippedContent("101", "1.1");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.plan, InstallPlan::Nothing);
    EXPECT_EQ(inodeOf(shipped.livePath()), before) << "the catalogue was replaced";
    EXPECT_FALSE(fs::exists(shipped.data / "fx/film/neutral.zph"));
    // The shipped catalogue has the grain row and the previous one does not, so its absence shows
    // that no rows were merged in.
    EXPECT_EQ(queryText(shipped.livePath(), "SELECT name FROM Fx WHERE key = 'grain'"), "<none>");
}

TEST_F(InstallationTest, HigherVersionExtractsAgainTakesTheNewRowsAndKeepsTheUsers) {
    shipped.installPrevious("INSERT INTO Settings VALUES ('versioncode', '100'), ('versionname', '1.0');");
    // An older file at the same path shows that extraction overwrites what is there and does not
    // skip existing names.
    fs::create_directories(shipped.data / "fx/film");
    std::ofstream(shipped.data / "fx/film/neutral.zph") << "the previous release's archive";
    // The connection is open on the previous catalogue while it is replaced.
    ASSERT_EQ(SqLiteManager::getInstance().getKeyValue("Settings", "versioncode"), "100");

    InstallOutcome outcome = installShippedContent("101", "1.1");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.plan, InstallPlan::Update);
    EXPECT_EQ(readFile(shipped.data / "fx/film/neutral.zph"), "neutral archive");
    EXPECT_EQ(queryText(shipped.livePath(), "SELECT name FROM Favorites WHERE id = ?1", kUserPreset), "Mine");
    // The shipped catalogue has "true" for this key, so "false" can only come from the user's old
    // row.
    EXPECT_EQ(shipped.setting("audio_clicks"), "false") << "the user's setting was not carried over";
    EXPECT_EQ(shipped.setting("versioncode"), "101");
    EXPECT_EQ(shipped.setting("versionname"), "1.1");
    // The open connection moved to the new file.
    Fx grain;
    // A connection still on the replaced file would go on reading the old rows, which have no
    // grain.
    EXPECT_TRUE(SqLiteManager::getInstance().getFXByKey(grain, "grain"));
    EXPECT_EQ(grain.id, 20002);
}

TEST_F(InstallationTest, LowerVersionInstallsNothing) {
    shipped.installPrevious("INSERT INTO Settings VALUES ('versioncode', '102');");
    const ino_t before = inodeOf(shipped.livePath());

    InstallOutcome outcome = installShippedContent("101", "1.1");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.plan, InstallPlan::Nothing);
    EXPECT_EQ(inodeOf(shipped.livePath()), before);
    // The higher code has to stay. Were 101 written here, going back to 102 would count as an
    // update.
    EXPECT_EQ(shipped.setting("versioncode"), "102");
    EXPECT_FALSE(fs::exists(shipped.data / "fx"));
}

TEST_F(InstallationTest, CatalogueWithoutVersionCodeIsAFirstRunThatKeepsTheUsersRows) {
    // No extra rows means no version code, so the plan is a first run although a user's catalogue
    // exists. A first run therefore has to carry rows over, just as an update does.
    shipped.installPrevious("");

    InstallOutcome outcome = installShippedContent("101", "1.1");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.plan, InstallPlan::FirstRun);
    EXPECT_TRUE(fs::is_directory(shipped.data / "shop"));
    EXPECT_EQ(queryText(shipped.livePath(), "SELECT name FROM Fx WHERE key = 'grain'"), "Grain");
    EXPECT_EQ(queryText(shipped.livePath(), "SELECT name FROM Favorites WHERE id = ?1", kUserPreset), "Mine");
    EXPECT_EQ(shipped.setting("versioncode"), "101");
}

TEST_F(InstallationTest, FailedUpdateLeavesThePreviousCatalogueAsItWas) {
    shipped.installPrevious("INSERT INTO Settings VALUES ('versioncode', '100');");
    const std::string before = readFile(shipped.livePath());
    // The stored 100 is below 101, so an update is planned and the installation gets as far as
    // reading this broken source.
    std::ofstream(shipped.assets / "orvelline.db", std::ios::trunc) << "this is not a database";

    InstallOutcome outcome = installShippedContent("101", "1.1");
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("cannot install the catalogue"), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("unchanged"), std::string::npos) << outcome.error;
    // Comparing all bytes also catches a change made inside the same file, which an inode check
    // would miss.
    EXPECT_EQ(readFile(shipped.livePath()), before);
    // With 100 still stored, the next start plans the update again.
    EXPECT_EQ(shipped.setting("versioncode"), "100");
}

TEST_F(InstallationTest, FirstRunWithoutShippedCatalogueFails) {
    fs::remove(shipped.assets / "orvelline.db");

    InstallOutcome outcome = installShippedContent("101", "1.1");
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("cannot install the catalogue"), std::string::npos) << outcome.error;
    // A failed first run must not leave a catalogue behind, not even an empty one.
    EXPECT_FALSE(fs::exists(shipped.livePath()));
}

TEST_F(InstallationTest, MissingEffectsArchiveIsIgnored) {
    fs::remove(shipped.assets / "fx.zip");

    InstallOutcome outcome = installShippedContent("101", "1.1");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The outcome stays ok and this flag alone tells that no effects were unpacked. The version
    // code is stored all the same, so a later start with 101 plans nothing.
    EXPECT_FALSE(outcome.effectsExtracted);
    EXPECT_EQ(shipped.setting("versioncode"), "101");
}

// Where Settings survives, the stored code equals the reported one and the version alone would
// call for nothing. The repair has to come from looking at the catalogue itself.
TEST_F(InstallationTest, EmptyCatalogueOrMissingTablesAreRecreatedKeepingTheUsersRows) {
    struct Case {
        const char* what;
        const char* damage; // applied to a catalogue of the current version holding a user preset
        const char* logged; // what the log must say
    };
    const Case cases[] = {
        {"zero bytes", "", "is empty"},
        {"no Settings", "DROP TABLE Settings;", "lacks the tables Settings"},
        {"no Films", "DROP TABLE Films;", "lacks the tables Films"},
        {"no Fx", "DROP TABLE Fx;", "lacks the tables Fx"},
        {"no Borders", "DROP TABLE Borders;", "lacks the tables Borders"},
        {"no Favorites", "DROP TABLE Favorites;", "lacks the tables Favorites"},
        {"no Bundles", "DROP TABLE Bundles;", "lacks the tables Bundles"},
        {"two missing", "DROP TABLE Films; DROP TABLE Borders;", "lacks the tables Films, Borders"},
    };
    const std::string live = shipped.livePath();
    for (const Case& c : cases) {
        fs::remove(live);
        if (*c.damage) {
            // The damage follows the insert because one case drops Settings, and an insert after
            // that would fail.
            shipped.installPrevious(std::string("INSERT INTO Settings VALUES ('versioncode', '101');") + c.damage);
        } else {
            fs::create_directories(fs::path(live).parent_path());
            // Creates the file with zero bytes. The braces matter: with parentheses this would
            // declare a new stream named live and create nothing.
            std::ofstream{live};
        }
        // The log keeps growing over the loop. Starting from this count stops a line logged by an
        // earlier case from satisfying the check below.
        const size_t logged = eng::log::lines().size();

        InstallOutcome outcome = installShippedContent("101", "1.1");
        ASSERT_TRUE(outcome.ok) << c.what << ": " << outcome.error;
        EXPECT_EQ(queryText(live, "SELECT name FROM Films WHERE id = 10001"), "Neutral") << c.what;
        EXPECT_EQ(queryText(live, "SELECT name FROM Fx WHERE id = 20001"), "Clean") << c.what;
        EXPECT_EQ(queryText(live, "SELECT name FROM Borders WHERE id = 30001"), "None") << c.what;
        EXPECT_EQ(queryText(live, "SELECT name FROM Favorites WHERE id = 'plain'"), "Plain") << c.what;
        EXPECT_EQ(queryText(live, "SELECT count(*) FROM Bundles"), "0") << c.what;
        EXPECT_EQ(shipped.setting("versioncode"), "101") << c.what;
        // The user's preset survives unless its own table was dropped or the file was empty. With
        // Films and Borders dropped, for example, "Mine" is still expected.
        const bool userRowsLeft = *c.damage && std::string(c.damage).find("Favorites") == std::string::npos;
        EXPECT_EQ(queryText(live, "SELECT name FROM Favorites WHERE id = ?1", kUserPreset), userRowsLeft ? "Mine" : "<none>")
            << c.what;
        // The same reasoning for settings: when the user's table is gone, the shipped "true" takes
        // the place of the user's "false".
        const bool userSettingsLeft = *c.damage && std::string(c.damage).find("Settings") == std::string::npos;
        EXPECT_EQ(shipped.setting("audio_clicks"), userSettingsLeft ? "false" : "true") << c.what;
        std::string said;
        for (size_t i = logged; i < eng::log::lines().size(); ++i) said += eng::log::lines()[i] + "\n";
        // The rows alone cannot show which damage was noticed, so the log has to name the missing
        // tables, in the order "Films, Borders" when both are gone.
        EXPECT_NE(said.find(c.logged), std::string::npos) << c.what << " logged:\n" << said;
    }
}
