// fxlook: an FX through the application's real render pipes, headless, straight from the
// source tree (packed on the fly by fxpack, films made from their looks by lutgen).
//
//   fxlook [options] FX PHOTO|@scene OUT.png
//       the development screen's picture (the full-size pipe); the photo is cut to the
//       print's 3 : 4 first. With --preview the camera screen's picture of the same photo
//       (an NV21 frame through the preview pipe) is put beside it, and their mean colour
//       difference is printed.
//   fxlook --icon SIZE [--seed N] FX OUT.png
//       the FX's icon: the films' painted scene through the FX with the neutral film on a
//       square print (the window of the square borders), SIZE pixels a side
//   fxlook --bench [--frames N] FX...
//       milliseconds per camera preview frame (1280 x 960) of each FX on this GL
//
// Options: --film KEY (neutral), --seed N (1: the host's generator), --size lo|mid|hi (lo),
// --brightness N (0), --contrast N (100), --source DIR (the tree this program was built from).
// Pictures are borderless prints: the framed borders' frame pictures are made by the build
// (`orvelline develop` shows an FX under them).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/AtomicWrite.h"
#include "engine/gl/GLView.h"
#include "engine/image/PaintedScene.h"
#include "engine/scene/Director.h"
#include "fx/host/FXManager.h"
#include "fxlook/Develop.h"
#include "fxlook/Pictures.h"
#include "fxlook/Workspace.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string mode = "develop";
    std::string film = "neutral", size = "lo", source = ORV_SOURCE_DIR;
    int seed = 1, brightness = 0, contrast = 100, iconSize = 256, frames = 20;
    bool preview = false;
    std::vector<std::string> positional;
};

int usage() {
    std::fprintf(stderr, "usage: fxlook [--film K] [--seed N] [--size lo|mid|hi] [--brightness N]\n"
                         "              [--contrast N] [--preview] FX PHOTO|@scene OUT.png\n"
                         "       fxlook --icon SIZE [--seed N] FX OUT.png\n"
                         "       fxlook --bench [--frames N] FX...\n"
                         "       (every form takes --source DIR, the project's source tree)\n");
    return 2;
}

bool parse(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        auto number = [&](int& out) {
            if (!more) return false;
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            out = int(v);
            return *end == 0;
        };
        if (a == "--preview") o.preview = true;
        else if (a == "--film" && more) o.film = args[++i];
        else if (a == "--size" && more) o.size = args[++i];
        else if (a == "--source" && more) o.source = args[++i];
        else if (a == "--seed") { if (!number(o.seed)) return false; }
        else if (a == "--brightness") { if (!number(o.brightness)) return false; }
        else if (a == "--contrast") { if (!number(o.contrast)) return false; }
        else if (a == "--frames") { if (!number(o.frames)) return false; }
        else if (a == "--icon") { o.mode = "icon"; if (!number(o.iconSize)) return false; }
        else if (a == "--bench") o.mode = "bench";
        else if (a.rfind("--", 0) == 0) return false;
        else o.positional.push_back(a);
    }
    if (o.mode == "develop") return o.positional.size() == 3;
    if (o.mode == "icon") return o.positional.size() == 2 && o.iconSize > 0 && o.iconSize <= 2048;
    return !o.positional.empty() && o.frames > 0;
}

bool readPicture(const std::string& path, eng::Image& image) {
    std::ifstream in(path, std::ios::binary);
    const eng::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodeResult decoded = eng::decodeImage(bytes);
    if (!decoded.image) {
        std::fprintf(stderr, "fxlook: cannot read %s: %s\n", path.c_str(),
                     bytes.empty() ? "no such file" : decoded.error.c_str());
        return false;
    }
    image = eng::applyOrientation(*decoded.image, decoded.exifOrientation);
    return true;
}

bool writePicture(const eng::Image& image, const std::string& path) {
    const eng::Bytes bytes = eng::encodePNG(image);
    if (bytes.empty() || !eng::writeFileAtomically(path, bytes.data(), bytes.size(), eng::Durable::Later)) {
        std::fprintf(stderr, "fxlook: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Two pictures of one height side by side, a gap between.
eng::Image besideEachOther(const eng::Image& left, const eng::Image& right) {
    constexpr int kGap = 8;
    eng::Image sheet;
    sheet.width = left.width + kGap + right.width;
    sheet.height = std::max(left.height, right.height);
    sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 255);
    for (int y = 0; y < left.height; ++y) std::copy_n(left.row(y), left.rowBytes(), sheet.row(y));
    for (int y = 0; y < right.height; ++y)
        std::copy_n(right.row(y), right.rowBytes(), sheet.row(y) + size_t(left.width + kGap) * 4);
    return sheet;
}

// The picture in the print's shape at the size the pipes work on: the working width for "lo"
// (so neither pipe resamples it), the photo's own pixels otherwise.
eng::Image printPicture(const eng::Image& photo, const std::string& size) {
    eng::Image cut = fxlook::cropToShape(photo, 3, 4);
    if (size == "lo")
        cut = cut.width >= 900 ? fxlook::shrinkToWidth(cut, 900) : fxlook::enlarge(cut, 900, cut.height * 900 / cut.width);
    // Camera frames have even sides.
    return fxlook::region(cut, 0, 0, cut.width & ~1, cut.height & ~1);
}

int develop(const Options& o) {
    const std::string& input = o.positional[1];
    eng::Image photo;
    if (input == "@scene")
        photo = eng::paintScene(900, 1200);
    else if (!readPicture(input, photo))
        return 1;
    photo = printPicture(photo, o.size);
    FXManager::getInstance().seedRandom(uint32_t(o.seed));
    eng::Image saved = fxlook::developFullSize(photo, o.size, {o.brightness, o.contrast});
    if (saved.empty()) {
        std::fprintf(stderr, "fxlook: the full-size pipe drew nothing\n");
        return 1;
    }
    if (o.preview) {
        FXManager::getInstance().seedRandom(uint32_t(o.seed));
        const eng::Image small = fxlook::shrinkToWidth(photo, 900);
        const eng::Image seen = fxlook::developPreview(fxlook::cameraFrame(small), small.width);
        const eng::Image savedSmall = fxlook::shrinkToWidth(saved, seen.width);
        if (seen.empty() || savedSmall.height != seen.height) {
            std::fprintf(stderr, "fxlook: the preview pipe drew nothing of that shape\n");
            return 1;
        }
        std::printf("mean colour difference (CIE76) of preview and saved picture: %.2f\n",
                    fxlook::meanDeltaE(seen, savedSmall));
        saved = besideEachOther(savedSmall, seen);
    }
    return writePicture(saved, o.positional[2]) ? 0 : 1;
}

// The window of the square borders without their frame pictures, which are made at build
// time: the icon shows the FX as it lies on a square print.
const char* const kSquarePrint = "fx:setBorderRect(0, 0, 1, 1)\nfx:setBorderSize(1, 1)\n";

int icon(const Options& o, fxlook::Workspace& workspace) {
    std::string error;
    if (!workspace.packBorderScript("square-print", kSquarePrint, error) ||
        !workspace.select(o.film, o.positional[0], "square-print", error)) {
        std::fprintf(stderr, "fxlook: %s\n", error.c_str());
        return 1;
    }
    FXManager::getInstance().seedRandom(uint32_t(o.seed));
    const eng::Image saved = fxlook::developFullSize(eng::paintScene(900, 1200));
    if (saved.empty()) {
        std::fprintf(stderr, "fxlook: the full-size pipe drew nothing\n");
        return 1;
    }
    return writePicture(fxlook::shrinkToWidth(saved, o.iconSize), o.positional[1]) ? 0 : 1;
}

int bench(const Options& o, fxlook::Workspace& workspace) {
    const fxlook::Frame frame = fxlook::cameraFrame(eng::paintScene(960, 1280));
    for (const std::string& key : o.positional) {
        std::string error;
        if (!workspace.packFX(key, error) || !workspace.select(o.film, key, "none", error)) {
            std::fprintf(stderr, "fxlook: %s\n", error.c_str());
            return 1;
        }
        fxlook::PreviewStage stage(frame.width, frame.height, 960);
        if (!stage.ready()) {
            std::fprintf(stderr, "fxlook: cannot set up the preview\n");
            return 1;
        }
        stage.load();
        stage.draw(frame); // the first draw pays for the program's set-up
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < o.frames; ++i) stage.draw(frame);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / o.frames;
        std::printf("%-12s %7.1f ms per 1280 x 960 preview frame (upload, draw, read-back)\n", key.c_str(), ms);
    }
    return 0;
}

int run(const Options& o, const std::string& dataDir) {
    eng::ViewOptions vo;
    vo.width = vo.height = 16; // every picture is drawn off-screen
    std::string error;
    auto view = eng::HeadlessView::create(vo, &error);
    if (!view) {
        std::fprintf(stderr, "fxlook: no headless GL: %s\n", error.c_str());
        return 1;
    }
    eng::Director& director = eng::Director::getInstance();
    director.setOpenGLView(std::move(view));
    director.setContentScaleFactor(1); // pictures are drawn pixel for pixel

    int status = 1;
    try {
        fxlook::Workspace workspace(dataDir, o.source);
        const std::string fx = o.mode == "bench" ? "clean" : o.positional[0];
        if (workspace.packFilm(o.film, error) && workspace.packBorder("none", error) &&
            workspace.packFX(fx, error) && workspace.select(o.film, fx, "none", error)) {
            if (o.mode == "icon") status = icon(o, workspace);
            else if (o.mode == "bench") status = bench(o, workspace);
            else status = develop(o);
        } else {
            std::fprintf(stderr, "fxlook: %s\n", error.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fxlook: %s\n", e.what());
        status = 1;
    }
    director.shutdown();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(std::vector<std::string>(argv + 1, argv + argc), o)) return usage();
    if (!o.source.empty() && o.source.back() != '/') o.source += '/';

    // The application's files go to a directory of our own that is removed afterwards; the
    // engine would otherwise make the user's data directory on first use.
    std::string temp = (fs::temp_directory_path() / "fxlook-XXXXXX").string();
    if (!::mkdtemp(temp.data())) {
        std::perror("fxlook: cannot make a temporary directory");
        return 1;
    }
    ::setenv("XDG_DATA_HOME", (temp + "/xdg").c_str(), 1);
    fs::create_directories(temp + "/data");
    const int status = run(o, temp + "/data");
    std::error_code ec;
    fs::remove_all(temp, ec);
    return status;
}
