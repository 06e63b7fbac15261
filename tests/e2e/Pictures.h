#pragma once
// What the end-to-end runs read back from their screenshots.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/image/Image.h"

namespace e2e {

// The picture in a PNG or JPEG file; empty when it cannot be read.
inline eng::Image load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const eng::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodeResult r = eng::decodeImage(bytes);
    return r.image.value_or(eng::Image{});
}

// How far the picture is from grey: the mean of each pixel's largest channel less its smallest.
inline double meanChroma(const eng::Image& image) {
    const int bpp = eng::bytesPerPixel(image.format);
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.row(y) + size_t(x) * bpp;
            sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
        }
    return image.empty() ? 0 : sum / (double(image.width) * image.height);
}

} // namespace e2e
