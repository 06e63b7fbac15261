#pragma once
// How far apart two pictures look: the mean CIE76 colour difference, for tests that prove two
// ways of drawing give the same picture. Below 1 a difference is not seen side by side. Header
// only: it needs nothing but the image module.
#include <cmath>
#include <cstdint>

#include "engine/image/Image.h"

namespace testing_support {

struct Lab {
    double l, a, b;
};

// sRGB (D65) to CIE L*a*b*.
inline Lab toLab(const uint8_t* p) {
    auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(p[0]), g = linear(p[1]), b = linear(p[2]);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The mean CIE76 colour difference of two RGBA pictures of one size.
inline double meanDeltaE(const eng::Image& one, const eng::Image& other) {
    double sum = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            const Lab p = toLab(one.row(y) + size_t(x) * 4), q = toLab(other.row(y) + size_t(x) * 4);
            sum += std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
        }
    return sum / (double(one.width) * one.height);
}

} // namespace testing_support
