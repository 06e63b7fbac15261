#pragma once
// One reader for every command line of the project: a program declares its options in a table
// and the reader applies the words to it. An option's value is always the next word, whatever
// it starts with ("--brightness -20"); any other word that starts with "-" is refused, and the
// rest are operands, in order.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {

class CommandLine {
public:
    // Takes the value; false, with `error` set to what the option takes, when it is wrong.
    using Take = std::function<bool(const std::string& value, std::string& error)>;

    // An option without a value: sets `target`.
    void flag(std::initializer_list<const char*> names, bool& target);
    // An option with a value stored as given.
    void text(std::initializer_list<const char*> names, std::string& target);
    // An option with a value that `take` checks and stores.
    void value(std::initializer_list<const char*> names, Take take);

    // Reads `args` against the table; the words that are not options go to `operands`. False,
    // with `error` naming the word, on the first that cannot be read.
    bool read(const std::vector<std::string>& args, std::vector<std::string>& operands, std::string& error) const;

private:
    struct Option {
        std::vector<std::string> names;
        bool* flag = nullptr; // a flag sets this; an option with a value has `take`
        Take take;
    };
    const Option* find(const std::string& word) const;

    std::vector<Option> options_;
};

// A whole number from `low` to `high`, as --brightness and --contrast take it.
CommandLine::Take wholeNumber(int& target, int low, int high);

} // namespace eng
