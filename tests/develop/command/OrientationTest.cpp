// The cut turns the photo upright as it draws it: the texture coordinate each corner carries
// must name the same stored pixel as turning the pixels on the CPU would.
#include <gtest/gtest.h>

#include "MakePicture.h"
#include "develop/command/PhotoCutter.h"
#include "engine/image/Image.h"

namespace {

TEST(CutOrientation, EveryExifOrientationMatchesTurningThePixels) {
    const int w = 5, h = 3; // stored size; distinct values in every pixel
    const eng::Image stored =
        testing_support::makePicture(w, h, [](int x, int y) { return eng::Color4B{uint8_t(x), uint8_t(y), 0, 255}; });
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
