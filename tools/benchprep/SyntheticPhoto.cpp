/*
 * Paints a landscape from formulas and hashed noise, with no random state, so a pixel depends only
 * on its position and the picture's size. Each pixel starts as sky or ground, may be painted over
 * by the house, and then receives grain. Fractions of the frame place the large shapes, while
 * scaled pixel coordinates drive the textures.
 */
#include "benchprep/SyntheticPhoto.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace benchprep {
namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t salt) {
    // The salt gives each noise layer its own values at the same point. The shifts below bring
    // high bits down, as callers use only the low 16.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Smooth noise in [0, 1]: a lattice of hashed values, interpolated.
float valueNoise(float x, float y, uint32_t salt) {
    const float fx = std::floor(x), fy = std::floor(y);
    const uint32_t ix = uint32_t(int32_t(fx)), iy = uint32_t(int32_t(fy));
    auto at = [&](uint32_t dx, uint32_t dy) { return float(hash(ix + dx, iy + dy, salt) & 0xFFFF) / 65535.0f; };
    const float tx = x - fx, ty = y - fy;
    // The weights flatten out at 0 and 1, so neighbouring cells meet without a crease: 0.25
    // becomes 0.156.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx, bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Clamping before the half is added keeps 255 at 255.5, which truncates to 255 and cannot wrap to
// 0.
uint8_t channel(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

} // namespace

eng::Image syntheticPhoto(int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    const float scale = float(std::max(width, height)) / 4000.0f; // details keep their size in the frame
    for (int y = 0; y < height; ++y) {
        const float v = float(y) / float(height);
        for (int x = 0; x < width; ++x) {
            const float u = float(x) / float(width);
            const float horizon = 0.55f + 0.05f * std::sin(6.0f * u) + 0.02f * std::sin(23.0f * u + 1.0f);
            Colour c;
            if (v < horizon) {
                c = mix({40, 90, 190}, {200, 215, 235}, v / horizon);
                // The aspect ratio turns du into units of the height, like dv, so the sun is round
                // in a wide frame.
                const float du = (u - 0.72f) * float(width) / float(height), dv = v - 0.22f;
                const float sun = std::exp(-(du * du + dv * dv) * 90.0f);
                c = mix(c, {255, 245, 215}, std::min(1.0f, sun * 1.6f));
                const float cloud = valueNoise(x / (180.0f * scale), y / (60.0f * scale), 1);
                if (cloud > 0.62f) c = mix(c, {245, 245, 248}, (cloud - 0.62f) * 2.0f);
            } else {
                // Grass and foliage: noise at a few scales gives the fine texture of a real scene.
                const float detail = 0.5f * valueNoise(x / (3.0f * scale), y / (2.0f * scale), 2) +
                                     0.3f * valueNoise(x / (11.0f * scale), y / (7.0f * scale), 3) +
                                     0.2f * valueNoise(x / (60.0f * scale), y / (40.0f * scale), 4);
                c = mix({30, 70, 20}, {120, 170, 60}, detail);
                c = mix(c, {70, 90, 40}, (v - horizon) * 0.8f);
            }
            // A house: white walls, a dark roof, four windows with hard edges.
            if (u > 0.18f && u < 0.38f && v > 0.42f && v < 0.68f) {
                c = {225, 220, 210};
                // Divides the wall into 4 by 3 cells, with glass in the middle of each: u = 0.255
                // gives wu = 1.5, the centre of the second column.
                const float wu = (u - 0.18f) / 0.2f * 4.0f, wv = (v - 0.42f) / 0.26f * 3.0f;
                if (std::fmod(wu, 1.0f) > 0.3f && std::fmod(wu, 1.0f) < 0.7f && std::fmod(wv, 1.0f) > 0.35f &&
                    std::fmod(wv, 1.0f) < 0.75f)
                    c = {40, 50, 70};
            } else if (u > 0.16f && u < 0.40f && v > 0.34f && v <= 0.42f && std::abs(u - 0.28f) < (v - 0.34f) * 1.5f) {
                // The roof's half-width is 1.5 times the depth below v = 0.34, so it widens to
                // 0.12 at the wall's top and ends at u = 0.16 and 0.40.
                c = {110, 40, 30};
            }
            // The grain of a small sensor, stronger in the shadows.
            const uint32_t n = hash(uint32_t(x), uint32_t(y), 7);
            const float luma = (c.r + c.g + c.b) / 3.0f;
            // The amplitude runs from 10 levels at black to 4 at white.
            const float grain = (float(n & 0xFF) - 127.5f) / 127.5f * (4.0f + 6.0f * (1.0f - luma / 255.0f));
            const float chroma = (float((n >> 8) & 0xFF) - 127.5f) / 127.5f * 2.0f;
            uint8_t* p = image.row(y) + size_t(x) * 4;
            p[0] = channel(c.r + grain + chroma);
            p[1] = channel(c.g + grain);
            p[2] = channel(c.b + grain - chroma);
            p[3] = 255;
        }
    }
    return image;
}

} // namespace benchprep
