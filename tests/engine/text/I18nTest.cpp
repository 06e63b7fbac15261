// Texts by language from "i18n/" files: the device's language, the "en" fallback, and every
// way a file can fail to give a text (the caller then keeps its layout's text).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/text/I18n.h"

using namespace eng;

namespace {

class I18nTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().createDirectory(dir / "i18n");
        FileUtils::getInstance().setSearchPaths({dir.path()});
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
    }
    void write(const std::string& name, const std::string& json) {
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(json, dir / ("i18n/" + name + ".json")));
    }
    testing_support::TempDir dir;
};

} // namespace

TEST_F(I18nTest, LanguageMemberThenEnglishThenNothing) {
    write("Dialog", R"({"en": {"title": "Delete?", "ok": "Yes", "cancel": "No"},
                        "de": {"title": "Löschen?", "ok": "Ja"},
                        "fr": "not an object",
                        "it": {"title": 7}})");
    struct Case {
        const char* locale;
        const char* key;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "title", "Löschen?"},
        {"de_DE.UTF-8", "cancel", std::nullopt}, // the language has no such key: no text, not English
        {"en_GB.UTF-8", "cancel", "No"},
        {"pt_BR.UTF-8", "ok", "Yes"},            // no member for the language: "en"
        {"C", "title", "Delete?"},
        {"fr_FR.UTF-8", "title", std::nullopt},  // the member is there but is no object
        {"it_IT.UTF-8", "title", std::nullopt},  // a value that is not a string
        {"de_DE.UTF-8", "missing", std::nullopt},
    };
    for (const Case& c : cases) {
        setenv("LANG", c.locale, 1);
        EXPECT_EQ(I18n::getInstance().getText("Dialog", c.key), c.want) << c.locale << " " << c.key;
    }
    setenv("LANG", "de_DE.UTF-8", 1);
    auto all = I18n::getInstance().getTexts("Dialog");
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all["ok"], "Ja");
    // The name may already carry the file's extension.
    EXPECT_EQ(I18n::getInstance().getText("Dialog.json", "ok"), "Ja");
}

TEST_F(I18nTest, FilesThatGiveNoText) {
    setenv("LANG", "en_US.UTF-8", 1);
    write("Array", R"([{"en": {"title": "x"}}])");
    write("Broken", R"({"en": {"title": "x")");
    write("Trailing", R"({"en": {"title": "x"}} junk)");
    write("NoEnglish", R"({"de": {"title": "x"}})");
    write("Empty", "");
    for (const char* name : {"Array", "Broken", "Trailing", "NoEnglish", "Empty", "Missing"}) {
        EXPECT_EQ(I18n::getInstance().getText(name, "title"), std::nullopt) << name;
        EXPECT_TRUE(I18n::getInstance().getTexts(name).empty()) << name;
    }
}

TEST_F(I18nTest, ParsedOnceUntilTheCacheIsCleared) {
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(I18n::getInstance().getText("Late", "title"), std::nullopt);
    // A file that was missing is looked for again: a search path added later may bring it.
    write("Late", R"({"en": {"title": "first"}})");
    EXPECT_EQ(I18n::getInstance().getText("Late", "title"), "first");
    write("Late", R"({"en": {"title": "second"}})");
    EXPECT_EQ(I18n::getInstance().getText("Late", "title"), "first");
    I18n::getInstance().clearCache();
    EXPECT_EQ(I18n::getInstance().getText("Late", "title"), "second");
}
