// Exporting a final picture into the user's Pictures folder, through Utils as the gallery calls
// it, with HOME and the XDG user directories pointed at a temporary folder.
#include "host/linux/desktop/Export.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <iterator>
#include <sys/resource.h>

#include "TempDir.h"
#include "app/services/Utils.h"
#include "host/linux/desktop/HostTexts.h"

namespace fs = std::filesystem;
using namespace linuxhost;
using testing_support::entryNames;
using testing_support::TempDir;

namespace {

// The part before the extension matters below: later copies put their number there.
constexpr const char* kName = "IMG_20240305_140709.jpg";

// A file that cannot be opened reads as an empty string, so comparing it with the expected bytes
// fails without a separate existence check.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Larger than one copy block, with no repeating period that a cut copy could hide in.
std::string pictureBytes() {
    // The extra 17 bytes keep the size, 3145745, off any round block boundary, so a lost last
    // partial block would show.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    uint32_t x = 12345;
    // Unsigned arithmetic wraps modulo 2^32. The top byte is taken because the low bits of such a
    // generator repeat quickly: the lowest eight come round every 256 steps. The first state is
    // 3554416254, which gives the byte 211.
    for (char& c : bytes) c = char((x = x * 1103515245u + 12345u) >> 24);
    return bytes;
}

// Stands in for a user's home and the application's data in two separate temporary folders. The
// registered exporter copies from pictures and its messages land in notices, so a test can compare
// both the files and what the user is told.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each case is a process of its own: GLib reads these once.
        setenv("HOME", home.path().c_str(), 1);
        // GLib looks for user-dirs.dirs in this folder, which is where setUserDirs writes it.
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("LC_ALL", "en_GB.UTF-8", 1);
        fs::create_directories(home / "config");
        writeFile(pictures + "final/" + kName, picture);
        registerPictureExport(exporter);
    }
    // Runs before the members are destroyed, so the exporter is withdrawn while it still exists.
    void TearDown() override { unregisterPictureExport(); }

    // Rewrites user-dirs.dirs (or removes it, for an empty text) and makes GLib read it again.
    void setUserDirs(const std::string& text) {
        const std::string file = home / "config/user-dirs.dirs";
        if (text.empty()) fs::remove(file);
        else writeFile(file, text);
        // GLib keeps the folders it has read; without this, a case would still see those of the
        // case before.
        g_reload_user_special_dirs_cache();
    }

    // The order of these members matters: pictures is built from data, and exporter from pictures
    // and a callback that fills notices.
    TempDir home, data;
    std::string pictures = data / "pictures/";
    std::string picture = pictureBytes();
    std::vector<std::string> notices;
    PictureExport exporter{pictures, [this](const std::string& text) { notices.push_back(text); }};
};

} // namespace

TEST_F(ExportTest, CopiesIntoThePicturesFolderAndNeverReplacesAFileThere) {
    // Nothing creates Bilder beforehand, so the export has to make both it and the folder inside.
    setUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const std::string folder = home / "Bilder/Orvelline/";

    Utils::exportImage(kName);
    EXPECT_EQ(readFile(folder + kName), picture) << "byte for byte";
    // Comparing the whole list also proves that one export gives exactly one notice.
    EXPECT_EQ(notices, (std::vector<std::string>{"Saved to ~/Bilder/Orvelline/\nIMG_20240305_140709.jpg"}));
    EXPECT_EQ(fs::status(folder + kName).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "readable like the user's other pictures, not private like a temporary file";

    // The user has edited the first copy; exporting again keeps it and takes the next name.
    writeFile(folder + kName, "edited by the user");
    // Changed between two exports in one process: the second notice must be German, so the
    // language cannot be fixed at the first one.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Utils::exportImage(kName);
    EXPECT_EQ(readFile(folder + kName), "edited by the user");
    EXPECT_EQ(readFile(folder + "IMG_20240305_140709 (2).jpg"), picture);
    EXPECT_EQ(notices.back(), "Gespeichert unter ~/Bilder/Orvelline/\nIMG_20240305_140709 (2).jpg");

    // A name taken further on is skipped as well.
    writeFile(folder + "IMG_20240305_140709 (3).jpg", "another program's");
    // The plain name, (2) and (3) are taken by now, so the first free number is 4. Calling the
    // exporter directly also checks the path it returns.
    EXPECT_EQ(exporter.exportImage(kName), folder + "IMG_20240305_140709 (4).jpg");
    EXPECT_EQ(readFile(folder + "IMG_20240305_140709 (3).jpg"), "another program's");
    // The numbered names come before the plain one because a space sorts before a dot.
    EXPECT_EQ(entryNames(folder), (std::vector<std::string>{"IMG_20240305_140709 (2).jpg", "IMG_20240305_140709 (3).jpg",
                                                            "IMG_20240305_140709 (4).jpg", kName}))
        << "no temporary file is left behind";
}

TEST_F(ExportTest, WithoutAPicturesFolderOfTheirOwnCopiesGoToPicturesInTheHomeFolder) {
    struct Case {
        const char* what;
        std::string userDirs;
    };
    // An absent file, an absent entry and an entry equal to the home folder must all end in the
    // same fallback.
    const Case cases[] = {
        {"no user directories file", ""},
        {"the file names no pictures folder", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"},
        {"the pictures folder is the home folder (not set)", "XDG_PICTURES_DIR=\"$HOME/\"\n"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's copy, which would otherwise satisfy the content check or push
        // this one to the name with (2).
        fs::remove_all(home / "Pictures");
        setUserDirs(c.userDirs);
        EXPECT_EQ(userPicturesFolder(), home / "Pictures") << c.what;
        Utils::exportImage(kName);
        EXPECT_EQ(readFile(home / "Pictures/Orvelline/" + kName), picture) << c.what;
        EXPECT_EQ(notices.back(), "Saved to ~/Pictures/Orvelline/\nIMG_20240305_140709.jpg") << c.what;
    }
}

TEST_F(ExportTest, NamesThatAreNotOneFinalPictureAreRefusedAndNothingIsWritten) {
    setUserDirs("");
    // What "../x.jpg" would reach exists, so only the check keeps it out.
    writeFile(pictures + "x.jpg", "not a final picture");
    // The last name is 14 characters with a NUL after the ninth: as a whole it ends in .jpg, but a
    // C call would see only IMG_1.jpg. The length is passed because the literal alone would stop
    // at the NUL.
    for (const std::string& name : std::vector<std::string>{"../x.jpg", "a/b.jpg", "", "x.png", "..", ".jpg",
                                                            "/etc/passwd.jpg", std::string("IMG_1.jpg\0.jpg", 14)}) {
        notices.clear();
        Utils::exportImage(name);
        EXPECT_EQ(notices, (std::vector<std::string>{hostText(HostText::NotAPicture)})) << name;
        EXPECT_FALSE(fs::exists(home / "Pictures")) << name;
    }
}

TEST_F(ExportTest, AMissingPictureOrAFailedCopyIsSaidAndLeavesNothing) {
    setUserDirs("");
    // A well-formed name with no file behind it, so it passes the name check and fails later, with
    // a different notice.
    Utils::exportImage("IMG_20000101_000000.jpg");
    EXPECT_EQ(notices, (std::vector<std::string>{"The picture's full-size file is missing"}));
    EXPECT_FALSE(fs::exists(home / "Pictures")) << "nothing written, not even the folder";

    // "Orvelline" is taken by a file: the reason is shown, the file stays as it was.
    writeFile(home / "Pictures/Orvelline", "a file");
    Utils::exportImage(kName);
    ASSERT_EQ(notices.size(), 2u);
    // Only the beginning is compared, since the system's own reason follows it.
    EXPECT_EQ(notices[1].rfind("The picture could not be exported: cannot create ~/Pictures/Orvelline/: ", 0), 0u)
        << notices[1];
    EXPECT_EQ(readFile(home / "Pictures/Orvelline"), "a file");
    EXPECT_EQ(entryNames(home / "Pictures"), std::vector<std::string>{"Orvelline"});

    // The disk fills up during the copy: the reason is shown and the partial copy removed.
    fs::remove(home / "Pictures/Orvelline");
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error the exporter can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // One MiB is less than the picture's three, so the copy fails partway. Only the soft limit is
    // lowered, which lets the process raise it again below.
    limit.rlim_cur = 1024 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Utils::exportImage(kName);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].rfind("The picture could not be exported: cannot write in " + home / "Pictures/Orvelline/: ", 0),
              0u)
        << notices[2];
    // The folder itself remains, since it was made before the write failed; it must be empty.
    EXPECT_EQ(entryNames(home / "Pictures/Orvelline"), std::vector<std::string>()) << "no temporary file is left";
}

TEST(ExportNames, NumberedNamesAndTheHomeFolderShortened) {
    // Number 1 means the name as it is; from 2 on the number goes before the extension.
    EXPECT_EQ(numberedName("IMG_1.jpg", 1), "IMG_1.jpg");
    EXPECT_EQ(numberedName("IMG_1.jpg", 2), "IMG_1 (2).jpg");
    EXPECT_EQ(numberedName("IMG_1.jpg", 12), "IMG_1 (12).jpg");
    setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(withHomeShortened("/home/ana/Pictures/a.jpg"), "~/Pictures/a.jpg");
    // The home path is also a prefix of this one, but the match must end at a slash: anabel is
    // another user's folder.
    EXPECT_EQ(withHomeShortened("/home/anabel/Pictures/a.jpg"), "/home/anabel/Pictures/a.jpg");
    EXPECT_EQ(withHomeShortened("/srv/Pictures/a.jpg"), "/srv/Pictures/a.jpg");
}

TEST(HostTexts, EachLanguageHasItsTextsAndOthersGetEnglish) {
    for (const char* language : {"en", "de", "fr", "es"})
        for (HostText t : {HostText::Exported, HostText::ExportFailed, HostText::ShareFailed})
            EXPECT_NE(hostTextIn(language, t, "<detail>").find("<detail>"), std::string::npos) << language;
    // Pins one full translation, as the loop above only checks that the detail finds its way into
    // the text.
    EXPECT_EQ(hostTextIn("fr", HostText::Exported, "~/Images/a.jpg"), "Photo enregistrée dans ~/Images/a.jpg");
    EXPECT_EQ(hostTextIn("ja", HostText::PictureMissing), hostTextIn("en", HostText::PictureMissing));
    // Shows that Spanish has a text of its own here and does not merely fall back to English as
    // "ja" does.
    EXPECT_NE(hostTextIn("es", HostText::PictureMissing), hostTextIn("en", HostText::PictureMissing));
}
