// The cut turns the photo upright as it draws it: the texture coordinate each corner carries
// must name the same stored pixel as turning the pixels on the CPU would.
#include <gtest/gtest.h>

#include "develop/command/PhotoCutter.h"
#include "engine/image/Image.h"

namespace {

TEST(CutOrientation, EveryExifOrientationMatchesTurningThePixels) {
    const int w = 5, h = 3; // stored size; distinct values in every pixel
    eng::Image stored;
    stored.width = w;
    stored.height = h;
    stored.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = stored.row(y) + size_t(x) * 4;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0, p[3] = 255;
        }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const eng::Image upright = eng::applyOrientation(stored, orientation);
        for (int y = 0; y < upright.height; ++y)
            for (int x = 0; x < upright.width; ++x) {
                // The centre of the upright pixel, through the corners' mapping (it is affine).
                const eng::Vec2 st = storedCoordinate(orientation, (x + 0.5f) / float(upright.width),
                                                      (y + 0.5f) / float(upright.height));
                const int sx = int(st.x * float(w)), sy = int(st.y * float(h));
                const uint8_t* p = upright.row(y) + size_t(x) * 4;
                EXPECT_EQ(sx, p[0]) << "orientation " << orientation << " at " << x << "," << y;
                EXPECT_EQ(sy, p[1]) << "orientation " << orientation << " at " << x << "," << y;
            }
    }
}

} // namespace
