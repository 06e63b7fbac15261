#include "develop/command/DevelopOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

const char* developUsageText() {
    return "usage: orvelline develop IN... -o OUT [--preset ID | --film KEY --fx KEY --border KEY]\n"
           "                         [--size lo|mid|hi] [--brightness N] [--contrast N]\n"
           "                         [--format jpg|png] [--data-dir DIR] [--assets DIR] [--times]\n"
           "\n"
           "Develops photos (JPEG, PNG or WebP) through a film, an FX and a border, as saving does.\n"
           "\n"
           "  -o OUT            the developed picture for one photo: JPEG or PNG by OUT's extension;\n"
           "                    for several photos (or when OUT is a directory) the directory they\n"
           "                    go into, each named after its photo\n"
           "  --preset ID       the effects of this preset (default: the current preset)\n"
           "  --film KEY        this film instead of the preset's; likewise --fx and --border\n"
           "  --size S          the print size the border provides: lo, mid or hi (default hi)\n"
           "  --brightness N    -50 to 50 (default 0)\n"
           "  --contrast N      50 to 150 (default 100)\n"
           "  --format F        jpg or png for pictures written into a directory (default jpg)\n"
           "  --data-dir DIR    writable directory with the catalogue and effects, installed on\n"
           "                    first use (default $XDG_DATA_HOME/orvelline)\n"
           "  --assets DIR      asset root (default: the built assets)\n"
           "  --times           print when each phase of the run ended on standard error\n"
           "\n"
           "JPEG output keeps the photo's EXIF, with the orientation reset and the effect keys\n"
           "and the date of development added. The exit status is 0 when every photo was\n"
           "developed, 1 when one was not, 2 for a malformed command line.\n";
}

bool formatFromExtension(const std::string& path, PictureFormat& format) {
    const std::string name = lowerCase(path);
    if (endsWith(name, ".jpg") || endsWith(name, ".jpeg")) {
        format = PictureFormat::JPEG;
        return true;
    }
    if (endsWith(name, ".png")) {
        format = PictureFormat::PNG;
        return true;
    }
    return false;
}

bool parseDevelopOptions(const std::vector<std::string>& args, DevelopOptions& o, std::string& error) {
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
        auto number = [&](int& out, int low, int high) {
            std::string text;
            if (!value(text)) return false;
            if (!parseInt(text, out) || out < low || out > high) {
                error = a + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high);
                return false;
            }
            return true;
        };
        if (a == "-h" || a == "--help") o.help = true;
        else if (a == "--times") o.times = true;
        else if (a == "-o" || a == "--output") {
            if (!value(o.output)) return false;
        } else if (a == "--preset") {
            if (!value(o.preset)) return false;
        } else if (a == "--film") {
            if (!value(o.film)) return false;
        } else if (a == "--fx") {
            if (!value(o.fx)) return false;
        } else if (a == "--border") {
            if (!value(o.border)) return false;
        } else if (a == "--size") {
            if (!value(o.size)) return false;
            if (o.size != "lo" && o.size != "mid" && o.size != "hi") {
                error = "--size takes lo, mid or hi";
                return false;
            }
        } else if (a == "--brightness") {
            if (!number(o.brightness, -50, 50)) return false;
        } else if (a == "--contrast") {
            if (!number(o.contrast, 50, 150)) return false;
        } else if (a == "--format") {
            std::string f;
            if (!value(f)) return false;
            if (f == "jpg" || f == "jpeg") o.batchFormat = PictureFormat::JPEG;
            else if (f == "png") o.batchFormat = PictureFormat::PNG;
            else {
                error = "--format takes jpg or png";
                return false;
            }
            o.formatGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(o.assetDir)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            o.inputs.push_back(a);
        }
    }
    if (o.help) return true;
    if (o.inputs.empty()) {
        error = "no photo to develop";
        return false;
    }
    if (o.output.empty()) {
        error = "-o OUT is missing";
        return false;
    }
    return true;
}
