#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "storage/db/CatalogueInstall.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"

using catalogue_test::CatalogueTest;
using catalogue_test::makeCatalogue;
using catalogue_test::readBytes;

namespace fs = std::filesystem;

namespace {

// The previous release: one shipped effect of each kind and a shipped preset.
const char* kOldShipped = R"(
INSERT INTO Films (id, key, name, new) VALUES (10001, 'neutral', 'Neutral', 0);
INSERT INTO Fx (id, key, name) VALUES (20001, 'clean', 'Clean');
INSERT INTO Borders (id, key, name) VALUES (30001, 'none', 'None');
INSERT INTO Favorites (id, film, fx, border, name, factory) VALUES ('plain', 10001, 20001, 30001, 'Plain', 1);
INSERT INTO Settings VALUES ('audio_fx', 'true'), ('audio_clicks', 'true');
)";

// What the device added on top: a user preset, an installed bundle with its effects and
// preset, a bundle only seen in the shop, and changed settings.
const char* kDeviceRows = R"(
INSERT INTO Favorites (id, film, fx, border, name, factory) VALUES ('0f8c2a6e-1d2b-4c3d-9e4f-5a6b7c8d9e0f', 10001, 20101, 30001, 'My look', 0);
INSERT INTO Bundles VALUES ('b-77', 'autumn', 'Autumn', 'd', 'autumn.webp', 'https://x.invalid/a.jpg', '{}', 4, 2.0, 1, 1, 2.0);
INSERT INTO Bundles (id, key, name, version) VALUES ('b-78', 'winter', 'Winter', 1.0);
INSERT INTO Fx (id, key, name, new, bundle) VALUES (20101, 'amber', 'Amber', 1, 'Autumn');
INSERT INTO Films (id, key, name, bundle) VALUES (10101, 'fall', 'Fall', 'Autumn');
INSERT INTO Favorites (id, film, fx, border, name, factory) VALUES ('autumn-1', 10101, 20101, 30001, 'Autumn one', 1);
UPDATE Settings SET value = 'false' WHERE id = 'audio_clicks';
INSERT INTO Settings VALUES ('versioncode', '100'), ('gdpr_protection', 'false'), ('preset', 'autumn-1');
)";

// The new release renames its film, adds an FX and a setting, and ships no bundles.
const char* kNewShipped = R"(
INSERT INTO Films (id, key, name, new) VALUES (10001, 'neutral', 'Neutral II', 1);
INSERT INTO Fx (id, key, name) VALUES (20001, 'clean', 'Clean'), (20002, 'grain', 'Grain');
INSERT INTO Borders (id, key, name) VALUES (30001, 'none', 'None');
INSERT INTO Favorites (id, film, fx, border, name, factory) VALUES ('plain', 10001, 20001, 30001, 'Plain II', 1);
INSERT INTO Settings VALUES ('audio_fx', 'true'), ('audio_clicks', 'true'), ('new_default', 'x');
)";

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

class InstallTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        shippedPath = dir / "shipped.db";
        makeCatalogue(shippedPath, kNewShipped);
    }
    void installPrevious() { install(std::string(kOldShipped) + kDeviceRows); }
    std::string shippedPath;
};

} // namespace

TEST_F(InstallTest, FirstRunCopiesTheShippedCatalogue) {
    std::string error;
    ASSERT_TRUE(installCatalogue(shippedPath, livePath, &error)) << error;
    EXPECT_EQ(readBytes(livePath), readBytes(shippedPath));
    EXPECT_EQ(filesIn(dir / "data"), std::vector<std::string>{"orvelline.db"});
    EXPECT_EQ(SqLiteManager::getInstance().getKeyValue("Settings", "versioncode"), "empty");
}

TEST_F(InstallTest, UpdateKeepsWhatTheDeviceAddedAndTakesTheNewShippedRows) {
    installPrevious();
    SqLiteManager& db = SqLiteManager::getInstance(); // open on the old file, as at start-up
    ASSERT_EQ(db.getKeyValue("Settings", "versioncode"), "100");

    std::string error;
    ASSERT_TRUE(installCatalogue(shippedPath, livePath, &error)) << error;

    // New shipped rows, through the reopened connection.
    Film film;
    ASSERT_TRUE(db.getFilmByID(film, 10001));
    EXPECT_EQ(film.name, "Neutral II");
    EXPECT_TRUE(film.isNew);
    Fx fx;
    EXPECT_TRUE(db.getFXByID(fx, 20002));
    Favorite plain;
    ASSERT_TRUE(db.getFavoriteByID(plain, "plain"));
    EXPECT_EQ(plain.name, "Plain II");

    // The user's preset.
    std::vector<Favorite> user;
    ASSERT_TRUE(db.getAllFavorites(user, "user"));
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].id, "0f8c2a6e-1d2b-4c3d-9e4f-5a6b7c8d9e0f");
    EXPECT_EQ(user[0].fx, 20101);

    // The installed bundle with its device columns, its effects and its preset.
    Bundle bundle;
    ASSERT_TRUE(db.getBundleByID(bundle, "b-77"));
    EXPECT_TRUE(bundle.liked);
    EXPECT_TRUE(bundle.installed);
    EXPECT_FLOAT_EQ(bundle.version_installed, 2.0f);
    EXPECT_TRUE(db.getBundleExistsByKey("winter"));
    ASSERT_TRUE(db.getFXByKey(fx, "amber"));
    EXPECT_TRUE(fx.isNew);
    EXPECT_TRUE(db.getFilmByID(film, 10101));
    Favorite bundlePreset;
    EXPECT_TRUE(db.getFavoriteByID(bundlePreset, "autumn-1"));

    // Every setting of the device wins; a setting only the new catalogue has is there too.
    EXPECT_EQ(db.getKeyValue("Settings", "audio_clicks"), "false");
    EXPECT_EQ(db.getKeyValue("Settings", "versioncode"), "100");
    EXPECT_EQ(db.getKeyValue("Settings", "gdpr_protection"), "false");
    EXPECT_EQ(db.getKeyValue("Settings", "preset"), "autumn-1");
    EXPECT_EQ(db.getKeyValue("Settings", "new_default"), "x");
    EXPECT_FALSE(SettingsManager::getInstance().getAudioClicks());

    EXPECT_EQ(filesIn(dir / "data"), std::vector<std::string>{"orvelline.db"});
    // The shipped file itself is not changed by the carry-over.
    EXPECT_EQ(catalogue_test::countRows(shippedPath, "SELECT count(*) FROM Favorites"), 1);
}

TEST_F(InstallTest, FailedUpdateLeavesTheOldCatalogueAsItWas) {
    installPrevious();
    SqLiteManager::getInstance();
    const std::string before = readBytes(livePath);

    struct Case { const char* what; std::string shipped; };
    const std::string garbage = dir / "garbage.db";
    std::ofstream(garbage) << std::string(8192, 'g');
    const std::string missingTable = dir / "missing-table.db";
    makeCatalogue(missingTable, "DROP TABLE Bundles;");
    for (const Case& c : {Case{"not a database", garbage}, Case{"missing table", missingTable},
                          Case{"no shipped file", dir / "absent.db"}}) {
        std::string error;
        EXPECT_FALSE(installCatalogue(c.shipped, livePath, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(readBytes(livePath), before) << c.what;
        EXPECT_EQ(filesIn(dir / "data"), std::vector<std::string>{"orvelline.db"}) << c.what;
    }
    // The connection still works on the old file.
    EXPECT_EQ(SqLiteManager::getInstance().getKeyValue("Settings", "preset"), "autumn-1");
}

TEST_F(InstallTest, CatalogueThatCannotBeWrittenIsReported) {
    // The place of the data directory is taken by a file.
    std::ofstream(dir / "blocker") << "x";
    std::string error;
    EXPECT_FALSE(installCatalogue(shippedPath, dir / "blocker/orvelline.db", &error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
}

TEST(ShippedCatalogue, HoldsTheFallbackEffectsAPresetAndTheAudioSettings) {
    testing_support::TempDir dir;
    eng::FileUtils::getInstance().setWritablePath(dir.path());
    std::string error;
    ASSERT_TRUE(installCatalogue(testing_support::assetDir() + "orvelline.db", SqLiteManager::cataloguePath(), &error))
        << error;
    SqLiteManager& db = SqLiteManager::getInstance();
    Film film;
    Fx fx;
    Border border;
    ASSERT_TRUE(db.getFilmByID(film, 10001));
    ASSERT_TRUE(db.getFXByID(fx, 20001));
    ASSERT_TRUE(db.getBorderByID(border, 30001));
    EXPECT_EQ(film.key, "neutral");
    EXPECT_EQ(film.name, "Neutral");
    EXPECT_EQ(fx.key, "clean");
    EXPECT_EQ(border.key, "none");

    // Among the factory presets, the plain one of the fallback effects.
    Favorite plain;
    ASSERT_TRUE(db.getFavoriteByID(plain, "plain"));
    EXPECT_TRUE(plain.factory);
    EXPECT_EQ(plain.film, 10001);
    EXPECT_EQ(plain.fx, 20001);
    EXPECT_EQ(plain.border, 30001);

    EXPECT_TRUE(SettingsManager::getInstance().getAudioFX());
    EXPECT_TRUE(SettingsManager::getInstance().getAudioClicks());
    EXPECT_EQ(db.getKeyValue("Settings", "versioncode"), "empty"); // so start-up sees a first run
}
