// presetgen: the shipped presets' pictures and the contact sheet of the looks.
//
//   presetgen develop [--seed N] ARGS...
//       the application's develop command (`orvelline develop ARGS...`, see its --help) with
//       the effect host's random generator seeded with N (default 1), so that FX with random
//       parts (grain, leaks, dust) give the same picture on every run
//   presetgen icon PRINT OUT.png [--side N]
//       the preset editor's icon of a developed print: N x N (350), the print centred on a
//       transparent ground
//   presetgen clear WxH OUT.png
//       a transparent picture (the frame of the build's banner border)
//   presetgen presets CATALOGUE.db
//       the factory presets, one a line: id, name, film, FX and border names, tab-separated,
//       in the order the preset browser lists them
//   presetgen sheet OUT.jpg [--columns N] (PRINT TITLE CAPTION)...
//       the contact sheet: the prints in a grid of N columns (5), each with its two lines
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "develop/command/DevelopCommand.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"
#include "fx/host/FXManager.h"
#include "presetgen/Pictures.h"
#include "presetgen/Sheet.h"
#include "storage/db/SqLiteManager.h"

namespace {

int usage() {
    std::fputs("usage: presetgen develop [--seed N] ARGS...\n"
               "       presetgen icon PRINT OUT.png [--side N]\n"
               "       presetgen clear WxH OUT.png\n"
               "       presetgen presets CATALOGUE.db\n"
               "       presetgen sheet OUT.jpg [--columns N] (PRINT TITLE CAPTION)...\n",
               stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "presetgen: %s\n", message.c_str());
    return 1;
}

bool parseNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    return x != std::string::npos && parseNumber(text.substr(0, x), width) &&
           parseNumber(text.substr(x + 1), height) && width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

bool readPicture(const std::string& path, eng::Image& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const eng::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodeResult decoded = eng::decodeImage(bytes);
    if (!decoded.image) {
        error = path + ": " + decoded.error;
        return false;
    }
    out = eng::applyOrientation(*decoded.image, decoded.exifOrientation);
    return true;
}

bool writeBytes(const std::string& path, const eng::Bytes& bytes) {
    return !bytes.empty() && eng::writeFileAtomically(path, bytes.data(), bytes.size(), eng::Durable::Later);
}

// --- develop

int develop(std::vector<std::string> args) {
    int seed = 1;
    if (args.size() >= 2 && args[0] == "--seed") {
        if (!parseNumber(args[1], seed) || seed < 0) return fail("--seed takes a whole number from 0");
        args.erase(args.begin(), args.begin() + 2);
    }
    // The host reads its cache-control scripts from the asset root when it is made, so the
    // files are pointed where the command will point them before the host is made and seeded.
    eng::FileUtils& files = eng::FileUtils::getInstance();
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--assets") files.setAssetRoot(args[i + 1]);
        if (args[i] == "--data-dir") files.setWritablePath(args[i + 1]);
    }
    try {
        FXManager::getInstance().seedRandom(uint32_t(seed));
    } catch (const std::exception& e) {
        return fail(std::string("the effect host cannot start: ") + e.what());
    }
    return runDevelop(args);
}

// --- pictures

int icon(const std::vector<std::string>& args) {
    int side = 350;
    if (args.size() == 4 && args[2] == "--side") {
        if (!parseNumber(args[3], side) || side <= 0 || side > 4096) return usage();
    } else if (args.size() != 2) {
        return usage();
    }
    eng::Image print;
    std::string error;
    if (!readPicture(args[0], print, error)) return fail(error);
    if (!writeBytes(args[1], eng::encodePNG(presetgen::iconOf(print, side)))) return fail("cannot write " + args[1]);
    return 0;
}

int clear(const std::vector<std::string>& args) {
    int width = 0, height = 0;
    if (args.size() != 2 || !parseSize(args[0], width, height)) return usage();
    if (!writeBytes(args[1], eng::encodePNG(presetgen::clearPicture(width, height))))
        return fail("cannot write " + args[1]);
    return 0;
}

// --- the catalogue

int presets(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    try {
        SqLiteManager catalogue(args[0]);
        std::vector<Favorite> list;
        if (!catalogue.getAllFavorites(list, "factory")) return fail("the catalogue " + args[0] + " cannot list presets");
        for (const Favorite& preset : list) {
            // An effect the catalogue no longer has is listed with an empty name.
            Film film;
            Fx fx;
            Border border;
            catalogue.getFilmByID(film, preset.film);
            catalogue.getFXByID(fx, preset.fx);
            catalogue.getBorderByID(border, preset.border);
            std::printf("%s\t%s\t%s\t%s\t%s\n", preset.id.c_str(), preset.name.c_str(), film.name.c_str(),
                        fx.name.c_str(), border.name.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        return fail("cannot open the catalogue " + args[0] + ": " + e.what());
    }
}

// --- the contact sheet

int sheet(std::vector<std::string> args) {
    if (args.empty()) return usage();
    const std::string out = args[0];
    args.erase(args.begin());
    presetgen::SheetLayout layout;
    if (args.size() >= 2 && args[0] == "--columns") {
        if (!parseNumber(args[1], layout.columns) || layout.columns <= 0) return usage();
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args.size() % 3 != 0) return usage();
    std::vector<presetgen::SheetTile> tiles;
    for (size_t i = 0; i < args.size(); i += 3) {
        presetgen::SheetTile tile;
        std::string error;
        if (!readPicture(args[i], tile.print, error)) return fail(error);
        tile.title = args[i + 1];
        tile.caption = args[i + 2];
        tiles.push_back(std::move(tile));
    }
    const eng::Image picture = presetgen::contactSheet(tiles, layout);
    if (picture.empty()) return fail("no font for the sheet's texts");
    if (!writeBytes(out, eng::encodeJPEG(picture, 88))) return fail("cannot write " + out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "develop") return develop(args);
    if (command == "icon") return icon(args);
    if (command == "clear") return clear(args);
    if (command == "presets") return presets(args);
    if (command == "sheet") return sheet(args);
    return usage();
}
