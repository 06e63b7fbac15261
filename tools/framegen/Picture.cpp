// Pictures around the frames: the neutral sample, a photograph put into a frame, and the icon.
// Sections: resampling · the sample · composition · the icon and the banner.
#include <algorithm>
#include <cmath>

#include "framegen/Frame.h"

namespace framegen {

namespace {

// ---------------------------------------------------------------------------------------------
// Resampling

eng::Image blank(int w, int h) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * h * 4, 0);
    return img;
}

// Halves the picture with a 2 × 2 box until it is at most twice the wanted scale, so that the
// bilinear step after it does not alias.
eng::Image reduceFor(const eng::Image& src, double scale) {
    eng::Image cur = src;
    while (scale < 0.5 && cur.width >= 2 && cur.height >= 2) {
        eng::Image half = blank(cur.width / 2, cur.height / 2);
        for (int y = 0; y < half.height; ++y)
            for (int x = 0; x < half.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = cur.row(2 * y)[8 * x + c] + cur.row(2 * y)[8 * x + 4 + c] +
                              cur.row(2 * y + 1)[8 * x + c] + cur.row(2 * y + 1)[8 * x + 4 + c];
                    half.row(y)[4 * x + c] = uint8_t((sum + 2) / 4);
                }
        cur = std::move(half);
        scale *= 2;
    }
    return cur;
}

// Bilinear sample at a position in pixels of src (pixel centres at +0.5).
void sample(const eng::Image& src, double x, double y, double out[4]) {
    x = std::clamp(x - 0.5, 0.0, double(src.width - 1));
    y = std::clamp(y - 0.5, 0.0, double(src.height - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    double fx = x - x0, fy = y - y0;
    for (int c = 0; c < 4; ++c) {
        double a = src.row(y0)[4 * x0 + c] * (1 - fx) + src.row(y0)[4 * x1 + c] * fx;
        double b = src.row(y1)[4 * x0 + c] * (1 - fx) + src.row(y1)[4 * x1 + c] * fx;
        out[c] = a * (1 - fy) + b * fy;
    }
}

// "Over" in straight alpha, the top pixel's alpha scaled by opacity.
void over(uint8_t* dst, const double top[4], double opacity = 1.0) {
    double ta = top[3] / 255.0 * opacity, da = dst[3] / 255.0;
    double oa = ta + da * (1 - ta);
    for (int c = 0; c < 3; ++c) {
        double v = oa > 0 ? (top[c] * ta + dst[c] * da * (1 - ta)) / oa : 0;
        dst[c] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
    dst[3] = uint8_t(std::lround(oa * 255));
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Smooth one-dimensional value noise in [-1, 1], for hill lines.
double ridgeNoise(double x, uint32_t seed) {
    auto value = [&](int i) {
        uint32_t h = uint32_t(i) * 0x9e3779b1U ^ seed;
        h ^= h >> 15;
        h *= 0x2c1b3c6dU;
        h ^= h >> 12;
        h *= 0x297a2d39U;
        h ^= h >> 15;
        return double(h) / 4294967295.0 * 2 - 1;
    };
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < 4; ++o) {
        double f = std::floor(x), t = x - f;
        t = t * t * (3 - 2 * t);
        sum += amp * lerp(value(int(f)), value(int(f) + 1), t);
        total += amp;
        x *= 2.1;
        amp *= 0.5;
        seed += 0x51ed27U;
    }
    return sum / total;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The sample

eng::Image sampleScene(int width, int height) {
    eng::Image img = blank(width, height);
    const double w = width, h = height, m = std::min(w, h);
    const double sunX = 0.66 * w, sunY = 0.38 * h, sunR = 0.07 * m;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double u = (x + 0.5) / w, v = (y + 0.5) / h;
            // Sky: a clear blue overhead paling to a warm haze at the horizon.
            double t = std::clamp(v / 0.6, 0.0, 1.0);
            double col[3] = {lerp(118, 226, t), lerp(150, 218, t), lerp(182, 202, t)};
            double sd = std::hypot(x + 0.5 - sunX, y + 0.5 - sunY);
            double glow = std::exp(-sd / (3.5 * sunR)) * 0.35 + std::clamp((sunR - sd) / 1.5 + 0.5, 0.0, 1.0);
            for (int c = 0; c < 3; ++c) col[c] = lerp(col[c], c == 0 ? 255 : c == 1 ? 246 : 226, std::min(glow, 1.0));
            // Distant hills in haze, nearer hills in muted green, the nearest ground darker.
            struct Layer {
                double base, height, freq;
                uint32_t seed;
                double r, g, b;
            };
            const Layer layers[] = {{0.56, 0.07, 2.3, 11, 150, 160, 166},
                                    {0.66, 0.08, 3.1, 23, 104, 120, 98},
                                    {0.82, 0.05, 4.7, 37, 78, 90, 68}};
            for (const Layer& l : layers) {
                double ridge = (l.base + l.height * ridgeNoise(u * l.freq, l.seed)) * h;
                double cover = std::clamp(y + 0.5 - ridge + 0.5, 0.0, 1.0);
                if (cover <= 0) continue;
                double shade = 1.0 - 0.12 * std::clamp((y + 0.5 - ridge) / (0.25 * h), 0.0, 1.0);
                col[0] = lerp(col[0], l.r * shade, cover);
                col[1] = lerp(col[1], l.g * shade, cover);
                col[2] = lerp(col[2], l.b * shade, cover);
            }
            uint8_t* p = img.row(y) + 4 * x;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(std::lround(col[c]), 0L, 255L));
            p[3] = 255;
        }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Composition

eng::Image composeInto(const eng::Image& frame, const Geometry& g, const eng::Image& photo) {
    eng::Image out = blank(frame.width, frame.height);
    // As the saving composition: the photograph, cut from its middle to the window's shape,
    // fills the pixels whose centres lie in the placement.
    PhotoPlacement place = photoPlacement(g);
    int w = place.width, h = place.height;
    int left = int(std::ceil(place.left - 0.5)), top = int(std::ceil(place.top - 0.5));
    if (!photo.empty() && w > 0 && h > 0) {
        double scale = std::max(double(w) / photo.width, double(h) / photo.height);
        eng::Image src = reduceFor(photo, scale);
        double s = scale * photo.width / src.width; // from src pixels to window pixels
        double offX = (src.width * s - w) / 2, offY = (src.height * s - h) / 2;
        double px[4];
        for (int y = 0; y < h; ++y) {
            int oy = top + y;
            if (oy < 0 || oy >= out.height) continue;
            for (int x = 0; x < w; ++x) {
                int ox = left + x;
                if (ox < 0 || ox >= out.width) continue;
                sample(src, (x + 0.5 + offX) / s, (y + 0.5 + offY) / s, px);
                uint8_t* d = out.row(oy) + 4 * ox;
                for (int c = 0; c < 4; ++c) d[c] = uint8_t(std::lround(px[c]));
            }
        }
    }
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* f = frame.row(y) + 4 * x;
            double top4[4] = {double(f[0]), double(f[1]), double(f[2]), double(f[3])};
            over(out.row(y) + 4 * x, top4);
        }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The icon and the banner

namespace {

// The card with the sample inside, fitted into width × height with room for a soft shadow
// below it, on a transparent ground or on a dark table.
eng::Image renderCard(const FrameSpec& spec, int width, int height, bool table) {
    int side = std::min(width, height);
    int margin = std::max(2, side / 18);
    double fit = std::min(double(width - 2 * margin) / spec.cardWidth, double(height - 2 * margin) / spec.cardHeight);
    Geometry g = geometryFor(spec, int(std::floor(fit * std::max(spec.cardWidth, spec.cardHeight))));
    eng::Image frame = renderFrame(spec, g);
    PhotoPlacement place = photoPlacement(g);
    // Without a frame the sample is the whole print.
    eng::Image card = spec.borderless
                          ? sampleScene(g.width, g.height)
                          : composeInto(frame, g, sampleScene(std::max(1, place.width), std::max(1, place.height)));

    eng::Image out = blank(width, height);
    if (table) {
        // A dark matte table, a little lighter where the light falls on it.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double dx = (x + 0.5) / width - 0.45, dy = (y + 0.5) / height - 0.35;
                double light = std::exp(-(dx * dx * 2.5 + dy * dy * 4.0));
                // Half a level of dither keeps the slow gradient from banding.
                uint32_t h = uint32_t(x) * 0x9e3779b1U ^ uint32_t(y) * 0x85ebca77U;
                h ^= h >> 15;
                h *= 0x2c1b3c6dU;
                h ^= h >> 13;
                double d = double(h & 0xffff) / 65536.0 - 0.5;
                uint8_t* p = out.row(y) + 4 * x;
                p[0] = uint8_t(std::lround(34 + 22 * light + d));
                p[1] = uint8_t(std::lround(33 + 21 * light + d));
                p[2] = uint8_t(std::lround(32 + 19 * light + d));
                p[3] = 255;
            }
    }
    int ox = (width - card.width) / 2, oy = (height - card.height) / 2 - side / 128;
    // The shadow: the card's rectangle a little lower, blurred by three box passes.
    std::vector<double> shadow(size_t(width) * height, 0.0), tmp(shadow.size());
    int drop = std::max(1, side / 85);
    for (int y = 0; y < card.height; ++y)
        for (int x = 0; x < card.width; ++x) {
            int sx = ox + x, sy = oy + y + drop;
            if (sx >= 0 && sx < width && sy >= 0 && sy < height) shadow[size_t(sy) * width + sx] = 1.0;
        }
    int radius = std::max(1, side / 64);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) sum += shadow[size_t(y) * width + std::clamp(x + k, 0, width - 1)];
                tmp[size_t(y) * width + x] = sum / (2 * radius + 1);
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += tmp[size_t(std::clamp(y + k, 0, height - 1)) * width + x];
                shadow[size_t(y) * width + x] = sum / (2 * radius + 1);
            }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double dark[4] = {0, 0, 0, 255 * 0.45 * shadow[size_t(y) * width + x]};
            over(out.row(y) + 4 * x, dark);
        }
    for (int y = 0; y < card.height; ++y)
        for (int x = 0; x < card.width; ++x) {
            const uint8_t* c = card.row(y) + 4 * x;
            double top4[4] = {double(c[0]), double(c[1]), double(c[2]), double(c[3])};
            over(out.row(oy + y) + 4 * (ox + x), top4);
        }
    return out;
}

} // namespace

eng::Image renderIcon(const FrameSpec& spec, int size) { return renderCard(spec, size, size, false); }

eng::Image renderBanner(const FrameSpec& spec, int width, int height) {
    return renderCard(spec, width, height, true);
}

} // namespace framegen
