// Constants have one style of name, kName, in src/ and tools/: a constant in CAPS or in plain
// camel case reads as a macro or a variable to the next reader.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// The name a constexpr declaration on this line gives, when it is not of the kName style.
std::string offName(const std::string& line) {
    static const std::regex declaration(R"(\bconstexpr\b[^=(;{"]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*(=|\[|\{))");
    static const std::regex style(R"(^k[A-Z0-9])");
    std::smatch match;
    if (!std::regex_search(line, match, declaration)) return {};
    const std::string name = match[1];
    return name == "operator" || std::regex_search(name, style) ? std::string() : name;
}

// "FILE:LINE: NAME" for every constant below `root` that is named otherwise.
std::vector<std::string> offNames(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string name = offName(line);
            if (!name.empty())
                found.push_back(fs::relative(entry.path(), root).generic_string() + ":" + std::to_string(number) + ": " +
                                name);
        }
    }
    return found;
}

} // namespace

TEST(ConstantNames, TellsTheKStyleFromTheOthers) {
    struct Case {
        const char* line;
        const char* off; // the name found wrong; empty when the line is in style or no constant
    };
    const Case cases[] = {
        {"inline constexpr const char* kEventShown = \"shown\";", ""},
        {"    static constexpr int kInvalidId = -1;", ""},
        {"constexpr char kBase64[] = \"AB\";", ""},
        {"constexpr std::array<int, 2> kSizes{1, 2};", ""},
        {"inline constexpr const char* CAMERA_EVENT = \"camera\";", "CAMERA_EVENT"},
        {"constexpr int workerCount = 4;", "workerCount"},
        {"    constexpr double eps = 1e-9;", "eps"},
        {"template <> struct Code<int> { static constexpr const char* code = \"I\"; };", "code"},
        {"constexpr int square(int x) { return x * x; }", ""},
        {"    if constexpr (sizeof(T) == 4) x = 1;", ""},
        {"    constexpr bool operator==(const Size&) const = default;", ""},
        {"    constexpr float& operator[](int i) { return v[i]; }", ""},
        {"const int n = 32;", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(offName(c.line), c.off) << c.line;
}

TEST(ConstantNames, TheSourceTreeNamesItsConstantsInTheKStyle) {
    for (const char* folder : {"src", "tools"}) {
        const fs::path root = fs::path(testing_support::sourceDir()) / folder;
        ASSERT_TRUE(fs::is_directory(root)) << root;
        EXPECT_EQ(offNames(root), std::vector<std::string>{}) << folder;
    }
}
