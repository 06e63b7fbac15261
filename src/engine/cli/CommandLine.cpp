/*
 * Matches the words of a command line against a table of options, each holding either a bool to
 * set or a function that takes a value. Declaring fills the table, and read then walks the words
 * once, from left to right. The table keeps pointers and references to the caller's variables, so
 * these must outlive the last read.
 */
#include "engine/cli/CommandLine.h"

#include <charconv>

namespace eng {

void CommandLine::flag(std::initializer_list<const char*> names, bool& target) {
    options_.push_back({{names.begin(), names.end()}, &target, {}});
}

void CommandLine::text(std::initializer_list<const char*> names, std::string& target) {
    value(names, [&target](const std::string& v, std::string&) {
        target = v;
        return true;
    });
}

void CommandLine::value(std::initializer_list<const char*> names, Take take) {
    options_.push_back({{names.begin(), names.end()}, nullptr, std::move(take)});
}

const CommandLine::Option* CommandLine::find(const std::string& word) const {
    // If a name is declared twice, the earlier declaration wins.
    for (const Option& o : options_)
        for (const std::string& name : o.names)
            if (name == word) return &o;
    return nullptr;
}

bool CommandLine::read(const std::vector<std::string>& args, std::vector<std::string>& operands,
                       std::string& error) const {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (const Option* o = find(word)) {
            if (o->flag) {
                *o->flag = true;
                continue;
            }
            if (i + 1 >= args.size()) {
                error = word + " needs a value";
                return false;
            }
            std::string why;
            // The increment consumes the value, so it is never looked up as an option itself. When
            // a value is refused, targets set by earlier words keep what they were given.
            if (!o->take(args[++i], why)) {
                error = word + " takes " + why;
                return false;
            }
        } else if (word == "-") {
            // Nothing reads standard input or writes standard output; a file of that name
            // would surprise whoever meant the streams.
            error = "- (standard input or output) is not supported: name a file (./- for one called -)";
            return false;
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else {
            operands.push_back(word);
        }
    }
    return true;
}

CommandLine::Take wholeNumber(int& target, int low, int high) {
    return [&target, low, high](const std::string& text, std::string& error) {
        const char* end = text.data() + text.size();
        int n = 0;
        auto [ptr, ec] = std::from_chars(text.data(), end, n);
        // Parsing must reach the end of the text: "12x" yields 12 but stops at the x and is
        // refused. A number too large for int shows up in ec. On any failure target keeps its old
        // value.
        if (text.empty() || ec != std::errc() || ptr != end || n < low || n > high) {
            error = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        }
        target = n;
        return true;
    };
}

} // namespace eng
