/*
 * Reorders a tiled 64-level colour cube into the single run of entries a HaldCLUT has, copying
 * each pixel unchanged, so no colour is rounded or interpolated.
 */
#include "benchprep/Hald.h"

#include <cstring>

namespace benchprep {

bool lookupToHald(const eng::Image& lookup, eng::Image& hald) {
    if (lookup.width != kLookupSide || lookup.height != kLookupSide || lookup.format != eng::PixelFormat::RGBA8888)
        return false;
    hald.width = hald.height = kLookupSide;
    hald.format = eng::PixelFormat::RGBA8888;
    hald.pixels.assign(size_t(kLookupSide) * kLookupSide * 4, 0);
    for (int b = 0; b < kLevels; ++b)
        for (int g = 0; g < kLevels; ++g)
            for (int r = 0; r < kLevels; ++r) {
                // Entry (r, g, b) = (5, 3, 10) is read from tile (2, 1), at column 133 and row 67,
                // and goes to pixel 41157, at column 197 and row 80.
                const int tileX = b % 8, tileY = b / 8;
                const uint8_t* from = lookup.row(tileY * kLevels + g) + size_t(tileX * kLevels + r) * 4;
                const int index = r + kLevels * g + kLevels * kLevels * b;
                uint8_t* to = hald.row(index / kLookupSide) + size_t(index % kLookupSide) * 4;
                std::memcpy(to, from, 4);
            }
    return true;
}

} // namespace benchprep
