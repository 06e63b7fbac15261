/*
 * Checks how settings are stored and read back through SqLiteManager, how stored words become
 * booleans and numbers, and how SettingsManager builds its audio switches on stored words. Tests
 * that need a catalogue call install() before they touch a singleton; the two at the end leave it
 * out so that opening fails. A value that is not there reads as the word "empty", and the parsing
 * helpers have to turn that word into false or 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CatalogueFixture.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"

using catalogue_test::CatalogueTest;
using catalogue_test::countRows;

TEST_F(CatalogueTest, KeyValueReadsEmptyUntilWrittenAndReplacesOnRewrite) {
    install();
    SqLiteManager& db = SqLiteManager::getInstance();
    EXPECT_EQ(db.getKeyValue("Settings", "preset"), "empty");
    ASSERT_TRUE(db.updateKeyValue("Settings", "preset", "first"));
    EXPECT_EQ(db.getKeyValue("Settings", "preset"), "first");
    ASSERT_TRUE(db.updateKeyValue("Settings", "preset", "second"));
    EXPECT_EQ(db.getKeyValue("Settings", "preset"), "second");
    // A rewrite has to replace the row. With two rows for one id, the value read back would depend
    // on which row came first.
    EXPECT_EQ(countRows(livePath, "SELECT count(*) FROM Settings WHERE id = 'preset'"), 1);
    // The shop's lower-case spelling names the same table.
    ASSERT_TRUE(db.updateKeyValue("settings", "shop_version", "7"));
    EXPECT_EQ(db.getKeyValue("Settings", "shop_version"), "7");
}

TEST_F(CatalogueTest, KeyValueRefusesTableNamesOutsideTheSettingsTable) {
    install("INSERT INTO Films (id, key) VALUES (1, 'a');");
    SqLiteManager& db = SqLiteManager::getInstance();
    // SQLite matches table names without regard to case, so "SETTINGS" would work in a query; its
    // refusal shows that the manager checks the name itself.
    for (const char* table : {"Films", "", "Settings WHERE 1; DROP TABLE Films; --", "SETTINGS"}) {
        EXPECT_EQ(db.getKeyValue(table, "id"), "empty") << table;
        EXPECT_FALSE(db.updateKeyValue(table, "x", "y")) << table;
    }
    EXPECT_EQ(countRows(livePath, "SELECT count(*) FROM Films"), 1);
}

TEST_F(CatalogueTest, KeyValueReadsEmptyWhenTheTableIsMissing) {
    install("DROP TABLE Settings;");
    EXPECT_EQ(SqLiteManager::getInstance().getKeyValue("Settings", "preset"), "empty");
    EXPECT_FALSE(SqLiteManager::getInstance().updateKeyValue("Settings", "preset", "x"));
}

TEST(SettingValues, OnlyTheExactWordTrueIsTrue) {
    EXPECT_TRUE(settingIsTrue("true"));
    // No trimming and no case folding. "empty" is what getKeyValue gives for an absent key, so an
    // unset switch reads as off.
    for (const char* value : {"True", "TRUE", "true ", " true", "false", "empty", "", "1", "yes"})
        EXPECT_FALSE(settingIsTrue(value)) << '"' << value << '"';
}

TEST(SettingValues, NumbersAreTheLeadingDecimalDigits) {
    struct Case { const char* text; long long value; };
    // Leading spaces and a sign are accepted and parsing stops at the first other character, so "
    // 7x" gives 7. Without leading digits the result is 0, as for "x9".
    for (const Case& c : {Case{"42", 42}, Case{"  7x", 7}, Case{"-3", -3}, Case{"+5", 5}, Case{"10203", 10203},
                          Case{"empty", 0}, Case{"", 0}, Case{"x9", 0}})
        EXPECT_EQ(settingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(CatalogueTest, AudioSwitchesAreOffWhenTheirKeysAreMissing) {
    install();
    EXPECT_FALSE(SettingsManager::getInstance().getAudioFX());
    EXPECT_FALSE(SettingsManager::getInstance().getAudioClicks());
}

TEST_F(CatalogueTest, AudioSwitchesReadTheStoredWordExactly) {
    install("INSERT INTO Settings VALUES ('audio_fx', 'true'), ('audio_clicks', 'True');");
    EXPECT_TRUE(SettingsManager::getInstance().getAudioFX());
    EXPECT_FALSE(SettingsManager::getInstance().getAudioClicks());
}

TEST_F(CatalogueTest, AudioSwitchIsWrittenAndCachedOnlyWhenTheWriteSucceeds) {
    install("INSERT INTO Settings VALUES ('audio_fx', 'true'), ('audio_clicks', 'true');");
    SettingsManager& settings = SettingsManager::getInstance();
    settings.setAudioClicks(false);
    EXPECT_FALSE(settings.getAudioClicks());
    EXPECT_EQ(SqLiteManager::getInstance().getKeyValue("Settings", "audio_clicks"), "false");
    settings.setAudioClicks(true);
    EXPECT_EQ(SqLiteManager::getInstance().getKeyValue("Settings", "audio_clicks"), "true");

    // With the table gone the write fails and the running switch keeps its state.
    {
        storage::Connection raw(livePath, storage::Connection::Mode::ReadWrite);
        raw.exec("DROP TABLE Settings");
    }
    settings.setAudioFX(false);
    // A fresh read would now give "empty" and so false; true shows that the answer comes from
    // memory.
    EXPECT_TRUE(settings.getAudioFX());
}

using CatalogueOpenDeathTest = CatalogueTest;

TEST_F(CatalogueOpenDeathTest, MissingCatalogueEndsTheProcessWithAMessageAndCreatesNothing) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run.
    EXPECT_EXIT(SqLiteManager::getInstance(), testing::ExitedWithCode(1),
                "cannot open the catalogue .*data/orvelline\\.db");
    EXPECT_FALSE(std::filesystem::exists(livePath));
}

TEST_F(CatalogueOpenDeathTest, FileThatIsNoDatabaseEndsTheProcess) {
    std::filesystem::create_directories(dir / "data");
    // SQLite does not look at a file's header until it first reads it, so getInstance() has to
    // read from the catalogue to notice this.
    std::ofstream(livePath) << std::string(4096, 'x');
    EXPECT_EXIT(SqLiteManager::getInstance(), testing::ExitedWithCode(1), "cannot open the catalogue .*not a database");
}
