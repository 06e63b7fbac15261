// framegen: instant-film frame pictures, border scripts and icons from a written description.
//
//   framegen frames DESC.json KEY OUTDIR [--quality Q]
//       OUTDIR/frame_thumb.webp, frame_lo.webp, frame_mid.webp, frame_hi.webp
//   framegen icon DESC.json KEY OUT.png [--size N]      the catalogue icon (256 px by default)
//   framegen banner DESC.json KEY OUT.png               the banner of the lists (960 x 320)
//   framegen script DESC.json KEY                       the border script, to standard output
//   framegen preview DESC.json KEY SIZE PHOTO OUT.png   a photograph composed into the frame
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/AtomicWrite.h"
#include "framegen/Frame.h"

namespace {

int usage() {
    std::cerr << "usage: framegen frames DESC.json KEY OUTDIR [--quality Q]\n"
                 "       framegen icon DESC.json KEY OUT.png [--size N]\n"
                 "       framegen banner DESC.json KEY OUT.png\n"
                 "       framegen script DESC.json KEY\n"
                 "       framegen preview DESC.json KEY SIZE PHOTO OUT.png\n";
    return 2;
}

bool write(const std::string& path, const eng::Bytes& bytes) {
    std::string error;
    if (bytes.empty()) {
        std::cerr << "framegen: cannot encode " << path << "\n";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!eng::writeFileAtomically(path, bytes, eng::Durable::Later, &error)) {
        std::cerr << "framegen: " << error << "\n";
        return false;
    }
    return true;
}

// The value of "--name N" among the arguments from index `from`, or fallback.
int option(const std::vector<std::string>& args, size_t from, const std::string& name, int fallback) {
    for (size_t i = from; i + 1 < args.size(); ++i)
        if (args[i] == name) return std::atoi(args[i + 1].c_str());
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) return usage();
    const std::string& command = args[0];
    std::vector<framegen::FrameSpec> specs;
    std::string error;
    if (!framegen::readDescriptions(args[1], specs, error)) {
        std::cerr << "framegen: " << error << "\n";
        return 1;
    }
    const framegen::FrameSpec* spec = framegen::findSpec(specs, args[2]);
    if (!spec) {
        std::cerr << "framegen: " << args[1] << " describes no border \"" << args[2] << "\"\n";
        return 1;
    }

    if (command == "frames" && args.size() >= 4) {
        int quality = option(args, 4, "--quality", 92);
        for (const framegen::SizeKey& k : framegen::sizeKeys()) {
            framegen::Geometry g = framegen::geometryFor(*spec, k.longSide);
            eng::Image frame = framegen::renderFrame(*spec, g);
            if (!write(args[3] + "/" + framegen::frameFileName(k.name), framegen::encodeWebP(frame, quality)))
                return 1;
        }
        return 0;
    }
    if (command == "icon" && args.size() >= 4) {
        int size = option(args, 4, "--size", 256);
        if (size < 16 || size > 4096) return usage();
        return write(args[3], eng::encodePNG(framegen::renderIcon(*spec, size))) ? 0 : 1;
    }
    if (command == "banner" && args.size() >= 4)
        return write(args[3], eng::encodePNG(framegen::renderBanner(*spec, 960, 320))) ? 0 : 1;
    if (command == "script") {
        if (spec->borderless) {
            std::cerr << "framegen: " << spec->key << " is borderless and keeps a script of its own\n";
            return 1;
        }
        std::cout << framegen::borderScript(*spec);
        return 0;
    }
    if (command == "preview" && args.size() >= 6) {
        int longSide = framegen::longSideFor(args[3]);
        if (longSide == 0) return usage();
        std::ifstream in(args[4], std::ios::binary);
        eng::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        eng::DecodeResult photo = eng::decodeImage(bytes);
        if (!photo.image) {
            std::cerr << "framegen: " << args[4] << ": " << photo.error << "\n";
            return 1;
        }
        eng::Image upright = eng::applyOrientation(*photo.image, photo.exifOrientation);
        framegen::Geometry g = framegen::geometryFor(*spec, longSide);
        eng::Image composed = framegen::composeInto(framegen::renderFrame(*spec, g), g, upright);
        return write(args[5], eng::encodePNG(composed)) ? 0 : 1;
    }
    return usage();
}
