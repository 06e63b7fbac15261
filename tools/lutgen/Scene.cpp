/*
 * Paints a landscape with a figure from formulas alone, so the same size gives the same picture.
 * paintScene maps each pixel to scene units and averages nine samples of scene. scene works from
 * back to front: sky, hills, meadow, trees, flowers, figure. The later layers take the colour
 * beneath them and blend over it, so the order of the calls decides what covers what.
 */
#include "lutgen/Scene.h"

#include <algorithm>
#include <cmath>

#include "lutgen/Look.h"

namespace lutgen {

namespace {

Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scaled(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double a, double b, double x) {
    const double t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Where things stand, in scene units: y runs 0 (top) to 1 (bottom), x from the centre.
constexpr double kSunX = 0.24, kSunY = 0.28, kSunR = 0.075;
constexpr double kHeadX = 0.07, kHeadY = 0.60, kHeadR = 0.06;
// Units are picture heights from the centre. A 3:2 picture spans -0.75 to 0.75, so it shows the
// first tree, and the other two appear in wider ones.
constexpr double kTrees[] = {-0.30, 1.02, -1.18};

double farHills(double x) { return 0.56 + 0.035 * std::sin(x * 5.1 + 0.6) + 0.018 * std::sin(x * 11.3 + 2.0); }
double meadowTop(double x) { return 0.67 + 0.028 * std::sin(x * 3.7 + 1.2); }

Rgb sky(double x, double y) {
    // The exponent holds the blue longer: at y = 0.3, halfway down the gradient, the blend is
    // about 0.33. From y = 0.6 on the colour stays constant.
    Rgb c = mix(rgb(46, 98, 176), rgb(238, 214, 186), std::pow(clamp01(y / 0.6), 1.6));
    const double d = std::hypot(x - kSunX, y - kSunY);
    // The glow is 0.55 at the sun's centre and about 0.22 at a distance of 0.1.
    c = mix(c, rgb(255, 226, 170), 0.55 * std::exp(-d * 9));
    return mix(c, rgb(255, 246, 222), 1 - smooth(kSunR - 0.004, kSunR + 0.004, d));
}

Rgb tree(Rgb under, double x, double y, double at) {
    // Trunk, then a round crown lit from the sun's side.
    const double trunk = (1 - smooth(0.012, 0.016, std::fabs(x - at))) * smooth(0.50, 0.51, y) *
                         (1 - smooth(meadowTop(at) + 0.04, meadowTop(at) + 0.05, y));
    Rgb c = mix(under, rgb(38, 27, 20), trunk);
    const double cx = at, cy = 0.47, r = 0.11;
    // Stretching y makes the crown wider than tall: 0.11 to the side, about 0.096 up and down.
    const double d = std::hypot(x - cx, (y - cy) * 1.15);
    // The light comes from the upper right along (0.6, -0.8): the middle of the crown gets 0.5, a
    // point 0.1 towards the light 0.75.
    const double light = clamp01(0.5 + 2.5 * ((x - cx) * 0.6 - (y - cy) * 0.8));
    const Rgb crown = mix(rgb(22, 48, 22), rgb(70, 112, 48), light);
    return mix(c, crown, 1 - smooth(r - 0.004, r + 0.004, d));
}

Rgb figure(Rgb under, double x, double y) {
    // Shirt: a rounded block below the head.
    const double bx = std::fabs(x - kHeadX), top = kHeadY + kHeadR + 0.005;
    // The distance to a rounded corner centred 0.04 to the side and 0.05 below the top. Both terms
    // are 0 inside, and nothing bounds y downwards, so the shirt runs to the bottom of the
    // picture.
    const double shoulder = std::hypot(std::max(bx - 0.04, 0.0), std::max(top + 0.05 - y, 0.0));
    const double shirtIn = (1 - smooth(0.05, 0.056, shoulder)) * smooth(top - 0.002, top + 0.002, y);
    const Rgb shirt = mix(rgb(150, 38, 34), rgb(222, 70, 56), clamp01(0.55 + (x - kHeadX) * 6));
    Rgb c = mix(under, shirt, shirtIn * (bx < 0.11 ? 1 : 0));
    // Head: skin lit from the upper right, hair on top.
    const double d = std::hypot(x - kHeadX, (y - kHeadY) * 0.92);
    const double nx = (x - kHeadX) / kHeadR, ny = (y - kHeadY) / kHeadR;
    const double lit = clamp01(0.62 + 0.3 * nx - 0.25 * ny);
    Rgb skin = mix(rgb(150, 96, 70), rgb(238, 188, 154), lit);
    // With the larger edge first, smooth falls instead of rising: full hair at -0.35 and above,
    // none from -0.25 down. The nx term brings the hairline lower at the sides.
    const double hair = smooth(-0.25, -0.35, ny - 0.15 * std::fabs(nx));
    skin = mix(skin, rgb(58, 36, 24), hair);
    // Blended after the shirt, so the head covers the collar where they meet.
    return mix(c, skin, 1 - smooth(kHeadR - 0.003, kHeadR + 0.003, d));
}

Rgb flowers(Rgb under, double x, double y) {
    // A fixed scatter of small yellow and white flowers in the meadow.
    static const double spots[][3] = {{-0.42, 0.86, 0}, {-0.18, 0.93, 1}, {0.31, 0.88, 0}, {0.44, 0.95, 1},
                                      {-0.05, 0.97, 0}, {0.62, 0.84, 0},  {-0.7, 0.9, 1},  {0.9, 0.93, 0},
                                      {-1.0, 0.84, 0},  {1.3, 0.88, 1},   {-1.35, 0.95, 0}, {0.2, 0.8, 1}};
    Rgb c = under;
    for (const auto& s : spots) {
        const double d = std::hypot(x - s[0], y - s[1]);
        // The third number of a spot picks the petal: 0 is yellow, anything else white.
        const Rgb petal = s[2] == 0 ? rgb(250, 214, 52) : rgb(242, 240, 232);
        c = mix(c, petal, 1 - smooth(0.012, 0.016, d));
    }
    return c;
}

Rgb scene(double x, double y) {
    Rgb c = sky(x, y);
    const double hills = farHills(x);
    // The ridge is a hard comparison, and so is the meadow's edge below; the averaging in
    // paintScene softens both.
    if (y > hills) c = mix(rgb(104, 132, 146), rgb(84, 112, 104), clamp01((y - hills) / 0.12));
    const double meadow = meadowTop(x);
    if (y > meadow) c = mix(rgb(104, 156, 64), rgb(40, 82, 30), clamp01((y - meadow) / 0.3));
    for (double at : kTrees) c = tree(c, x, y, at);
    c = flowers(c, x, y);
    c = figure(c, x, y);
    // A little fall-off towards the corners, as a lens gives.
    const double v = 1 - 0.12 * std::pow(std::hypot(x * 0.8, y - 0.5) / 0.9, 2);
    return scaled(c, std::max(v, 0.7));
}

uint8_t toByte(double v) { return uint8_t(std::lround(clamp01(v) * 255)); }

} // namespace

eng::Image paintScene(int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * 4, 255);
    const double unit = 1.0 / height;
    // At 600 x 400 a pixel is 0.0025 units and the left edge is at -0.75, which puts x = 0 in the
    // middle.
    const double left = -0.5 * width * unit;
    constexpr int kSub = 3; // samples per pixel side: smooth edges
    for (int py = 0; py < height; ++py) {
        uint8_t* p = image.row(py);
        for (int px = 0; px < width; ++px, p += 4) {
            Rgb sum;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    // The samples sit at 1/6, 1/2 and 5/6 of the pixel in each direction, evenly
                    // spaced across pixel borders too.
                    const Rgb c = scene(left + (px + (sx + 0.5) / kSub) * unit, (py + (sy + 0.5) / kSub) * unit);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            p[0] = toByte(sum.r / (kSub * kSub));
            p[1] = toByte(sum.g / (kSub * kSub));
            p[2] = toByte(sum.b / (kSub * kSub));
        }
    }
    return image;
}

} // namespace lutgen
