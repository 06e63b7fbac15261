#pragma once
// The texts of the host's own notices (exporting and sharing), in the device's language:
// English, German, French or Spanish, English for any other.
#include <string>

namespace linuxhost {

enum class HostText {
    Exported,      // {} is where the copy went
    ExportFailed,  // {} is the reason
    PictureMissing,
    NotAPicture,   // the name handed over is not one of the gallery's pictures
    Shared,
    NoApplication,
    ShareFailed,   // {} is the reason
};

// The text in `language` (a two-letter code) with "{}" replaced by `detail`.
std::string hostTextIn(const std::string& language, HostText text, const std::string& detail = {});
// The same in the device's current language.
std::string hostText(HostText text, const std::string& detail = {});

} // namespace linuxhost
