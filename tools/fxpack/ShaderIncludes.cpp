#include "fxpack/ShaderIncludes.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace fxpack {

namespace {

struct Resolver {
    std::string sharedDir;
    std::set<std::string> inserted;  // once per top-level shader
    std::vector<std::string> open;   // the chain being expanded, for cycles
    std::string error;

    bool expand(const std::string& text, const std::string& where, std::string& out) {
        static const std::regex includeLine(R"re(^[ \t]*#[ \t]*include[ \t]+"([^"]*)"[ \t]*\r?$)re");
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_match(line, m, includeLine)) {
                out += line;
                if (!in.eof()) out += '\n';
                continue;
            }
            const std::string name = m[1];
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
