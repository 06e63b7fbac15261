#pragma once
// Device services on the desktop: the user's language, vibration (there is no vibrator:
// calls are only counted), keep-screen-on (remembered and handed to the window view through
// a hook), the clipboard (remembered, and handed to the window view through a hook; read
// through a hook the window view installs) and opening an address with the desktop's opener.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Device {
public:
    // Two lower-case letters from LC_ALL, LC_MESSAGES or LANG (the first one set and not
    // empty); "en" when none is set or the locale is C or POSIX.
    static std::string getCurrentLanguageCode();
    // The same rule applied to one locale text ("de_DE.UTF-8" → "de").
    static std::string languageCodeFromLocale(const std::string& locale);

    static void vibrate(float seconds);
    static int getVibrationCount();
    static float getLastVibrationSeconds();

    static void setKeepScreenOn(bool on);
    static bool getKeepScreenOn();
    // The window view installs this to switch its screensaver off and on; it is called at
    // once with the current value and again at every change.
    static void setKeepScreenOnHook(std::function<void(bool on)> hook);

    // Puts text on the clipboard. A headless run has no clipboard but remembers the text, so
    // that what would have been pasted can be checked.
    static void setClipboardText(const std::string& text);
    // The clipboard's text: the desktop's through the hook the window view installs; without
    // one (headless runs, tests) the text last set here.
    static std::string getClipboardText();
    // The window view installs this to hand the text to the desktop's clipboard; it is called
    // at every change, not at installation (an empty clipboard is not the user's to clear).
    static void setClipboardHook(std::function<void(const std::string& text)> hook);
    static void setClipboardGetHook(std::function<std::string()> hook);

    // Starts the opener (xdg-open, or $ORV_URL_OPENER) with the address as its one argument,
    // without a shell. Only http:, https: and mailto: addresses are accepted. False when the
    // address is refused or the opener cannot be started; the opener is not waited for.
    static bool openURL(const std::string& url);
    // The checks openURL applies: the scheme, and no control characters or blanks.
    static bool isOpenableURL(const std::string& url);
    // The argument vector openURL starts: the opener and the address.
    static std::vector<std::string> openerCommand(const std::string& url);
    // Blocks until every opener started so far has exited; false when maxSeconds passed first.
    static bool waitForOpeners(double maxSeconds = 30);
};

} // namespace eng
