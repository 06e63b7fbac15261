#include "app/shell/Options.h"

#include <cstdio>
#include <cstdlib>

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
           "  --set KEY=VALUE   override a configuration value\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(o.assetDir)) return false;
        } else if (a == "--size") {
            std::string s;
            if (!value(s)) return false;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 16 || h < 16 ||
                w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT in pixels, for example 540x960";
                return false;
            }
            o.width = w, o.height = h;
        } else if (a == "--set") {
            std::string kv;
            if (!value(kv)) return false;
            size_t eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set takes KEY=VALUE";
                return false;
            }
            o.settings.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            o.positional.push_back(a);
        }
    }
    if (o.headless && o.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    return true;
}
