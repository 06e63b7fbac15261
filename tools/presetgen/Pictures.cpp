#include "presetgen/Pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace presetgen {

namespace {

struct Tap {
    int index;
    float weight;
};

// For each of `to` target pixels, the source pixels of `from` it covers and their shares.
std::vector<std::vector<Tap>> coverage(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
    const double scale = double(from) / double(to);
    for (int t = 0; t < to; ++t) {
        const double a = t * scale, b = (t + 1) * scale;
        const int first = std::min(from - 1, int(std::floor(a)));
        const int last = std::min(from - 1, std::max(first, int(std::ceil(b)) - 1));
        double total = 0;
        for (int s = first; s <= last; ++s) {
            const double w = std::min(b, double(s + 1)) - std::max(a, double(s));
            if (w > 0) {
                taps[size_t(t)].push_back({s, float(w)});
                total += w;
            }
        }
        if (taps[size_t(t)].empty()) {
            taps[size_t(t)].push_back({first, 1.0f});
            total = 1;
        }
        for (Tap& tap : taps[size_t(t)]) tap.weight = float(tap.weight / total);
    }
    return taps;
}

uint8_t toByte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

eng::Image clearPicture(int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return image;
}

eng::Image resample(const eng::Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return {};
    const auto across = coverage(source.width, width);
    const auto down = coverage(source.height, height);

    // Across first, premultiplied: one row of floats per source row.
    std::vector<float> rows(size_t(source.height) * size_t(width) * 4);
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* in = source.row(y);
        float* out = rows.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (const Tap& tap : across[size_t(x)]) {
                const uint8_t* p = in + size_t(tap.index) * 4;
                const float wa = tap.weight * p[3];
                r += wa * p[0];
                g += wa * p[1];
                b += wa * p[2];
                a += wa;
            }
            out[x * 4 + 0] = r;
            out[x * 4 + 1] = g;
            out[x * 4 + 2] = b;
            out[x * 4 + 3] = a;
        }
    }

    eng::Image result = clearPicture(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = result.row(y);
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap& tap : down[size_t(y)]) {
                const float* p = rows.data() + (size_t(tap.index) * size_t(width) + size_t(x)) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += tap.weight * p[c];
            }
            if (acc[3] <= 0) continue; // fully transparent stays transparent black
            for (int c = 0; c < 3; ++c) out[x * 4 + c] = toByte(acc[c] / acc[3]);
            out[x * 4 + 3] = toByte(acc[3]);
        }
    }
    return result;
}

void fitSize(int sourceWidth, int sourceHeight, int maxWidth, int maxHeight, int& width, int& height) {
    const double scale = std::min(double(maxWidth) / sourceWidth, double(maxHeight) / sourceHeight);
    width = std::clamp(int(std::lround(sourceWidth * scale)), 1, maxWidth);
    height = std::clamp(int(std::lround(sourceHeight * scale)), 1, maxHeight);
}

eng::Image iconOf(const eng::Image& print, int side) {
    eng::Image icon = clearPicture(side, side);
    if (print.empty()) return icon;
    int w = 0, h = 0;
    fitSize(print.width, print.height, side, side, w, h);
    drawOver(icon, resample(print, w, h), (side - w) / 2, (side - h) / 2);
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
            for (int c = 0; c < 3; ++c) d[c] = toByte((s[c] * sa + d[c] * da * (1 - sa)) / a);
            d[3] = toByte(a * 255.0f);
        }
    }
}

} // namespace presetgen
