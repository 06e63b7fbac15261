// Arrows point down only: the engine never includes the application's folders or the host,
// and storage never includes GL or the user interface. The build keeps a folder from headers
// of libraries it does not link; this keeps a CMake file from linking upwards.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// A source file falls under a rule when its path below src/ starts with folder, and breaks it when
// an include path starts with one of forbidden. The match is from the first character: ui/ does
// not catch engine/ui/Widget.h, so storage/ lists both.
struct Rule {
    std::string folder;                 // below src/
    std::vector<std::string> forbidden; // include paths that start so
};

const std::vector<Rule>& rules() {
    static const std::vector<Rule> layers = {
        {"engine/",
         {"app/", "storage/", "fx/", "camera/", "develop/", "presets/", "gallery/", "shop/", "ui/", "host/"}},
        {"storage/",
         {"engine/gl/", "engine/scene/", "engine/text/", "engine/ui/", "engine/layout/", "ui/", "GLES2/", "GLES3/",
          "EGL/", "GL/", "SDL2/", "SDL.h"}},
    };
    return layers;
}

// "FILE:LINE: #include ..." for every include below srcDir that breaks a rule.
std::vector<std::string> violations(const fs::path& srcDir) {
    // The anchor allows nothing but blanks before the hash, so an include quoted inside a //
    // comment is no match. Group 1 is the path without its quotes or brackets.
    static const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(srcDir)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        // Forward slashes on each platform, since the rule folders and the expected reports are
        // written with them.
        const std::string relative = fs::relative(entry.path(), srcDir).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include))
                continue;
            const std::string target = match[1];
            for (const Rule& rule : rules()) {
                // rfind from position 0 can match at the start alone, which makes it a starts-with
                // test.
                if (relative.rfind(rule.folder, 0) != 0)
                    continue;
                for (const std::string& prefix : rule.forbidden)
                    if (target.rfind(prefix, 0) == 0)
                        found.push_back(relative + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // violations() opens the file.
    std::ofstream(file) << text;
}

} // namespace

TEST(Layering, FindsUpwardIncludesAndOnlyThose) {
    testing_support::TempDir dir;
    const fs::path src = dir.path();
    write(src / "engine/ui/Button.cpp",
          "#include \"engine/scene/Node.h\"\n#include \"app/events/Events.h\"\n#include <vector>\n");
    write(src / "engine/gl/headless/View.h", "  #  include <storage/db/Catalogue.h>\n");
    write(src / "engine/base/Note.h", "// #include \"host/Host.h\" is what the engine never does\n");
    write(src / "storage/db/Catalogue.cpp",
          "#include \"engine/files/FileUtils.h\"\n#include \"engine/gl/GL.h\"\n#include <GLES2/gl2.h>\n");
    write(src / "storage/files/Bundles.h", "#include \"engine/ui/Widget.h\"\n");
    // No rule has app/ as its folder, so both includes are allowed.
    write(src / "app/shell/App.cpp", "#include \"engine/gl/GL.h\"\n#include \"storage/db/Catalogue.h\"\n");
    // Skipped for its extension, although the include would break the engine/ rule in a source
    // file.
    write(src / "engine/ui/README.md", "#include \"app/shell/App.h\"\n");

    const std::vector<std::string> expected = {
        "engine/gl/headless/View.h:1:   #  include <storage/db/Catalogue.h>",
        "engine/ui/Button.cpp:2: #include \"app/events/Events.h\"",
        "storage/db/Catalogue.cpp:2: #include \"engine/gl/GL.h\"",
        "storage/db/Catalogue.cpp:3: #include <GLES2/gl2.h>",
        "storage/files/Bundles.h:1: #include \"engine/ui/Widget.h\"",
    };
    EXPECT_EQ(violations(src), expected);
}

TEST(Layering, TheSourceTreeIncludesDownwardsOnly) {
    const fs::path src = fs::path(testing_support::sourceDir()) / "src";
    // Without engine/ below src, the engine rule would have no files to check and the test could
    // pass for nothing.
    ASSERT_TRUE(fs::is_directory(src / "engine")) << src;
    EXPECT_EQ(violations(src), std::vector<std::string>{});
}
