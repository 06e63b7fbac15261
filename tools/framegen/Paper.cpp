// The paper of a frame: smooth matte card with a faint cloudy formation, a fine tooth and soft
// fibres, a slight bevel where the window is cut, and the window itself.
//
// Everything is defined in millimetres of the card and sampled at pixel centres, so every size
// shows the same paper; detail finer than about two pixels fades out instead of turning into
// pixel noise. Randomness comes only from integer hashes of positions and the seed: the same
// description always gives the same pixels, and nothing repeats across the card.
//
// Sections: hashing and noise · fibres · the bevel · the picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

#include "framegen/Frame.h"

namespace framegen {

namespace {

// ---------------------------------------------------------------------------------------------
// Hashing and noise

uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

uint32_t hash2(int32_t x, int32_t y, uint32_t seed) { return mix(uint32_t(x) ^ mix(uint32_t(y) + seed)); }

// A uniform number in [0, 1) from a hash.
float unit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

struct Gradients {
    std::array<float, 512> v; // 256 unit vectors, x and y interleaved
    Gradients() {
        for (int i = 0; i < 256; ++i) {
            double a = (i + 0.5) * (6.283185307179586 / 256.0);
            v[2 * i] = float(std::cos(a));
            v[2 * i + 1] = float(std::sin(a));
        }
    }
};
const Gradients kGradients;

float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Gradient noise, roughly in [-1, 1], with no period.
float gradientNoise(float x, float y, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int32_t ix = int32_t(fx), iy = int32_t(fy);
    float dx = x - fx, dy = y - fy;
    auto corner = [&](int cx, int cy, float ox, float oy) {
        uint32_t h = hash2(ix + cx, iy + cy, seed) & 255;
        return kGradients.v[2 * h] * ox + kGradients.v[2 * h + 1] * oy;
    };
    float n00 = corner(0, 0, dx, dy), n10 = corner(1, 0, dx - 1, dy);
    float n01 = corner(0, 1, dx, dy - 1), n11 = corner(1, 1, dx - 1, dy - 1);
    float u = fade(dx), v = fade(dy);
    float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    return 1.4f * (a + (b - a) * v);
}

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Octaves of noise from a coarsest period (mm) down, each half the period and amplitude of the
// one before and turned by an odd angle so that no grid direction builds up. An octave whose
// period is under about two pixels cannot be shown and is faded out.
struct Octaves {
    struct Octave {
        float frequency, weight, cosA, sinA, offX, offY;
        uint32_t seed;
    };
    std::vector<Octave> octaves;
    float norm = 1;

    Octaves(float periodMm, int count, double pixelsPerMm, uint32_t seed) {
        float amplitude = 1, total = 0;
        for (int i = 0; i < count; ++i) {
            float period = periodMm / float(1 << i);
            float visible = smoothstep(1.5f, 4.0f, period * float(pixelsPerMm));
            float angle = 0.9f + 2.1f * i;
            uint32_t s = mix(seed * 0x9e3779b9U + uint32_t(i));
            total += amplitude;
            octaves.push_back({1.0f / period, amplitude * visible, std::cos(angle), std::sin(angle),
                               unit(mix(s)) * 97.0f, unit(mix(s + 1)) * 89.0f, s});
            amplitude *= 0.5f;
        }
        norm = total > 0 ? 1.0f / total : 1.0f;
    }

    float at(float u, float v) const {
        float sum = 0;
        for (const Octave& o : octaves) {
            if (o.weight <= 0) continue;
            float x = (u * o.cosA - v * o.sinA) * o.frequency + o.offX;
            float y = (u * o.sinA + v * o.cosA) * o.frequency + o.offY;
            sum += o.weight * gradientNoise(x, y, o.seed);
        }
        return sum * norm;
    }
};

// ---------------------------------------------------------------------------------------------
// Fibres

// A short, slightly bent hair of pulp lying in the surface, lighter or darker than the paper.
struct Fibre {
    float x0, y0, cx, cy, x1, y1; // quadratic curve, mm
    float width;                  // mm
    float strength;               // signed fraction of the paper level
};

std::vector<Fibre> makeFibres(const FrameSpec& spec) {
    std::vector<Fibre> fibres;
    // About forty fibres show per square centimetre of a matte card.
    double area = spec.cardWidth * spec.cardHeight / 100.0;
    int count = int(area * 40.0 * std::min(spec.fibres, 4.0));
    uint32_t s = mix(spec.seed ^ 0xf1b7e5U);
    auto next = [&] { return unit(s = mix(s + 0x632be5abU)); };
    for (int i = 0; i < count; ++i) {
        float x = next() * float(spec.cardWidth), y = next() * float(spec.cardHeight);
        float angle = next() * 6.2831853f;
        float r = next();
        float length = 0.3f + 1.9f * r * r; // mostly short, a few long
        float bend = (next() - 0.5f) * 0.5f * length;
        float dx = std::cos(angle) * length * 0.5f, dy = std::sin(angle) * length * 0.5f;
        float width = 0.025f + 0.05f * next();
        // Lighter fibres are a little more common: they are what catches the light on matte card.
        float sign = next() < 0.6f ? 1.0f : -1.0f;
        float strength = sign * (0.006f + 0.014f * next());
        fibres.push_back({x - dx, y - dy, x - dy / length * 2 * bend, y + dx / length * 2 * bend, x + dx, y + dy,
                          width, strength});
    }
    return fibres;
}

// Adds the fibres, in fractions of the paper level, to a buffer of width × height.
void drawFibres(const std::vector<Fibre>& fibres, const Geometry& g, double strength, std::vector<float>& out) {
    const float s = float(g.pixelsPerMm);
    constexpr int kSteps = 8;
    for (const Fibre& f : fibres) {
        float wpx = f.width * s;
        // Below a pixel a fibre keeps its total darkening but spreads over one pixel's width.
        float spread = std::max(wpx, 0.8f);
        float amp = f.strength * float(strength) * std::min(1.0f, wpx / spread);
        float px[kSteps + 1], py[kSteps + 1];
        for (int i = 0; i <= kSteps; ++i) {
            float t = float(i) / kSteps, a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
            px[i] = (a * f.x0 + b * f.cx + c * f.x1) * s;
            py[i] = (a * f.y0 + b * f.cy + c * f.y1) * s;
        }
        float reach = spread * 3;
        int xmin = std::max(0, int(std::floor(*std::min_element(px, px + kSteps + 1) - reach)));
        int xmax = std::min(g.width - 1, int(std::ceil(*std::max_element(px, px + kSteps + 1) + reach)));
        int ymin = std::max(0, int(std::floor(*std::min_element(py, py + kSteps + 1) - reach)));
        int ymax = std::min(g.height - 1, int(std::ceil(*std::max_element(py, py + kSteps + 1) + reach)));
        for (int y = ymin; y <= ymax; ++y)
            for (int x = xmin; x <= xmax; ++x) {
                float qx = x + 0.5f, qy = y + 0.5f, best = 1e30f, along = 0;
                for (int i = 0; i < kSteps; ++i) {
                    float ex = px[i + 1] - px[i], ey = py[i + 1] - py[i];
                    float len2 = ex * ex + ey * ey;
                    float t = len2 > 0 ? std::clamp(((qx - px[i]) * ex + (qy - py[i]) * ey) / len2, 0.0f, 1.0f) : 0;
                    float ddx = qx - (px[i] + t * ex), ddy = qy - (py[i] + t * ey);
                    float d2 = ddx * ddx + ddy * ddy;
                    if (d2 < best) {
                        best = d2;
                        along = (i + t) / kSteps;
                    }
                }
                if (best > reach * reach) continue;
                float taper = std::sin(3.14159265f * along); // fibres thin out at their ends
                out[size_t(y) * g.width + x] += amp * taper * std::exp(-best / (spread * spread));
            }
    }
}

// ---------------------------------------------------------------------------------------------
// The bevel

// The window is cut through the card, so its edge is a tiny bevel: lit from the top left, the
// paper falls away into the window darker along the window's top and left sides and catches a
// little light along its bottom and right. A thin darker line marks the cut itself.
float bevel(float x, float y, const Geometry& g, float strength) {
    float l = float(g.holeLeft), t = float(g.holeTop);
    float r = float(g.holeLeft + g.holeWidth), b = float(g.holeTop + g.holeHeight);
    float nx = x - std::clamp(x, l, r), ny = y - std::clamp(y, t, b); // from the window out to the paper
    float d = std::sqrt(nx * nx + ny * ny);
    if (d <= 0) return 0;
    float mm = d / float(g.pixelsPerMm);
    if (mm > 2.5f) return 0;
    // The bevel faces the window: its slope points from the paper into the window, and light
    // comes from the top left.
    constexpr float kLightX = -0.6f, kLightY = -0.8f;
    float facing = (-nx * kLightX - ny * kLightY) / d;
    float slope = std::exp(-mm / 0.2f);
    float cut = std::exp(-mm / 0.06f);
    float depth = std::exp(-mm / 0.9f);
    return strength * (0.05f * facing * slope - 0.035f * cut - 0.008f * depth);
}

// The smallest half-integer dither that keeps smooth formation from banding, as a hash.
float dither(int x, int y, uint32_t seed) {
    return unit(hash2(x, y, seed)) + unit(hash2(x, y, seed ^ 0x5bd1e995U)) - 1.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The picture

eng::Image renderFrame(const FrameSpec& spec, const Geometry& g) {
    eng::Image img;
    img.width = g.width;
    img.height = g.height;
    img.pixels.assign(size_t(g.width) * g.height * 4, 0);
    if (spec.borderless) return img;

    std::vector<float> fibres(size_t(g.width) * g.height, 0.0f);
    if (spec.fibres > 0) drawFibres(makeFibres(spec), g, 1.0, fibres);

    // Formation: the slow clouding of pulp, a few millimetres across. Tooth: the fine grain of
    // a matte surface, a few tenths of a millimetre.
    const Octaves formation(12.0f, 5, g.pixelsPerMm, mix(spec.seed * 3 + 1));
    const Octaves tooth(0.4f, 3, g.pixelsPerMm, mix(spec.seed * 3 + 2));
    const float mottleAmp = 0.018f * float(spec.mottle);
    const float toothAmp = 0.012f * float(spec.tooth);
    const float embossAmp = float(spec.emboss);
    const float invS = float(1.0 / g.pixelsPerMm);
    const double paper[3] = {spec.paper.r, spec.paper.g, spec.paper.b};
    // Texture is a fraction of the paper level; on dark card a floor keeps it visible, as the
    // fibres of black card show grey.
    double scale[3];
    for (int c = 0; c < 3; ++c) scale[c] = std::max(paper[c], 90.0);

    auto rows = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            uint8_t* row = img.row(y);
            for (int x = 0; x < g.width; ++x) {
                uint8_t* p = row + x * 4;
                bool inWindow = x >= g.holeLeft && x < g.holeLeft + g.holeWidth && y >= g.holeTop &&
                                y < g.holeTop + g.holeHeight;
                if (inWindow) {
                    // The colour under alpha 0 is the paper's, so that nothing dark can bleed
                    // into the paper at the cut when the encoder smooths colour across it.
                    for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::lround(paper[c]));
                    p[3] = 0;
                    continue;
                }
                float u = (x + 0.5f) * invS, v = (y + 0.5f) * invS;
                float m = mottleAmp * formation.at(u, v) + toothAmp * tooth.at(u, v) +
                          fibres[size_t(y) * g.width + x] + bevel(x + 0.5f, y + 0.5f, g, embossAmp);
                float d = dither(x, y, spec.seed);
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(std::clamp(std::lround(paper[c] + m * scale[c] + d), 0L, 255L));
                p[3] = 255;
            }
        }
    };
    // Rows are independent, so threads change nothing in the result.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    int chunk = (g.height + int(threads) - 1) / int(threads);
    for (unsigned i = 0; i < threads; ++i) {
        int from = int(i) * chunk, to = std::min(g.height, from + chunk);
        if (from < to) pool.emplace_back(rows, from, to);
    }
    for (std::thread& t : pool) t.join();
    return img;
}

} // namespace framegen
