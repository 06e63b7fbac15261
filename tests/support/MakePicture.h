#pragma once
// Pictures the tests make pixel by pixel, so that a test states only its colours. Header only:
// every test program can use it without linking more than the image module it already uses.
#include <cstddef>
#include <cstdint>

#include "engine/base/Types.h"
#include "engine/image/Image.h"

namespace testing_support {

// A w x h RGBA picture whose pixel at (x, y), rows top to bottom, is colour(x, y). The pixels
// are visited row by row, left to right.
template <class Colour>
eng::Image makePicture(int w, int h, Colour&& colour) {
    eng::Image image;
    image.width = w, image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    uint8_t* p = image.pixels.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            const eng::Color4B c = colour(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return image;
}

// A w x h picture of one colour.
inline eng::Image solidPicture(int w, int h, eng::Color4B c) {
    return makePicture(w, h, [c](int, int) { return c; });
}

} // namespace testing_support
