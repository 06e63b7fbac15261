#include "host/linux/PictureStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MakePicture.h"
#include "TempDir.h"
#include "app/services/Utils.h"
#include "engine/meta/Metadata.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// 2024-03-05 14:07:09 in UTC, the zone each case sets for itself.
constexpr std::time_t kMoment = 1709647629;

eng::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return eng::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture whose colour changes across it, so a copy that is cut or squeezed shows.
eng::Image gradient(int w, int h) {
    return testing_support::makePicture(w, h, [w, h](int x, int y) {
        return eng::Color4B{uint8_t(255 * x / w), uint8_t(255 * y / h), 90, 255};
    });
}

void hand(const eng::Image& picture) {
    Utils::cacheImage(picture.pixels, int(picture.pixels.size()), picture.width, picture.height);
}

// Every regular file below dir, temporary ones included.
std::vector<std::string> filesBelow(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().string());
    return files;
}

// The gallery's order: thumbnail names without their last four characters, descending bytes.
std::vector<std::string> galleryOrder(const std::string& pictureDir) {
    std::vector<std::string> names;
    for (const std::string& file : testing_support::entryNames(pictureDir + "thumbnails/"))
        names.push_back(file.substr(0, file.size() - 4));
    std::sort(names.rbegin(), names.rend());
    return names;
}

class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        registerPictureStore(store);
    }
    void TearDown() override { unregisterPictureStore(); }

    TempDir dir;
    std::string pictures = dir / "pictures/";
    std::time_t now = kMoment;
    PictureStore store{pictures, [this] { return now; }, "Orvelline 9.9"};
};

} // namespace

TEST_F(PictureStoreTest, WritesTheThreeFilesAndReadsTheirInformationBack) {
    const eng::Image picture = gradient(2000, 1500);
    hand(picture);
    const std::string name = "IMG_20240305_140709";
    Utils::saveFinalImage(name, "f1|x7|b2");
    Utils::saveGalleryImage(name);
    Utils::saveThumbImage(name);
    // The Java calls only queue the work; the store's thread writes.
    store.waitIdle();
    EXPECT_EQ(Utils::getSaveState(name), Utils::kSaved);

    struct Expected { std::string file; int width, height; };
    for (const Expected& e : {Expected{"final/" + name + ".jpg", 2000, 1500}, Expected{"gallery/" + name + ".zph", 1440, 1080},
                              Expected{"thumbnails/" + name + ".zph", 480, 360}}) {
        const eng::Bytes bytes = readFile(pictures + e.file);
        EXPECT_EQ(eng::detectImageType(bytes.data(), bytes.size()), eng::ImageType::JPEG) << e.file;
        eng::DecodeResult decoded = eng::decodeImage(bytes);
        ASSERT_TRUE(decoded.image) << e.file << ": " << decoded.error;
        EXPECT_EQ(decoded.image->width, e.width) << e.file;
        EXPECT_EQ(decoded.image->height, e.height) << e.file;
        // The whole picture, shrunk rather than cut: the corner opposite the origin keeps its colour.
        const uint8_t* corner = decoded.image->row(e.height - 4) + size_t(e.width - 4) * 4;
        EXPECT_NEAR(corner[0], 254, 6) << e.file;
        EXPECT_NEAR(corner[1], 254, 6) << e.file;
        EXPECT_NEAR(corner[2], 90, 6) << e.file;
    }
    EXPECT_EQ(Utils::infoImage(name),
              (std::vector<std::string>{"2024-03-05 14:07:09", "2000", "1500", "f1", "x7", "b2"}));
    const std::optional<eng::meta::Stamp> stamp = eng::meta::readStamp(readFile(pictures + "final/" + name + ".jpg"));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->software, "Orvelline 9.9");
    EXPECT_EQ(filesBelow(pictures).size(), 3u) << "no temporary file is left beside the pictures";

    // Empty keys survive as empty positions; a picture that is not there has no information.
    hand(gradient(30, 20));
    Utils::saveFinalImage("IMG_20240305_150000", "||");
    store.waitIdle();
    EXPECT_EQ(Utils::infoImage("IMG_20240305_150000"), (std::vector<std::string>{"2024-03-05 14:07:09", "30", "20", "", "", ""}));
    EXPECT_TRUE(Utils::infoImage("IMG_20000101_000000").empty());
    EXPECT_TRUE(Utils::infoImage("../pictures/final/" + name).empty());
}

TEST_F(PictureStoreTest, AFailedWriteIsReportedAndLeavesNoFile) {
    struct Case {
        const char* what;
        void (*prepare)(const std::string& pictureDir);
        void (*undo)();
    };
    const Case cases[] = {
        {"read-only picture directory",
         [](const std::string& p) {
             fs::create_directories(p);
             ::chmod(p.c_str(), 0555);
             // Permission bits do not bind root: write as an ordinary user for the case.
             if (::geteuid() == 0) { ASSERT_EQ(::seteuid(65534), 0); }
         },
         [] {
             if (::getuid() == 0) { ASSERT_EQ(::seteuid(0), 0); }
         }},
        {"\"final\" is a file", [](const std::string& p) { fs::create_directories(p), std::ofstream(p + "final") << "x"; },
         [] {}},
        // The disk fills up while the picture is written.
        {"no room for the whole file",
         [](const std::string&) {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             ::getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 2000;
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         [] {
             rlimit limit{};
             ::getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = limit.rlim_max;
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    ::chmod(dir.path().c_str(), 0755); // the ordinary user reaches the picture directory
    for (const Case& c : cases) {
        fs::remove_all(pictures);
        c.prepare(pictures);
        ASSERT_TRUE(store.cacheImage(gradient(400, 300).pixels, 400 * 300 * 4, 400, 300)) << c.what;
        const bool final = store.saveFinalImage("IMG_20240305_140709", "f1|x7|b2");
        const std::string error = store.lastError();
        const bool gallery = store.saveGalleryImage("IMG_20240305_140709");
        const bool thumbnail = store.saveThumbImage("IMG_20240305_140709");
        c.undo();
        ::chmod(pictures.c_str(), 0755);
        EXPECT_FALSE(final) << c.what;
        EXPECT_NE(error.find(pictures), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(gallery || thumbnail) << c.what << ": copies of a picture that was not saved";
        EXPECT_EQ(filesBelow(pictures + "final/"), std::vector<std::string>()) << c.what;
        EXPECT_FALSE(fs::exists(pictures + "gallery/") || fs::exists(pictures + "thumbnails/")) << c.what;
    }
    // A picture handed over with a wrong size is refused, and nothing is saved from it.
    EXPECT_FALSE(store.cacheImage(gradient(4, 4).pixels, 4 * 4 * 4, 5, 4));
    EXPECT_FALSE(store.saveFinalImage("IMG_20240305_140709", "f1|x7|b2"));
}

TEST(PictureNames, ANewNameComparesAboveEveryEarlierOne) {
    struct Case {
        const char* what;
        std::string requested;
        std::vector<std::string> inUse;
        std::optional<std::string> expected;
    };
    const std::string second = "IMG_20241027_023000";
    const Case cases[] = {
        {"free", second, {"IMG_20241027_022959"}, second},
        {"same second", second, {second}, second + "_001"},
        {"third in the second", second, {second, second + "_001"}, second + "_002"},
        {"a deleted middle one is not reused", second, {second, second + "_002"}, second + "_003"},
        {"the repeated hour follows the newest", "IMG_20241027_021000", {second, "IMG_20241027_020000"}, second + "_001"},
        {"a clock set back further is believed", "IMG_20241027_010000", {"IMG_20241027_023001"}, "IMG_20241027_010000"},
        {"every suffix taken", second, {second, second + "_999"}, std::nullopt},
        {"a name not from the clock", "IMG_12345678_123456", {"IMG_12345678_123456"}, "IMG_12345678_123456_001"},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureStore::freeName(c.requested, c.inUse), c.expected) << c.what;
}

TEST_F(PictureStoreTest, SavesInOneSecondAndInTheRepeatedHourAreListedNewestFirst) {
    // The local clock's readings, in the order the pictures were taken: twice in one second,
    // then the same second again an hour later, and an earlier-looking reading after that.
    const std::vector<std::string> readings = {"IMG_20241027_023000", "IMG_20241027_023000", "IMG_20241027_023000",
                                               "IMG_20241027_021500"};
    std::vector<std::string> stored;
    for (const std::string& reading : readings) {
        ASSERT_TRUE(store.cacheImage(gradient(8, 8).pixels, 8 * 8 * 4, 8, 8));
        ASSERT_TRUE(store.saveFinalImage(reading, "f|x|b")) << store.lastError();
        ASSERT_TRUE(store.saveGalleryImage(reading) && store.saveThumbImage(reading)) << store.lastError();
        stored.insert(stored.begin(), store.storedName(reading));
    }
    EXPECT_EQ(galleryOrder(pictures), stored);
    EXPECT_EQ(stored.front(), "IMG_20241027_023000_003");
    for (const std::string& name : stored) EXPECT_EQ(Utils::infoImage(name).size(), 6u) << name;
}

TEST_F(PictureStoreTest, TheQueuedSaveSaysHowItEnded) {
    const std::string name = "IMG_20240305_140709";
    // Refused by a directory that cannot be written: nothing on disk, and the state says so.
    fs::create_directories(pictures);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(pictures.c_str(), 0555);
    if (::geteuid() == 0) { ASSERT_EQ(::seteuid(65534), 0); }
    hand(gradient(64, 48));
    Utils::saveFinalImage(name, "f|x|b");
    Utils::saveGalleryImage(name);
    Utils::saveThumbImage(name);
    store.waitIdle();
    if (::getuid() == 0) { ASSERT_EQ(::seteuid(0), 0); }
    ::chmod(pictures.c_str(), 0755);
    EXPECT_EQ(Utils::getSaveState(name), Utils::kFailed);
    EXPECT_EQ(filesBelow(pictures), std::vector<std::string>());

    // Written once the directory can be.
    hand(gradient(64, 48));
    Utils::saveFinalImage(name, "f|x|b");
    Utils::saveGalleryImage(name);
    Utils::saveThumbImage(name);
    store.waitIdle();
    EXPECT_EQ(Utils::getSaveState(name), Utils::kSaved);
    EXPECT_EQ(filesBelow(pictures).size(), 3u);

    // A picture handed over wrongly starts a set of its own: the next save must not write the
    // picture kept from before under a new name.
    const std::vector<uint8_t> tooShort(10, 0);
    Utils::cacheImage(tooShort, 10, 64, 48);
    Utils::saveFinalImage("IMG_20240305_150000", "f|x|b");
    store.waitIdle();
    EXPECT_EQ(Utils::getSaveState("IMG_20240305_150000"), Utils::kFailed);
    EXPECT_FALSE(fs::exists(pictures + "final/IMG_20240305_150000.jpg"));
    EXPECT_EQ(Utils::getSaveState("IMG_20000101_000000"), Utils::kFailed) << "a name never asked for";
}
