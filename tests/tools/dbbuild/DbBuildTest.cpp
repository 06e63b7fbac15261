/*
 * Runs the built dbbuild program in a shell and judges it by what it leaves behind: its exit code,
 * the output database, and the files around it. A test starts from a temporary directory whose src
 * folder already holds a one-table schema, adds or removes sources there, runs the tool, and then
 * reads the result back through SQLite or as plain bytes.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// Gives the tool's exit code, or -1 when the child did not exit normally. The single quotes keep
// paths with spaces whole, but a path containing a single quote would break the command.
int runTool(const std::string& output, const std::string& sourceDir) {
    const std::string command = "'" + testing_support::buildDir() + "dbbuild' '" + output + "' '" + sourceDir + "' 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string settingOf(const std::string& db, const std::string& key) {
    sqlite3* handle = nullptr;
    std::string value = "<none>";
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT value FROM Settings WHERE id = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        // Reached after a failed prepare too, when st is still null; SQLite accepts that. The
        // handle likewise needs closing even when opening failed.
        sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    return value;
}

class DbBuild : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "src");
        writeFile(dir / "src/schema.sql", "CREATE TABLE Settings (id TEXT PRIMARY KEY, value TEXT);");
    }
    testing_support::TempDir dir;
};

} // namespace

TEST_F(DbBuild, AppliesTheSchemaFirstThenTheOtherFilesInNameOrder) {
    // "a-" sorts before "b-" and before "schema": wrong order would leave "1" or fail.
    writeFile(dir / "src/b-update.sql", "UPDATE Settings SET value = '2' WHERE id = 'k';");
    // Written after b-update.sql, so running the files in creation order would update no row and
    // leave '1'.
    writeFile(dir / "src/a-insert.sql", "INSERT INTO Settings VALUES ('k', '1');");
    writeFile(dir / "src/notes.txt", "not SQL");
    ASSERT_EQ(runTool(dir / "out.db", dir / "src"), 0);
    EXPECT_EQ(settingOf(dir / "out.db", "k"), "2");
    // Masking leaves just the bit under test, so other permission bits do not matter. A file
    // readable by its owner alone would fail.
    EXPECT_EQ(fs::status(dir / "out.db").permissions() & fs::perms::others_read, fs::perms::others_read);
}

// a.sql is valid and b.sql names a table that does not exist, so the failure comes after some work
// has succeeded. The old output is plain text, which makes any write to it show.
TEST_F(DbBuild, FailingSourceKeepsThePreviousOutputAndLeavesNoTemporaryFile) {
    writeFile(dir / "src/a.sql", "INSERT INTO Settings VALUES ('k', 'new');");
    writeFile(dir / "src/b.sql", "INSERT INTO Nowhere VALUES (1);");
    writeFile(dir / "out.db", "previous");
    EXPECT_NE(runTool(dir / "out.db", dir / "src"), 0);
    std::ifstream in(dir / "out.db");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "previous");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path().filename() == "out.db" || entry.path().filename() == "src") << entry.path();
}

TEST_F(DbBuild, MissingSchemaIsAnError) {
    fs::remove(dir / "src/schema.sql");
    EXPECT_NE(runTool(dir / "out.db", dir / "src"), 0);
    EXPECT_FALSE(fs::exists(dir / "out.db"));
}
