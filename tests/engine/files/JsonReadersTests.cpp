// Every JSON reader of the application goes through one parse with a depth limit: a file that
// nests too deeply is an error naming the file, never a stack overflow.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/files/Config.h"
#include "engine/files/FileUtils.h"
#include "engine/files/Json.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/I18n.h"
#include "engine/ui/ParticleSystem.h"

using namespace eng;

namespace {

// Gives balanced brackets, so text built from it can fail only for its depth: nested(2) is "[[]]".
std::string nested(unsigned levels) { return std::string(levels, '[') + std::string(levels, ']'); }

bool logNames(const std::string& text) {
    for (const std::string& line : log::lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(Json, NestingIsLimitedAndErrorsSayWhereAndWhy) {
    struct Case {
        std::string text;
        JsonSyntax syntax;
        const char* error; // empty: parses
    };
    // The object itself is one level, so kMaxJsonDepth - 1 arrays inside it just fit. With one
    // more, the 128th "[" opens level 129; the prefix {"a": takes bytes 0 to 4, which puts that
    // bracket at byte 5 + 127 = 132. In the trailing comma case, byte 8 is the "}" where a member
    // name was due.
    const Case cases[] = {
        {"{\"a\":" + nested(kMaxJsonDepth - 1) + "}", JsonSyntax::Strict, ""},
        {"{\"a\":" + nested(kMaxJsonDepth) + "}", JsonSyntax::Strict, "at byte 132: nested deeper than 128 levels"},
        {"{\"a\":" + std::string(200000, '['), JsonSyntax::Relaxed, "nested deeper than"},
        {"{\"a\": 1,}", JsonSyntax::Strict, "malformed JSON at byte 8"},
        {"{\"a\": 1, /* people's files */}", JsonSyntax::Relaxed, ""},
        {"", JsonSyntax::Strict, "The document is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        rapidjson::Document doc;
        std::string error;
        EXPECT_EQ(parseJson(c.text, doc, &error, c.syntax), !*c.error);
        // For the cases that parse, c.error is empty and find("") returns 0, so this check has
        // force only for the failing ones.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused text must not leave a half-built object in doc.
        EXPECT_EQ(doc.IsObject(), !*c.error);
    }
}

// `{"a":` and 200,000 "[": each reader refuses it and says which file it was.
TEST(Json, EveryReaderRefusesDeepNestingAndNamesTheFile) {
    testing_support::TempDir dir;
    // The texts reader is given a name, not a path, so it can find i18n/Deep.json only through the
    // search paths. The other readers get the full path.
    FileUtils::getInstance().setSearchPaths({dir.path()});
    log::setQuiet(true);
    const std::string deep = "{\"a\":" + std::string(200000, '[');
    struct Reader {
        const char* what;
        std::string file;
        // Wraps loaders with different results in one shape, so that the loop can treat them
        // alike; error must end up holding the message.
        std::function<bool(const std::string& path, std::string& error)> read; // true: it read the file
    };
    const std::vector<Reader> readers{
        {"configuration", "config.json",
         [](const std::string& path, std::string& error) { return Config::getInstance().load("", path, &error); }},
        {"layout", "Deep.csb",
         [](const std::string& path, std::string& error) {
             return LayoutReader::load(path, Size(1080, 1920), &error) != nullptr;
         }},
        {"sprite sheet", "sheet.json",
         [](const std::string& path, std::string& error) {
             return SpriteFrameCache::getInstance().addSpriteFramesWithFile(path, &error);
         }},
        {"particle file", "fire.json",
         [](const std::string& path, std::string& error) {
             return ui::ParticleSystem::createWithFile(path, &error) != nullptr;
         }},
        {"texts", "i18n/Deep.json",
         [](const std::string&, std::string& error) {
             const bool read = I18n::getInstance().getText("Deep", "title").has_value();
             // getText has no error parameter, so the message is taken from the log. If no line
             // names the file, error stays empty and the checks in the loop fail. The last line is
             // used, so the nesting error has to be the latest thing logged.
             if (logNames("i18n/Deep.json")) error = log::lines().back();
             return read;
         }},
    };
    // Needed before the loop, which writes the texts file one folder below the others.
    FileUtils::getInstance().createDirectory(dir / "i18n");
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        const std::string path = dir / r.file;
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(deep, path));
        std::string error;
        EXPECT_FALSE(r.read(path, error));
        EXPECT_NE(error.find(r.file), std::string::npos) << error;
        EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    }
}
