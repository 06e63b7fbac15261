/*
 * Bakes a look into a picture that holds a colour cube, and grades colours by reading that
 * picture. makeLookup runs applyLook once per cube entry; applyLookup sends each pixel through
 * sampleLookup, which blends the stored entries. Writing and reading share entryX and entryY, so
 * the layout has to change there. sampleLookup takes size and format for granted, so a picture
 * from elsewhere has to pass isLookup first.
 */
#include "lutgen/Lookup.h"

#include <algorithm>
#include <cmath>

namespace lutgen {

namespace {

uint8_t toByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

} // namespace

eng::Image makeLookup(const Look& look) {
    eng::Image image;
    image.width = image.height = kLookupSide;
    // The fill makes the picture opaque: the loop writes red, green and blue and leaves alpha at
    // 255.
    image.pixels.assign(size_t(kLookupSide) * kLookupSide * 4, 255);
    constexpr double kStep = 1.0 / (kCubeSize - 1);
    for (int b = 0; b < kCubeSize; ++b)
        for (int g = 0; g < kCubeSize; ++g)
            for (int r = 0; r < kCubeSize; ++r) {
                const Rgb out = applyLook(look, {r * kStep, g * kStep, b * kStep});
                // Entry (10, 5, 20) lies in tile column 4, row 2, so at pixel x = 4 * 64 + 10 =
                // 266, y = 2 * 64 + 5 = 133.
                uint8_t* p = image.row(entryY(g, b)) + size_t(entryX(r, b)) * 4;
                p[0] = toByte(out.r);
                p[1] = toByte(out.g);
                p[2] = toByte(out.b);
            }
    return image;
}

bool isLookup(const eng::Image& image) {
    return image.width == kLookupSide && image.height == kLookupSide && image.format == eng::PixelFormat::RGBA8888 &&
           image.pixels.size() == size_t(kLookupSide) * kLookupSide * 4;
}

Rgb sampleLookup(const eng::Image& lut, Rgb c) {
    const double last = kCubeSize - 1;
    const double fr = std::clamp(c.r, 0.0, 1.0) * last, fg = std::clamp(c.g, 0.0, 1.0) * last,
                 fb = std::clamp(c.b, 0.0, 1.0) * last;
    const int r0 = int(fr), g0 = int(fg), b0 = int(fb);
    // An input of 1 lands on index 63, which has no upper neighbour; the index is held there and
    // its fraction is 0.
    const int r1 = std::min(r0 + 1, kCubeSize - 1), g1 = std::min(g0 + 1, kCubeSize - 1),
              b1 = std::min(b0 + 1, kCubeSize - 1);
    const double tr = fr - r0, tg = fg - g0, tb = fb - b0;
    double out[3] = {0, 0, 0};
    // Blue 0.5 gives fb = 31.5, half each of tiles 31 and 32. Those lie in different tile rows, so
    // the blue blend has to be done separately from the one inside a tile.
    for (int tile = 0; tile < 2; ++tile) {
        const int b = tile == 0 ? b0 : b1;
        const double wb = tile == 0 ? 1 - tb : tb;
        const uint8_t* p00 = lut.row(entryY(g0, b)) + size_t(entryX(r0, b)) * 4;
        const uint8_t* p10 = lut.row(entryY(g0, b)) + size_t(entryX(r1, b)) * 4;
        const uint8_t* p01 = lut.row(entryY(g1, b)) + size_t(entryX(r0, b)) * 4;
        const uint8_t* p11 = lut.row(entryY(g1, b)) + size_t(entryX(r1, b)) * 4;
        for (int ch = 0; ch < 3; ++ch) {
            const double top = p00[ch] + (p10[ch] - p00[ch]) * tr;
            const double bottom = p01[ch] + (p11[ch] - p01[ch]) * tr;
            out[ch] += wb * (top + (bottom - top) * tg);
        }
    }
    return {out[0] / 255, out[1] / 255, out[2] / 255};
}

eng::Image applyLookup(const eng::Image& lut, const eng::Image& picture) {
    // The copy carries alpha over, and each pixel depends on itself alone, so it can be rewritten
    // in place.
    eng::Image out = picture;
    for (int y = 0; y < out.height; ++y) {
        uint8_t* p = out.row(y);
        for (int x = 0; x < out.width; ++x, p += 4) {
            const Rgb c = sampleLookup(lut, {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0});
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    }
    return out;
}

} // namespace lutgen
