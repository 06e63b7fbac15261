/*
 * Exercises the FileUtils singleton against real files in a TempDir, from the default folders and
 * name lookup to creating, listing and removing, plus the free function joinPath. The FileUtils
 * calls reach one shared object, so a root or search path that is set stays in force for what
 * follows in the same process. The lookup test depends on that order: roots and search paths
 * first, then the files, then the queries, and last a move of the asset root.
 */
#include <array>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/files/FileUtils.h"

using eng::Bytes;
using eng::FileUtils;
using testing_support::TempDir;

namespace {

// ASSERT_TRUE returns from this helper only: after a failed write the test is marked as failed,
// but the caller runs on.
void writeText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(text, path)) << path;
}

} // namespace

// Each test is its own process, so the first getInstance() here is the first in the process.
TEST(FileUtilsDefaults, WritablePathFollowsXdgDataHomeAndAssetsAreTheBuilds) {
    TempDir dir;
    // Set before getInstance(), so that whatever the instance reads while it is set up already
    // sees the temporary folder.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    FileUtils& files = FileUtils::getInstance();
    EXPECT_EQ(files.getWritablePath(), dir / "data/orvelline/");
    // Nothing in the test creates data/orvelline, so this holds only if FileUtils makes the folder
    // itself.
    EXPECT_TRUE(files.isDirectoryExist(files.getWritablePath()));
    EXPECT_EQ(files.getAssetRoot(), testing_support::assetDir());
}

TEST(FileUtilsDefaults, WritablePathFallsBackToHome) {
    TempDir dir;
    // An inherited XDG_DATA_HOME would take precedence over HOME and hide the fallback.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", dir.path().c_str(), 1);
    EXPECT_EQ(FileUtils::getInstance().getWritablePath(), dir / ".local/share/orvelline/");
}

TEST(FileUtils, RelativeRootsBecomeAbsolute) {
    // `--assets build/assets` must name the same files as the absolute path: relative names are
    // looked up through the search paths, so a root that stays relative would be mistaken for one.
    TempDir dir;
    // The working directory belongs to the whole process and is not put back afterwards.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    FileUtils& files = FileUtils::getInstance();
    files.setAssetRoot("built/assets");
    EXPECT_EQ(files.getAssetRoot(), dir / "built/assets/");
    files.setWritablePath("data-here");
    EXPECT_EQ(files.getWritablePath(), dir / "data-here/");
}

TEST(FileUtils, SearchPathsAreTriedInOrderThenTheAssetRoot) {
    TempDir dir;
    FileUtils& files = FileUtils::getInstance();
    files.setAssetRoot(dir / "assets"); // a trailing "/" is added
    EXPECT_EQ(files.getAssetRoot(), dir / "assets/");
    ASSERT_TRUE(files.createDirectory(dir / "first"));
    ASSERT_TRUE(files.createDirectory(dir / "assets/second"));
    files.setSearchPaths({dir / "first", "second/"});
    // Entries gain a trailing slash but are otherwise kept as given: "second/" is not rewritten to
    // its place under the asset root.
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{dir / "first/", "second/"}));

    writeText(dir / "first/both.txt", "first");
    writeText(dir / "assets/second/both.txt", "second");
    writeText(dir / "assets/second/only-second.txt", "second");
    writeText(dir / "assets/root.txt", "root");

    struct Case {
        const char* name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"both.txt", dir / "first/both.txt"},
        {"only-second.txt", dir / "assets/second/only-second.txt"},
        {"root.txt", dir / "assets/root.txt"},
        {"missing.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files.isFileExist(c.name), !c.expected.empty());
    }
    EXPECT_EQ(files.getStringFromFile("both.txt"), "first");
    EXPECT_EQ(files.getFileSize("only-second.txt"), 6);
    EXPECT_EQ(files.getFileSize("missing.txt"), -1);
    EXPECT_TRUE(files.getDataFromFile("missing.txt").empty());
    // Absolute names are taken as they are, whether or not they exist.
    EXPECT_EQ(files.fullPathForFilename("/no/such/file"), "/no/such/file");

    // Relative search entries follow the asset root when it moves.
    ASSERT_TRUE(files.createDirectory(dir / "other/second"));
    writeText(dir / "other/second/only-second.txt", "moved");
    // The search paths are not set again. only-second.txt was already found under assets/second/
    // above, so a remembered result must not outlive the change of root.
    files.setAssetRoot(dir / "other/");
    EXPECT_EQ(files.getStringFromFile("only-second.txt"), "moved");
    EXPECT_FALSE(files.isFileExist("root.txt"));
}

TEST(FileUtils, DirectoriesAreCreatedListedAndRemoved) {
    TempDir dir;
    FileUtils& files = FileUtils::getInstance();
    ASSERT_TRUE(files.createDirectory(dir / "a/b/c"));
    EXPECT_TRUE(files.createDirectory(dir / "a/b/c")); // existing is fine
    writeText(dir / "a/z.txt", "z");
    writeText(dir / "a/m.txt", "m");
    // Names come without their parent path, folders marked by a slash. z.txt was written before
    // m.txt, so the expected order is by name, not by creation.
    EXPECT_EQ(files.listDirectory(dir / "a"), (std::vector<std::string>{"b/", "m.txt", "z.txt"}));
    EXPECT_TRUE(files.listDirectory(dir / "missing").empty());

    EXPECT_FALSE(files.removeFile(dir / "a/b")); // a directory is not a file
    EXPECT_TRUE(files.renameFile(dir / "a/m.txt", dir / "a/n.txt"));
    EXPECT_FALSE(files.renameFile(dir / "a/m.txt", dir / "a/o.txt"));
    EXPECT_TRUE(files.removeFile(dir / "a/n.txt"));
    EXPECT_FALSE(files.removeFile(dir / "a/n.txt"));
    EXPECT_FALSE(files.createDirectory(dir / "a/z.txt")); // a file is in the way

    // The folder still holds b/c and z.txt, so removal has to be recursive.
    EXPECT_TRUE(files.removeDirectory(dir / "a"));
    EXPECT_FALSE(files.isDirectoryExist(dir / "a"));
    EXPECT_FALSE(files.removeDirectory(dir / "a"));
}

TEST(FileUtils, WholeFilesRoundTripIncludingZeroBytes) {
    TempDir dir;
    FileUtils& files = FileUtils::getInstance();
    // Zeros at the start, middle and end: code that treated the data as a C string would stop at
    // once or lose the tail.
    const Bytes data = {0, 1, 2, 0, 255, 0};
    ASSERT_TRUE(files.writeDataToFile(data, dir / "data.bin"));
    EXPECT_EQ(files.getDataFromFile(dir / "data.bin"), data);
    EXPECT_EQ(files.getStringFromFile(dir / "data.bin").size(), data.size());
    EXPECT_FALSE(files.writeDataToFile(data, dir / "missing/data.bin"));
    EXPECT_TRUE(files.getDataFromFile(dir.path()).empty()); // a directory reads as nothing
}

TEST(FileUtils, JoinPathPutsExactlyOneSlash) {
    // Each row is folder, name, expected. An empty folder adds no slash, which keeps "b" relative,
    // while "/" keeps its own.
    const std::vector<std::array<std::string, 3>> cases = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a/", "/b", "a/b"}, {"", "b", "b"}, {"/", "b", "/b"},
    };
    for (const auto& [dir, name, expected] : cases) EXPECT_EQ(eng::joinPath(dir, name), expected) << dir << " + " << name;
}

