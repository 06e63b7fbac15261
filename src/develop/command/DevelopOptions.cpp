/*
 * Turns the words of the develop command line into a DevelopOptions and supplies the usage text.
 * parseDevelopOptions first ties each option to a field or a small checking function, then one
 * read over the words collects the photos as well, and last come the checks that need the whole
 * line. Whether the output suits the photos is left to planOutputs, which calls
 * formatFromExtension on the output name.
 */
#include "develop/command/DevelopOptions.h"

#include <algorithm>
#include <cctype>

namespace {

// std::tolower is defined only for unsigned char values and EOF, so the lambda takes each char as
// unsigned; a byte of a UTF-8 name could be negative as a plain char.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The size test must come first because the subtraction is unsigned: for "a" and ".jpg" it would
// wrap round and compare would throw std::out_of_range.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

const char* developUsageText() {
    return "usage: orvelline develop IN... -o OUT [--preset ID | --film KEY --fx KEY --border KEY]\n"
           "                         [--size lo|mid|hi] [--brightness N] [--contrast N]\n"
           "                         [--format jpg|png] [--data-dir DIR] [--assets DIR]\n"
           "                         [--set KEY=VALUE]... [--times]\n"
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
           "  --set KEY=VALUE   override a configuration value\n"
           "  --times           print when each phase of the run ended on standard error\n"
           "\n"
           "JPEG output keeps the photo's EXIF, with the orientation reset and the effect keys\n"
           "and the date of development added. The exit status is 0 when every photo was\n"
           "developed, 1 when one was not, 2 for a malformed command line.\n";
}

// Writes format only on success. The dot is part of the match, so "Trip.JPEG" gives JPEG and
// "tripjpg" gives false.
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
    eng::CommandLine line;
    eng::addCommonOptions(line, o.common);
    line.flag({"--times"}, o.times);
    line.text({"-o", "--output"}, o.output);
    line.text({"--preset"}, o.preset);
    line.text({"--film"}, o.film);
    line.text({"--fx"}, o.fx);
    line.text({"--border"}, o.border);
    // A refused word leaves o.size as it was and puts the accepted words in why.
    line.value({"--size"}, [&o](const std::string& size, std::string& why) {
        if (size != "lo" && size != "mid" && size != "hi") {
            why = "lo, mid or hi";
            return false;
        }
        o.size = size;
        return true;
    });
    line.value({"--brightness"}, eng::wholeNumber(o.brightness, -50, 50));
    line.value({"--contrast"}, eng::wholeNumber(o.contrast, 50, 150));
    line.value({"--format"}, [&o](const std::string& f, std::string& why) {
        if (f == "jpg" || f == "jpeg") o.batchFormat = PictureFormat::JPEG;
        else if (f == "png") o.batchFormat = PictureFormat::PNG;
        else {
            why = "jpg or png";
            return false;
        }
        // Tells an explicit --format jpg from the JPEG default. For a single photo, planOutputs
        // accepts -o a.png without --format but rejects it with --format jpg.
        o.formatGiven = true;
        return true;
    });
    if (!line.read(args, o.inputs, error)) return false;
    // Help wins over the two checks below, so --help alone succeeds with no inputs and no output.
    // Callers must look at common.help before planOutputs, which takes the first input and the
    // last character of the output.
    if (o.common.help) return true;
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
