/*
 * Expands include lines in shader text by recursion. resolveIncludes makes a fresh Resolver for
 * each call; its expand copies ordinary lines through and, where includedName recognises an
 * include, loads the snippet and expands that text in turn. open and inserted are shared by all
 * levels of the recursion, so cycles and repeats are noticed however deep they occur. The first
 * error ends the whole expansion, and out stays unchanged.
 */
#include "fxpack/ShaderIncludes.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace fxpack {

namespace {

// The snippet named by a line that holds only `#include "name"` (blanks around the parts, a
// trailing carriage return); nullopt for any other line. Read by hand, one pass: the standard
// library's patterns recurse once per character and overflow the stack on a long line.
std::optional<std::string> includedName(const std::string& line) {
    // i is the read position. In #include "noise.glsl" the first quote is at 9 and close is 20, so
    // the name is the 10 characters from position 10, and i ends at 21, the length of the line.
    size_t i = 0;
    auto skipBlanks = [&] {
        const size_t from = i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        return i > from;
    };
    skipBlanks();
    if (i >= line.size() || line[i] != '#') return std::nullopt;
    ++i;
    skipBlanks();
    if (line.compare(i, 7, "include") != 0) return std::nullopt;
    i += 7;
    // At least one blank must stand between include and the quote; otherwise the line counts as
    // ordinary text and is copied through.
    if (!skipBlanks() || i >= line.size() || line[i] != '"') return std::nullopt;
    const size_t close = line.find('"', i + 1);
    if (close == std::string::npos) return std::nullopt;
    std::string name = line.substr(i + 1, close - i - 1);
    i = close + 1;
    skipBlanks();
    if (i < line.size() && line[i] == '\r') ++i;
    if (i != line.size()) return std::nullopt;
    return name;
}

struct Resolver {
    std::string sharedDir;
    std::set<std::string> inserted;  // once per top-level shader
    std::vector<std::string> open;   // the chain being expanded, for cycles
    std::string error;

    bool expand(const std::string& text, const std::string& where, std::string& out) {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::optional<std::string> included = includedName(line);
            if (!included) {
                out += line;
                // getline sets eof when the last line has no line break, so none is added there
                // and text without includes comes out unchanged.
                if (!in.eof()) out += '\n';
                continue;
            }
            const std::string& name = *included;
            const std::string at = (where.empty() ? "line " : where + ":") + std::to_string(number);
            if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
                error = at + ": include \"" + name + "\" must be a bare file name of the shared folder";
                return false;
            }
            for (const std::string& o : open)
                if (o == name) {
                    error = at + ": include cycle through \"" + name + "\"";
                    return false;
                }
            // Reached when the snippet was fully expanded earlier, for instance when two snippets
            // both include a third: the second include line leaves nothing in the output.
            if (inserted.count(name)) continue;
            if (sharedDir.empty()) {
                error = at + ": includes \"" + name + "\" but no shared folder was given";
                return false;
            }
            std::ifstream file(sharedDir + "/" + name, std::ios::binary);
            if (!file) {
                error = at + ": cannot read \"" + name + "\" from " + sharedDir;
                return false;
            }
            std::ostringstream snippet;
            snippet << file.rdbuf();
            open.push_back(name);
            std::string expanded;
            if (!expand(snippet.str(), name, expanded)) return false;
            open.pop_back();
            inserted.insert(name);
            out += expanded;
            // Without this line break the shader line after the include would be joined to the
            // last line of the snippet.
            if (!expanded.empty() && expanded.back() != '\n') out += '\n';
        }
        return true;
    }
};

} // namespace

bool resolveIncludes(const std::string& source, const std::string& sharedDir, std::string& out, std::string& error) {
    Resolver resolver;
    resolver.sharedDir = sharedDir;
    std::string result;
    if (!resolver.expand(source, "", result)) {
        error = resolver.error;
        return false;
    }
    out = std::move(result);
    return true;
}

} // namespace fxpack
