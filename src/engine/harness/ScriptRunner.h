#pragma once
// Scripted runs: drives the application on the stepped clock from a text file, one command
// a line ("#" starts a comment). Commands touch widgets by name path through the real input
// path, press the back key, type, wait, take screenshots and check what is on screen. The
// application adds its own checks (for example the settings) with addCommand().
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/gl/Input.h"

namespace eng {

class Node;

class ScriptRunner {
public:
    ScriptRunner();

    // A command gets the words after its name (`args`) and the rest of the line after the
    // name (`rest`); it returns an empty string on success or the failure's message.
    using Command = std::function<std::string(const std::vector<std::string>& args, const std::string& rest)>;
    void addCommand(const std::string& name, Command command);

    // Runs a whole script; false on the first failing line (its message in error()).
    bool runFile(const std::string& path);
    bool runText(const std::string& text, const std::string& sourceName = "script");
    // Runs one line; the empty string on success. Once the application has ended (Director::end)
    // every command fails.
    std::string runLine(const std::string& line);
    const std::string& error() const { return error_; }

    // Finds a node by a path of names separated by "/", each searched among the descendants
    // of the previous one, starting at the running scene; the topmost visible match wins.
    static Node* findNode(const std::string& path);
    // The scene graph as JSON: type, name, visibility, position, size, world rectangle, text.
    static std::string dumpScene();

private:
    std::map<std::string, Command> commands_;
    std::string error_;
};

// Splits a line into words; double quotes group words ("a b"), backslash escapes a quote.
std::vector<std::string> splitWords(const std::string& line);

// A touch at a point in design coordinates, through the view's frame coordinates and the
// director, as the window's mouse goes: what the script's taps and drags send.
void sendTouch(InputEvent::Type type, Vec2 design);

} // namespace eng
