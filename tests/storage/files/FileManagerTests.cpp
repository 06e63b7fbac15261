#include <sys/resource.h>

#include <algorithm>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "../../engine/zip/ZipBuilder.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "storage/files/FileManager.h"

using eng::Bytes;
using eng::FileUtils;
using test_zip::ZipBuilder;

namespace {

using Names = std::vector<std::string>;

// Every case is its own process: the fixture points the engine at fresh directories before
// the first FileManager::getInstance() of the process.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        files().setWritablePath(dir_ / "data/");
        files().setAssetRoot(dir_ / "assets/");
        ASSERT_TRUE(files().createDirectory(dir_ / "assets/"));
    }
    static FileUtils& files() { return FileUtils::getInstance(); }
    static FileManager& manager() { return FileManager::getInstance(); }
    std::string writable() const { return dir_ / "data/"; }
    std::string assets() const { return dir_ / "assets/"; }

    void write(const std::string& path, const Bytes& data) {
        ASSERT_TRUE(files().writeDataToFile(data, path)) << path;
    }
    std::string read(const std::string& path) {
        const Bytes data = files().getDataFromFile(path);
        return std::string(data.begin(), data.end());
    }

    testing_support::TempDir dir_;
};

} // namespace

TEST_F(FileManagerTest, DirectoriesAndSearchPaths) {
    FileManager& fm = manager();
    const std::vector<std::pair<std::string, std::string>> dirs = {
        {fm.getIconPath(), writable() + "fx/icons/icons/"},
        {fm.getBannerPath(), writable() + "fx/icons/banners/"},
        {fm.getPresetPath(), writable() + "fx/presets/"},
        {fm.getGUIPath(), assets() + "res/gui/"},
        {fm.getShopPath(), writable() + "shop/"},
        {fm.getFXPath(), writable() + "fx/"},
        {fm.getTMPPath(), writable() + "tmp/"},
        {fm.getPicturePath(), writable() + "pictures/"},
        {fm.getSoundPath(), assets() + "sounds/"},
        {fm.getScriptPath(), assets() + "scripts/"},
    };
    for (const auto& [got, expected] : dirs) {
        EXPECT_EQ(got, expected);
        EXPECT_EQ(got.back(), '/');
    }
    const Names order = {fm.getIconPath(), fm.getBannerPath(), fm.getGUIPath(), fm.getFXPath(),
                         fm.getTMPPath(), fm.getSoundPath(), fm.getScriptPath()};
    EXPECT_EQ(fm.getSearchPathList(), order);
    EXPECT_EQ(files().getSearchPaths(), order);

    // A bare name resolves through the list: the icon directory comes before the effects directory.
    ASSERT_TRUE(files().createDirectory(fm.getIconPath()));
    write(fm.getFXPath() + "same.png", {'f'});
    EXPECT_EQ(files().fullPathForFilename("same.png"), fm.getFXPath() + "same.png");
    write(fm.getIconPath() + "same.png", {'i'});
    EXPECT_EQ(files().fullPathForFilename("same.png"), fm.getIconPath() + "same.png");
}

TEST_F(FileManagerTest, MountedArchivesShareOneTree) {
    ZipBuilder first, second;
    first.file("shared.lua", "from first").file("zero.glsl", std::string("void main();\0tail", 17)).file("empty.lua", "");
    second.file("shared.lua", "from second").file("only-second.lua", "second");
    write(writable() + "first.zph", first.bytes());
    write(writable() + "second.zph", second.bytes());

    FileManager& fm = manager();
    EXPECT_EQ(fm.mountFilePhysFS(writable() + "first.zph"), 0);
    EXPECT_EQ(fm.mountFilePhysFS(writable() + "second.zph"), 0);
    EXPECT_EQ(fm.getStringPhysFS("shared.lua"), "from first"); // appended after the first
    EXPECT_EQ(fm.getStringPhysFS("only-second.lua"), "second");

    // Text stops at the zero byte; bytes do not.
    EXPECT_EQ(fm.getStringPhysFS("zero.glsl"), "void main();");
    EXPECT_EQ(fm.getBinaryPhysFS("zero.glsl").size(), 17u);
    EXPECT_EQ(fm.getStringPhysFS("empty.lua"), "");
    EXPECT_EQ(fm.getStringPhysFS("missing.lua"), "");
    EXPECT_TRUE(fm.getBinaryPhysFS("missing.lua").empty());

    // Mounting again keeps one entry for the path, so one unmount removes it.
    EXPECT_EQ(fm.mountFilePhysFS(writable() + "second.zph"), 0);
    EXPECT_EQ(fm.unmountFilePhysFS(writable() + "second.zph"), 0);
    EXPECT_EQ(fm.getStringPhysFS("only-second.lua"), "");
    EXPECT_EQ(fm.getStringPhysFS("shared.lua"), "from first");

    EXPECT_NE(fm.unmountFilePhysFS(writable() + "second.zph"), 0); // not mounted: an error code
    EXPECT_NE(fm.mountFilePhysFS(writable() + "missing.zph"), 0);
    EXPECT_EQ(fm.mountFilePhysFS(writable() + "second.zph"), 0); // an older error does not leak
}

TEST_F(FileManagerTest, ADamagedArchiveIsNotMounted) {
    ZipBuilder zip;
    zip.file("render.lua", "x = 1");
    Bytes bytes = zip.bytes();
    // The end record cut after its signature and counts: the archive reader gives up without
    // an error code of its own, which must not read as a mounted archive.
    const uint8_t end[] = {'P', 'K', 5, 6};
    const auto at = std::search(bytes.rbegin(), bytes.rend(), std::rbegin(end), std::rend(end));
    ASSERT_NE(at, bytes.rend());
    bytes.resize(size_t(bytes.rend() - at) - sizeof end + 10);
    write(writable() + "cut.zph", bytes);

    FileManager& fm = manager();
    EXPECT_NE(fm.mountFilePhysFS(writable() + "cut.zph"), 0);
    EXPECT_EQ(fm.getStringPhysFS("render.lua"), "");
    EXPECT_NE(fm.unmountFilePhysFS(writable() + "cut.zph"), 0);
}

TEST_F(FileManagerTest, AnArchiveHoldingALinkIsNotMounted) {
    // Reading this link sent the virtual file system into an endless loop, whichever system
    // the archive says made it; effect archives hold plain files only.
    FileManager& fm = manager();
    for (const zip_uint8_t opsys : {zip_uint8_t(ZIP_OPSYS_UNIX), zip_uint8_t(131)}) {
        ZipBuilder zip;
        zip.file("render.lua", "x = 1").symlink("render.fs", "../..'etc/passwd", opsys);
        const std::string archive = writable() + "linked" + std::to_string(opsys) + ".zph";
        write(archive, zip.bytes());
        ASSERT_NE(fm.mountFilePhysFS(archive), 0) << int(opsys);
        EXPECT_FALSE(fm.isArchiveReadable(archive));
        EXPECT_EQ(fm.getStringPhysFS("render.fs"), "");
        EXPECT_EQ(fm.getStringPhysFS("render.lua"), "");
    }
}

TEST_F(FileManagerTest, AnEntryThatLiesAboutItsSizeCostsOnlyWhatArrives) {
    ZipBuilder zip;
    zip.file("render.lua", "x = 1", false);
    Bytes archive = zip.bytes();
    test_zip::declareSize(archive, "render.lua", 0xFFFFFFF0u); // 4 GB declared, 5 bytes stored
    write(writable() + "liar.zph", archive);

    FileManager& fm = manager();
    ASSERT_EQ(fm.mountFilePhysFS(writable() + "liar.zph"), 0);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // The virtual file system reads a stored entry up to its declared size, on into the
    // archive's next records: what arrives is bounded by the archive, not by the declaration.
    EXPECT_LE(fm.getBinaryPhysFS("render.lua").size(), archive.size());
    EXPECT_LE(fm.getStringPhysFS("render.lua").size(), archive.size());
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The peak resident size in KiB: the declared size was allocated (and zeroed) before.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
}

TEST_F(FileManagerTest, FilesBeforeTheirDirectoryEntryAreSkipped) {
    ZipBuilder zip;
    zip.file("late/early.txt", "early").directory("late/").directory("dir/").file("dir/ok.txt", "ok")
        .file("top.txt", "top").directory("a/b/");
    write(writable() + "tmp.zip", zip.bytes());

    const std::string out = dir_ / "out/";
    EXPECT_TRUE(manager().extractZipFile(writable(), out, "tmp.zip", false));
    EXPECT_EQ(files().listDirectory(out), (Names{"a/", "dir/", "late/", "top.txt"}));
    EXPECT_TRUE(files().listDirectory(out + "late/").empty());
    EXPECT_EQ(read(out + "dir/ok.txt"), "ok");
    EXPECT_EQ(read(out + "top.txt"), "top");
    EXPECT_TRUE(files().isDirectoryExist(out + "a/b/"));
    EXPECT_TRUE(files().isFileExist(writable() + "tmp.zip"));
}

TEST_F(FileManagerTest, EntriesThatWouldLeaveTheTargetAreSkipped) {
    const std::string out = dir_ / "out/";
    ZipBuilder zip;
    zip.file("../evil.txt", "evil")
        .file(dir_ / "absolute.txt", "evil") // an absolute name aimed at the directory above
        .file("a\\..\\..\\backslash.txt", "evil")
        .file("a\\b", "evil")
        .symlink("link", dir_.path())
        .directory("sub/")
        .file("sub/../../evil2.txt", "evil")
        .symlink("sub/link2", "/etc/passwd")
        .file("sub/good.txt", "good sub")
        .file("good.txt", "good")
        .directory("../escaped/");
    write(writable() + "hostile.zip", zip.bytes());

    EXPECT_TRUE(manager().extractZipFile(writable(), out, "hostile.zip", false));
    EXPECT_EQ(files().listDirectory(out), (Names{"good.txt", "sub/"}));
    EXPECT_EQ(files().listDirectory(out + "sub/"), (Names{"good.txt"}));
    EXPECT_EQ(read(out + "good.txt"), "good");
    EXPECT_EQ(read(out + "sub/good.txt"), "good sub");
    // Nothing appeared beside the target, nor in the temporary directory's parent.
    EXPECT_EQ(files().listDirectory(dir_.path()), (Names{"assets/", "data/", "out/"}));
    EXPECT_FALSE(files().isFileExist(dir_ / "../evil2.txt"));
}

TEST_F(FileManagerTest, DeletingTheSourceFailsForAssetsAndWorksForWritableFiles) {
    const Bytes archive = ZipBuilder().directory("film/").file("film/k.zph", "k").bytes();
    write(assets() + "fx.zip", archive);
    FileManager& fm = manager();

    // The asset root is read-only: everything is unpacked, but the source stays and the result says so.
    EXPECT_FALSE(fm.extractZipFile(assets(), fm.getFXPath(), "fx.zip", true));
    EXPECT_EQ(read(fm.getFXPath() + "film/k.zph"), "k");
    EXPECT_TRUE(files().isFileExist(assets() + "fx.zip"));
    EXPECT_TRUE(fm.extractZipFile(assets(), fm.getFXPath(), "fx.zip", false));
    // Found by bare name through the search paths, it is still the asset.
    EXPECT_FALSE(fm.extractZipFile("", fm.getFXPath(), "fx.zip", true));
    EXPECT_TRUE(files().isFileExist(assets() + "fx.zip"));

    // A download in the temporary directory is removed after unpacking.
    ASSERT_TRUE(files().createDirectory(fm.getTMPPath()));
    write(fm.getTMPPath() + "bundle.zip", archive);
    EXPECT_TRUE(fm.extractZipFile(fm.getTMPPath(), fm.getFXPath(), "bundle.zip", true));
    EXPECT_FALSE(files().isFileExist(fm.getTMPPath() + "bundle.zip"));
}

TEST_F(FileManagerTest, BrokenArchivesFailWithoutHalfWrittenFiles) {
    const std::string out = dir_ / "out/";
    write(writable() + "not.zip", Bytes(300, 'x'));
    EXPECT_FALSE(manager().extractZipFile(writable(), out, "not.zip", true));
    EXPECT_FALSE(files().isDirectoryExist(out)); // target untouched
    EXPECT_TRUE(files().isFileExist(writable() + "not.zip"));
    EXPECT_FALSE(manager().extractZipFile(writable(), out, "missing.zip", false));

    // A stored entry with a damaged byte fails its checksum: unpacking stops and says so,
    // and the damaged file never appears under its name.
    Bytes damaged = ZipBuilder().file("first.txt", "FIRST-OK", false).file("second.txt", "SECOND-DAMAGED", false)
                        .file("third.txt", "THIRD", false).bytes();
    const std::string marker = "SECOND-DAMAGED";
    const auto at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
    ASSERT_NE(at, damaged.end());
    *at = 'X';
    write(writable() + "damaged.zip", damaged);
    EXPECT_FALSE(manager().extractZipFile(writable(), out, "damaged.zip", true));
    EXPECT_EQ(files().listDirectory(out), (Names{"first.txt"}));
    EXPECT_TRUE(files().isFileExist(writable() + "damaged.zip")); // kept for another try
}

// Hostile archives: sizes that lie, and more than the limit in all. None may cost the memory
// it declares, and none leaves a file behind.
TEST_F(FileManagerTest, ArchivesThatDeclareTooMuchOrLieAboutSizesWriteNothing) {
    auto lying = [](uint32_t declared) {
        Bytes archive = ZipBuilder().file("fx.zph", std::string(1000, 'f')).bytes();
        test_zip::declareSize(archive, "fx.zph", declared);
        return archive;
    };
    const Bytes three = ZipBuilder().file("a", std::string(1000, 'a')).file("b", std::string(1000, 'b'))
                            .file("c", std::string(1000, 'c')).bytes();
    struct Case {
        const char* what;
        Bytes archive;
        uint64_t limit;
    };
    const std::vector<Case> cases{
        {"an entry declaring more than the limit", lying(1800u * 1000 * 1000), FileManager::kMaxUnpackedBytes},
        {"an entry declaring much more than it holds", lying(900u * 1000 * 1000), FileManager::kMaxUnpackedBytes},
        {"an entry declaring less than it holds", lying(10), FileManager::kMaxUnpackedBytes},
        {"entries more than the limit together", three, 2999},
    };
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(writable() + "bundle.zip", c.archive);
        const std::string out = dir_ / "out/";
        EXPECT_FALSE(manager().extractZipFile(writable(), out, "bundle.zip", true, c.limit));
        EXPECT_TRUE(!files().isDirectoryExist(out) || files().listDirectory(out).empty());
        EXPECT_TRUE(files().isFileExist(writable() + "bundle.zip"));
        getrusage(RUSAGE_SELF, &usage);
        EXPECT_LT(usage.ru_maxrss - before, 64 * 1024) << "KiB more at the peak";
    }
    EXPECT_TRUE(manager().extractZipFile(writable(), dir_ / "out/", "bundle.zip", true, 3000)); // the limit itself
    EXPECT_EQ(files().listDirectory(dir_ / "out/"), (Names{"a", "b", "c"}));
}

TEST_F(FileManagerTest, CopyFile) {
    FileManager& fm = manager();
    write(writable() + "icon.png", {1, 2, 3});
    EXPECT_TRUE(fm.copyFile(writable(), fm.getIconPath(), "icon.png"));
    EXPECT_EQ(files().getDataFromFile(fm.getIconPath() + "icon.png"), (Bytes{1, 2, 3}));

    EXPECT_FALSE(fm.copyFile(writable(), fm.getBannerPath(), "missing.png"));
    EXPECT_FALSE(files().isDirectoryExist(fm.getBannerPath())); // not created for nothing
}

TEST_F(FileManagerTest, DeleteFile) {
    FileManager& fm = manager();
    ASSERT_TRUE(files().createDirectory(fm.getPicturePath()));
    write(fm.getPicturePath() + "IMG_1.jpg", {1});
    EXPECT_TRUE(fm.deleteFile(fm.getPicturePath(), "IMG_1.jpg"));
    EXPECT_FALSE(files().isFileExist(fm.getPicturePath() + "IMG_1.jpg"));
    EXPECT_FALSE(fm.deleteFile(fm.getPicturePath(), "IMG_1.jpg"));
    EXPECT_FALSE(fm.deleteFile(fm.getPicturePath(), "never.jpg"));

    write(assets() + "logo.png", {1});
    EXPECT_FALSE(fm.deleteFile(assets(), "logo.png"));
    EXPECT_TRUE(files().isFileExist(assets() + "logo.png"));
}
