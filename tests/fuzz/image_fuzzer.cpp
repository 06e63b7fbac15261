// Decoding arbitrary bytes must fail cleanly or give a picture that matches its header.
#include <cstdlib>

#include "engine/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::DecodeOptions options;
    options.maxPixels = 4 * 1024 * 1024; // keeps each run fast; the limit itself is under test too
    const eng::DecodeResult result = eng::decodeImage(data, size, options);
    if (result.image) {
        const eng::Image& image = *result.image;
        if (image.pixels.size() != image.rowBytes() * size_t(image.height)) std::abort();
        int w = 0, h = 0;
        if (!eng::readImageSize(data, size, w, h) || w != image.width || h != image.height) std::abort();
        if (eng::applyOrientation(image, 6).pixels.size() != image.pixels.size()) std::abort();
    } else if (result.error.empty()) {
        std::abort();
    }
    return 0;
}
