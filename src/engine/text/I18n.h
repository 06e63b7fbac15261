#pragma once
// Fixed texts by language. Each screen or dialog has a file "i18n/" + name + ".json" (found
// through the search paths): a JSON object whose members are language codes, each an object
// of text keys and strings. The member named by the device's language is used, or "en" when
// the file has no member of that name. A missing file, language or key gives no text, and
// the caller keeps the layout's own. Files are parsed once and kept.
#include <map>
#include <optional>
#include <string>

namespace eng {

class I18n {
public:
    static I18n& getInstance();

    // `name` is the screen's or dialog's name ("GalleryScene"); a name that already ends in
    // ".json" is taken as the file name.
    std::optional<std::string> getText(const std::string& name, const std::string& key);
    // Every string of the chosen language (empty when there is none).
    std::map<std::string, std::string> getTexts(const std::string& name);

    static std::string pathFor(const std::string& name);
    // Forgets the parsed files (texts installed at run time are then read again).
    void clearCache() { files_.clear(); }

private:
    I18n() = default;
    // One parsed file: for each member, its strings, or nothing when it is not an object.
    using Member = std::optional<std::map<std::string, std::string>>;
    struct File {
        bool isObject = false;
        std::map<std::string, Member> languages;
    };
    const std::map<std::string, std::string>* chosen(const std::string& name);

    std::map<std::string, File> files_;
};

} // namespace eng
