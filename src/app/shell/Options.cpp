/*
 * Turns the command line into Options by registering a target for each option with a CommandLine,
 * which then reads the arguments. Rules that concern several options are checked after the
 * reading, when all values are known.
 */
#include "app/shell/Options.h"

#include <cstdio>

const char* usageText() {
    return "usage: orvelline [--data-dir DIR] [--assets DIR] [--size WxH] [--set KEY=VALUE]...\n"
           "       orvelline --headless --script FILE [options]\n"
           "       orvelline develop IN... -o OUT [options]   (orvelline develop --help)\n"
           "\n"
           "  --headless        run without a window on the stepped clock (needs --script)\n"
           "  --script FILE     run the commands of FILE (see the README) and exit\n"
           "  --data-dir DIR    writable directory (default $XDG_DATA_HOME/orvelline)\n"
           "  --assets DIR      asset root (default: the built assets)\n"
           "  --size WxH        frame size in pixels (default 540x960)\n"
           "  --camera NAME     auto, demo, v4l2:/dev/videoN, pipewire or file:PATH (default:\n"
           "                    the configuration's camera.source, auto)\n"
           "  --set KEY=VALUE   override a configuration value\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    eng::CommandLine line;
    eng::addCommonOptions(line, o.common);
    line.flag({"--headless"}, o.headless);
    line.text({"--script"}, o.script);
    line.text({"--camera"}, o.camera);
    line.value({"--size"}, [&o](const std::string& s, std::string& why) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // A count of 3 means number, character, number and nothing behind them: "540x960" gives 3,
        // while "540x960px" also fills extra and gives 4. Both sides must lie between 16 and 8192.
        if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 16 || h < 16 ||
            w > 8192 || h > 8192) {
            why = "WIDTHxHEIGHT in pixels, for example 540x960";
            return false;
        }
        // Stored only after the whole text has passed, so a malformed size leaves the earlier
        // width and height alone.
        o.width = w, o.height = h;
        return true;
    });
    std::vector<std::string> operands;
    if (!line.read(args, operands, error)) return false;
    if (!operands.empty()) {
        error = "unexpected argument " + operands.front();
        return false;
    }
    // --help is let through without a script, so that asking for the usage text is not answered
    // with this error.
    if (o.headless && o.script.empty() && !o.common.help) {
        error = "--headless needs --script FILE";
        return false;
    }
    return true;
}
