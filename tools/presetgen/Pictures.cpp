/*
 * Makes blank pictures, fits one size into another and composites pictures with alpha. An icon
 * passes through all three: a transparent square is made, the print is resampled to the fitted
 * size, and the result is drawn over the middle. Nothing is kept between calls.
 */
#include "presetgen/Pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace presetgen {

namespace {

uint8_t toByte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

eng::Image clearPicture(int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return image;
}

void fitSize(int sourceWidth, int sourceHeight, int maxWidth, int maxHeight, int& width, int& height) {
    // The tighter side decides: 3000 x 2000 into 350 x 350 scales by 0.1167 to 350 x 233. Both
    // source sides must be above zero.
    const double scale = std::min(double(maxWidth) / sourceWidth, double(maxHeight) / sourceHeight);
    width = std::clamp(int(std::lround(sourceWidth * scale)), 1, maxWidth);
    height = std::clamp(int(std::lround(sourceHeight * scale)), 1, maxHeight);
}

eng::Image iconOf(const eng::Image& print, int side) {
    eng::Image icon = clearPicture(side, side);
    if (print.empty()) return icon;
    int w = 0, h = 0;
    fitSize(print.width, print.height, side, side, w, h);
    drawOver(icon, eng::resample(print, w, h), (side - w) / 2, (side - h) / 2);
    return icon;
}

void drawOver(eng::Image& target, const eng::Image& picture, int x, int y) {
    for (int row = std::max(0, -y); row < picture.height && y + row < target.height; ++row) {
        const uint8_t* in = picture.row(row);
        uint8_t* out = target.row(y + row);
        for (int col = std::max(0, -x); col < picture.width && x + col < target.width; ++col) {
            const uint8_t* s = in + size_t(col) * 4;
            uint8_t* d = out + size_t(x + col) * 4;
            const float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            const float a = sa + da * (1 - sa);
            if (a <= 0) continue;
            // Colours are weighted by alpha and divided by the combined alpha because they are
            // stored straight; over a transparent ground the picture's own colour comes out
            // unchanged.
            for (int c = 0; c < 3; ++c) d[c] = toByte((s[c] * sa + d[c] * da * (1 - sa)) / a);
            d[3] = toByte(a * 255.0f);
        }
    }
}

} // namespace presetgen
