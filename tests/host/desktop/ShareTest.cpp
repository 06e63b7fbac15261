// Sharing a final picture, through Utils as the gallery calls it, with the desktop's checks
// stubbed and a launcher that records what would be opened instead of opening it.
#include "host/linux/desktop/Share.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "app/services/Utils.h"
#include "engine/device/Device.h"
#include "host/linux/desktop/HostTexts.h"

namespace fs = std::filesystem;
using namespace linuxhost;
using testing_support::TempDir;

namespace {

// Drives Utils::shareImage against a PictureShare whose openers and launcher are lambdas over the
// fixture's fields, so a test chooses the desktop by setting booleans and then reads what was
// requested, what was said and what the clipboard holds. The share is reached through its
// registration, which SetUp makes and TearDown ends. The last test does without the fixture and
// asks desktopOpeners and openOnDesktop themselves, under environment variables that point into a
// temporary folder.
constexpr const char* kName = "IMG_20240305_140709.jpg";

// An ofstream creates no folders, so they are made first. The unnamed stream ends with its
// statement, which closes the file before the caller goes on.
void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One test compares a whole English sentence, so the language is fixed before any text is
        // asked for.
        setenv("LC_ALL", "en_GB.UTF-8", 1);
        writeFile(pictures + "final/" + kName, "jpeg");
        registerPictureShare(sharing);
    }
    // Runs while sharing is still alive: the fixture's members are destroyed after TearDown.
    void TearDown() override { unregisterPictureShare(); }

    void share(const std::string& fileName) { Utils::shareImage(fileName, "#orvelline", "orvelline"); }

    // Members are initialised in the order they are declared: pictures is built from dir, and
    // sharing is given pictures, so this order must stay.
    TempDir dir;
    // A space in the path, which the address must escape.
    std::string pictures = dir / "my pictures/";
    // The lambdas read these at each call, so a test may change them after sharing has been built.
    bool portal = false, pictureApp = false, opens = true;
    std::vector<ShareRequest> opened;
    std::vector<std::string> notices;
    PictureShare sharing{pictures,
                         [this](const ShareRequest& r, std::string* error) {
                             opened.push_back(r);
                             if (!opens) *error = "the chooser was not answered";
                             return opens;
                         },
                         DesktopOpeners{[this] { return portal; }, [this] { return pictureApp; }},
                         [this](const std::string& text) { notices.push_back(text); }};
};

} // namespace

TEST_F(ShareTest, ThePortalComesFirstThenTheDefaultApplicationAndTheAddressGoesOnTheClipboard) {
    struct Case {
        bool portal, pictureApp;
        ShareWay way;
        HostText notice;
    };
    const Case cases[] = {
        {true, true, ShareWay::Portal, HostText::Shared},
        {true, false, ShareWay::Portal, HostText::Shared},
        {false, true, ShareWay::DefaultApp, HostText::Shared},
        {false, false, ShareWay::None, HostText::NoApplication},
    };
    const std::string path = pictures + "final/" + kName;
    // dir.path() is joined without a separator, so it has to end in a slash. It also goes in
    // unescaped: the one change expected is "my pictures" becoming "my%20pictures".
    const std::string uri = "file://" + dir.path() + "my%20pictures/final/" + kName;
    for (const Case& c : cases) {
        portal = c.portal, pictureApp = c.pictureApp;
        opened.clear(), notices.clear();
        // Emptied in each round, as the same address left by the round before would satisfy the
        // check below.
        eng::Device::setClipboardText("");
        share(kName);
        // Holds for the last case too: with nothing to open the picture, the launcher is still
        // called once, with ShareWay::None.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].way, c.way) << c.portal << c.pictureApp;
        EXPECT_EQ(opened[0].path, path);
        EXPECT_EQ(opened[0].uri, uri);
        EXPECT_EQ(eng::Device::getClipboardText(), uri) << "pasted anywhere, whichever way it was offered";
        EXPECT_EQ(notices, std::vector<std::string>{hostText(c.notice)});
    }
}

TEST_F(ShareTest, AnOpenerThatFailsIsSaidWithItsReason) {
    pictureApp = true, opens = false;
    share(kName);
    EXPECT_EQ(notices, std::vector<std::string>{"The picture could not be shared: the chooser was not answered. Its "
                                                "address is on the clipboard"});
    EXPECT_NE(eng::Device::getClipboardText().find(kName), std::string::npos);
}

TEST_F(ShareTest, RefusedNamesAndMissingPicturesOpenNothing) {
    // Both ways are open, so a refusal can come only from the name or the missing file.
    portal = pictureApp = true;
    // "../x.jpg" seen from final/ leads to this existing file, so NotAPicture shows that the name
    // was refused, not that the file was absent.
    writeFile(pictures + "x.jpg", "not a final picture");
    struct Case {
        std::string name;
        HostText notice;
    };
    for (const Case& c : {Case{"../x.jpg", HostText::NotAPicture}, Case{"a/b.jpg", HostText::NotAPicture},
                          Case{"", HostText::NotAPicture}, Case{"x.png", HostText::NotAPicture},
                          Case{"..", HostText::NotAPicture}, Case{"IMG_20000101_000000.jpg", HostText::PictureMissing}}) {
        notices.clear();
        eng::Device::setClipboardText("before");
        share(c.name);
        EXPECT_TRUE(opened.empty()) << c.name;
        EXPECT_EQ(eng::Device::getClipboardText(), "before") << c.name;
        EXPECT_EQ(notices, std::vector<std::string>{hostText(c.notice)}) << c.name;
    }
}

TEST(DesktopOpeners, NoSessionBusMeansNoPortalAndTheDefaultApplicationComesFromTheMimeDefaults) {
    TempDir home;
    // No socket exists at this address, so connecting to the bus fails whatever the machine
    // running the test offers.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home / "no-bus").c_str(), 1);
    // Only the applications of this folder exist, and one of them is the default for JPEG.
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home / "system").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (home / "system-config").c_str(), 1);
    writeFile(home / "share/applications/viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\nMimeType=image/jpeg;\n");
    writeFile(home / "config/mimeapps.list", "[Default Applications]\nimage/jpeg=viewer.desktop\n");

    const DesktopOpeners openers = desktopOpeners();
    EXPECT_FALSE(openers.portalRunning());
    EXPECT_TRUE(openers.pictureAppInstalled());
    std::string error;
    writeFile(home / "a.jpg", "jpeg");
    // The viewer is `true`: started, it opens nothing and ends at once.
    EXPECT_TRUE(openOnDesktop(ShareRequest{ShareWay::DefaultApp, home / "a.jpg", ""}, &error)) << error;
    // The picture exists, so what fails here is the portal and not the file.
    EXPECT_FALSE(openOnDesktop(ShareRequest{ShareWay::Portal, home / "a.jpg", ""}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(openOnDesktop(ShareRequest{ShareWay::None, home / "a.jpg", ""}, &error));
    // The exact text also shows that the message of the failed portal call was replaced.
    EXPECT_EQ(error, "no application opens pictures");
}
