#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "TempDir.h"
#include "engine/device/Device.h"

using eng::Device;

namespace {

// Gives an empty string when the file cannot be opened, so a record that was never written fails
// the comparison instead of stopping the test.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(Device, LanguageCodeFollowsTheLocaleVariablesInOrder) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* code;
    };
    // A null pointer means the variable is unset, while "" means it is set but empty. The expected
    // code is lower case, and names without a usable language, such as "x" or "12_34", give "en".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "fr"},
        {"ja_JP.eucJP", "fr_CA.UTF-8", "de_DE.UTF-8", "ja"},
        {"", "", "it_IT", "it"},          // empty variables are skipped
        {"C", nullptr, "de_DE.UTF-8", "en"}, // the first set variable decides, even C
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "sr_RS@latin", "sr"},
        {nullptr, nullptr, "PT_br", "pt"},
        {nullptr, nullptr, "es", "es"},
        {nullptr, nullptr, "x", "en"},
        {nullptr, nullptr, "12_34", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " / " + (c.messages ? c.messages : "-") + " / " +
                     (c.lang ? c.lang : "-"));
        const std::pair<const char*, const char*> variables[] = {{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}};
        // All three variables are set or removed for each case, so neither the caller's
        // environment nor the case before can decide the result.
        for (auto [name, value] : variables) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(Device::getCurrentLanguageCode(), c.code);
    }
}

TEST(Device, VibrationAndKeepScreenOnAreRemembered) {
    // The count belongs to the process, so this holds only if nothing vibrated earlier in the same
    // run.
    EXPECT_EQ(Device::getVibrationCount(), 0);
    Device::vibrate(0.02f);
    Device::vibrate(0.015f);
    EXPECT_EQ(Device::getVibrationCount(), 2);
    EXPECT_FLOAT_EQ(Device::getLastVibrationSeconds(), 0.015f);

    EXPECT_FALSE(Device::getKeepScreenOn());
    Device::setKeepScreenOn(true);
    std::vector<bool> seen;
    Device::setKeepScreenOnHook([&](bool on) { seen.push_back(on); });
    Device::setKeepScreenOn(false);
    EXPECT_FALSE(Device::getKeepScreenOn());
    EXPECT_EQ(seen, (std::vector<bool>{true, false})); // the current value first, then the change
}

TEST(Device, ClipboardTextIsRememberedAndHandedToTheHook) {
    // Set before the hook is installed, so that a hook called at once with the current text, as
    // the keep-screen-on hook is, would show up in `seen`.
    Device::setClipboardText("file:///before");
    std::vector<std::string> seen;
    Device::setClipboardHook([&](const std::string& text) { seen.push_back(text); });
    EXPECT_TRUE(seen.empty()) << "installing the hook does not put anything on the desktop's clipboard";
    Device::setClipboardText("file:///tmp/IMG_1.jpg");
    EXPECT_EQ(Device::getClipboardText(), "file:///tmp/IMG_1.jpg");
    EXPECT_EQ(seen, (std::vector<std::string>{"file:///tmp/IMG_1.jpg"}));

    // A window reads the desktop's clipboard, which another program may have changed since.
    Device::setClipboardGetHook([] { return std::string("copied elsewhere"); });
    EXPECT_EQ(Device::getClipboardText(), "copied elsewhere");
    // Without a get hook the getter returns to the remembered text, which the hook's answer has
    // not overwritten.
    Device::setClipboardGetHook(nullptr);
    EXPECT_EQ(Device::getClipboardText(), "file:///tmp/IMG_1.jpg");
}

TEST(Device, OpenURLPassesTheAddressAsOneArgumentWithoutAShell) {
    testing_support::TempDir dir;
    const std::string opener = dir / "opener.sh";
    const std::string record = dir / "args";
    // Appends its argument count and each argument, one per line.
    std::ofstream(opener) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" << record
                          << "'\n";
    // The temporary stream above is closed at the end of its statement, so the script is complete
    // on disk before it is made executable and run.
    chmod(opener.c_str(), 0755);
    setenv("ORV_URL_OPENER", opener.c_str(), 1);

    struct Case {
        std::string url;
        bool opens;
    };
    // Appears only if a shell expands the `$(...)` or the backticks in the second address.
    const std::string marker = dir / "shell-ran";
    const std::vector<Case> cases = {
        {"https://example.com/privacy?lang=de&x=1", true},
        {"http://example.com/$(id>" + marker + ");`id>" + marker + "`|x'\"", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:help@example.com?subject=Hi", true},
        {"https://example.com/a b", false},
        {"https://example.com/a\nb", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"-https://example.com", false},
        {"https://", false},
        {"", false},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Device::openURL(c.url), c.opens);
        // One at a time, so the lines in the record keep the order of the cases.
        ASSERT_TRUE(Device::waitForOpeners());
        // An accepted address adds its argument count and itself, "1" and then the address; a
        // refused one adds nothing, so an opener started for it would make the record differ.
        if (c.opens) expected += "1\n" + c.url + "\n";
    }
    EXPECT_EQ(readFile(record), expected);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(Device::openerCommand("https://a.example/"), (std::vector<std::string>{opener, "https://a.example/"}));

    // The address is of an accepted form, so the false result comes from the opener that cannot be
    // started.
    setenv("ORV_URL_OPENER", (dir / "no-such-opener").c_str(), 1);
    EXPECT_FALSE(Device::openURL("https://example.com/"));
}
