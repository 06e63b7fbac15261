// benchprep: what bench/develop-compare.sh prepares.
//
//   benchprep photo [--size WxH] OUT.jpg   a synthetic test photo (default 4000 x 3000), JPEG q 92
//   benchprep hald LOOKUP.png OUT.png      a film's lookup picture as a level-8 HaldCLUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "benchprep/Hald.h"
#include "benchprep/SyntheticPhoto.h"
#include "engine/files/AtomicWrite.h"

namespace {

// Returns the exit status for wrong arguments, so main can return the call itself; a failed read
// or write ends with 1 instead.
int usage() {
    std::fprintf(stderr,
                 "usage: benchprep photo [--size WxH] OUT.jpg\n"
                 "       benchprep hald LOOKUP.png OUT.png\n");
    return 2;
}

bool write(const std::string& path, const eng::Bytes& bytes) {
    // Empty bytes count as a failure, so an encoder that produced nothing does not replace the
    // target with an empty file.
    if (bytes.empty() || !eng::writeFileAtomically(path, bytes.data(), bytes.size(), eng::Durable::Later)) {
        std::fprintf(stderr, "benchprep: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "photo") {
        int w = 4000, h = 3000;
        size_t next = 1;
        if (args[1] == "--size") {
            char x = 0;
            // The argument count is tested first, so args[2] exists when it is parsed. "800x600"
            // fills all three values, while "800x" fills two and is refused.
            if (args.size() < 4 || std::sscanf(args[2].c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 16 ||
                h < 16 || w > 20000 || h > 20000)
                return usage();
            next = 3;
        }
        // Exactly one argument, the output, must remain: index 1 without --size, index 3 with it.
        if (next + 1 != args.size()) return usage();
        return write(args[next], eng::encodeJPEG(benchprep::syntheticPhoto(w, h), 92)) ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "hald") {
        std::ifstream in(args[1], std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. A file that
        // did not open gives no bytes, and decodeImage receives them empty.
        const eng::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        eng::DecodeResult lookup = eng::decodeImage(bytes);
        eng::Image hald;
        if (!lookup.image || !benchprep::lookupToHald(*lookup.image, hald)) {
            std::fprintf(stderr, "benchprep: %s is not a 512 x 512 lookup picture%s%s\n", args[1].c_str(),
                         lookup.error.empty() ? "" : ": ", lookup.error.c_str());
            return 1;
        }
        return write(args[2], eng::encodePNG(hald)) ? 0 : 1;
    }
    return usage();
}
