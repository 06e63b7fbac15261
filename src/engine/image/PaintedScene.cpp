#include "engine/image/PaintedScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace eng {

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
};

Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double a, double b, double x) {
    const double t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
uint8_t toByte(double v) { return uint8_t(std::lround(clamp01(v) * 255)); }

// A fixed, well-mixed number in [0, 1) for a grid cell.
double hash(int64_t x, int64_t y) {
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return double(h >> 11) / double(1ull << 53);
}

// Where things stand, in scene units: y runs 0 (top) to 1 (bottom), x from the centre.
constexpr double kSunX = 0.24, kSunY = 0.28, kSunR = 0.075;
constexpr double kHeadX = 0.07, kHeadY = 0.60, kHeadR = 0.06;
constexpr double kTrees[] = {-0.30, 1.02, -1.18};
// Above this nothing stands before the sky (the trees' crowns begin lower).
constexpr double kFrontTop = 0.34;

double farHills(double x) { return 0.56 + 0.035 * std::sin(x * 5.1 + 0.6) + 0.018 * std::sin(x * 11.3 + 2.0); }
double meadowTop(double x) { return 0.67 + 0.028 * std::sin(x * 3.7 + 1.2); }

Rgb sky(double x, double y) {
    Rgb c = mix(rgb(46, 98, 176), rgb(238, 214, 186), std::pow(clamp01(y / 0.6), 1.6));
    const double d = std::hypot(x - kSunX, y - kSunY);
    c = mix(c, rgb(255, 226, 170), 0.55 * std::exp(-d * 9));
    return mix(c, rgb(255, 246, 222), 1 - smooth(kSunR - 0.004, kSunR + 0.004, d));
}

// What stands before the sky at one point: its colour premultiplied by how much it covers,
// and how much of the sky still shows through.
struct Front {
    Rgb colour;
    double sky = 1;
    void cover(Rgb c, double t) {
        colour = mix(colour, c, t);
        sky *= 1 - t;
    }
};

void tree(Front& f, double x, double y, double at) {
    // Trunk, then a round crown lit from the sun's side.
    const double trunk = (1 - smooth(0.012, 0.016, std::fabs(x - at))) * smooth(0.50, 0.51, y) *
                         (1 - smooth(meadowTop(at) + 0.04, meadowTop(at) + 0.05, y));
    f.cover(rgb(38, 27, 20), trunk);
    const double cx = at, cy = 0.47, r = 0.11;
    const double d = std::hypot(x - cx, (y - cy) * 1.15);
    const double light = clamp01(0.5 + 2.5 * ((x - cx) * 0.6 - (y - cy) * 0.8));
    // Leaves: small cells a little lighter or darker, the detail grain shows on.
    const double leaf = hash(int64_t(std::floor(x * 260)), int64_t(std::floor(y * 260))) - 0.5;
    const Rgb crown = mix(rgb(22, 48, 22), rgb(70, 112, 48), light) * (1 + 0.22 * leaf);
    f.cover(crown, 1 - smooth(r - 0.004, r + 0.004, d));
}

void figure(Front& f, double x, double y) {
    // Shirt: a rounded block below the head.
    const double bx = std::fabs(x - kHeadX), top = kHeadY + kHeadR + 0.005;
    const double shoulder = std::hypot(std::max(bx - 0.04, 0.0), std::max(top + 0.05 - y, 0.0));
    const double shirtIn = (1 - smooth(0.05, 0.056, shoulder)) * smooth(top - 0.002, top + 0.002, y);
    const Rgb shirt = mix(rgb(150, 38, 34), rgb(222, 70, 56), clamp01(0.55 + (x - kHeadX) * 6));
    f.cover(shirt, shirtIn * (bx < 0.11 ? 1 : 0));
    // Head: skin lit from the upper right, hair on top.
    const double d = std::hypot(x - kHeadX, (y - kHeadY) * 0.92);
    const double nx = (x - kHeadX) / kHeadR, ny = (y - kHeadY) / kHeadR;
    const double lit = clamp01(0.62 + 0.3 * nx - 0.25 * ny);
    Rgb skin = mix(rgb(150, 96, 70), rgb(238, 188, 154), lit);
    const double hair = smooth(-0.25, -0.35, ny - 0.15 * std::fabs(nx));
    skin = mix(skin, rgb(58, 36, 24), hair);
    f.cover(skin, 1 - smooth(kHeadR - 0.003, kHeadR + 0.003, d));
}

void flowers(Front& f, double x, double y) {
    // A fixed scatter of small yellow and white flowers in the meadow.
    static const double spots[][3] = {{-0.42, 0.86, 0}, {-0.18, 0.93, 1}, {0.31, 0.88, 0}, {0.44, 0.95, 1},
                                      {-0.05, 0.97, 0}, {0.62, 0.84, 0},  {-0.7, 0.9, 1},  {0.9, 0.93, 0},
                                      {-1.0, 0.84, 0},  {1.3, 0.88, 1},   {-1.35, 0.95, 0}, {0.2, 0.8, 1}};
    for (const auto& s : spots) {
        const double d = std::hypot(x - s[0], y - s[1]);
        const Rgb petal = s[2] == 0 ? rgb(250, 214, 52) : rgb(242, 240, 232);
        f.cover(petal, 1 - smooth(0.012, 0.016, d));
    }
}

Front front(double x, double y) {
    Front f;
    if (y < kFrontTop) return f;
    const double hills = farHills(x);
    if (y > hills) f = {mix(rgb(104, 132, 146), rgb(84, 112, 104), clamp01((y - hills) / 0.12)), 0};
    const double meadow = meadowTop(x);
    if (y > meadow) {
        // Grass: thin upright blades, lighter and darker, finer towards the horizon.
        const double depth = clamp01((y - meadow) / 0.3);
        const double blade = hash(int64_t(std::floor(x * (500 + 900 * depth))), int64_t(std::floor(y * 90))) - 0.5;
        f = {mix(rgb(104, 156, 64), rgb(40, 82, 30), depth) * (1 + 0.18 * blade), 0};
    }
    for (double at : kTrees) tree(f, x, y, at);
    flowers(f, x, y);
    figure(f, x, y);
    return f;
}

// A little fall-off towards the corners, as a lens gives.
double falloff(double x, double y) { return std::max(1 - 0.12 * std::pow(std::hypot(x * 0.8, y - 0.5) / 0.9, 2), 0.7); }

constexpr int kSub = 3; // samples per pixel side: smooth edges

// Runs paintRow(py) for every row, in bands on a few threads: a scene is millions of samples,
// seconds of one core (more under the sanitizers) before the demo camera's first frame. The
// painting functions keep no state, so the rows are independent.
template <class PaintRow> void paintRows(int height, PaintRow paintRow) {
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int band = (height + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (int first = band; first < height; first += band)
        workers.emplace_back([=] {
            for (int py = first; py < std::min(height, first + band); ++py) paintRow(py);
        });
    for (int py = 0; py < std::min(height, band); ++py) paintRow(py);
    for (std::thread& w : workers) w.join();
}

// Calls paint(x, y) for every sample of pixel (px, py) of a picture `height` high whose left
// edge is at `left`, and gives the mean of what it returns.
template <class T, class Paint> T sampled(int px, int py, double left, double unit, Paint paint) {
    T sum{};
    for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) sum = sum + paint(left + (px + (sx + 0.5) / kSub) * unit, (py + (sy + 0.5) / kSub) * unit);
    return sum * (1.0 / (kSub * kSub));
}

// The sky, its fall-off and what stands before it, for one pixel.
struct Layers {
    Rgb sky, front;
    double falloff = 0, through = 0;
    Layers operator+(const Layers& o) const {
        return {sky + o.sky, front + o.front, falloff + o.falloff, through + o.through};
    }
    Layers operator*(double k) const { return {sky * k, front * k, falloff * k, through * k}; }
};

Layers layersAt(double x, double y) {
    const Front f = front(x, y);
    const double v = falloff(x, y);
    return {sky(x, y), f.colour * v, v, f.sky};
}

// A cloud: soft round puffs on a flatter base, white on top, bluish grey below.
Image paintCloud(int width, int height, uint64_t seed) {
    Image cloud;
    cloud.width = width;
    cloud.height = height;
    cloud.pixels.assign(size_t(width) * height * 4, 0);
    struct Puff { double x, y, r; };
    std::vector<Puff> puffs;
    // Big overlapping puffs in the middle, smaller ones towards the ends, a few on top.
    for (int i = 0; i < 9; ++i) {
        const double along = (i + 0.5) / 9;
        const double r = 0.16 + 0.22 * std::sin(along * 3.14159) * (0.6 + 0.8 * hash(int64_t(seed), i));
        puffs.push_back({0.1 + 0.8 * along + 0.06 * (hash(i, int64_t(seed)) - 0.5), 0.82 - 0.6 * r, r});
    }
    for (int i = 0; i < 3; ++i)
        puffs.push_back({0.3 + 0.2 * i + 0.1 * hash(int64_t(seed) + 7, i), 0.45, 0.2 + 0.1 * hash(i, int64_t(seed) + 7)});
    for (int py = 0; py < height; ++py) {
        uint8_t* p = cloud.row(py);
        const double y = (py + 0.5) / height;
        for (int px = 0; px < width; ++px, p += 4) {
            // Puffs in units of the cloud's height; the sprite is wider than high.
            const double x = (px + 0.5) / height;
            double density = 0;
            for (const Puff& puff : puffs) {
                const double d = std::hypot(x - puff.x * width / height, y - puff.y) / puff.r;
                density = std::max(density, 1 - smooth(0.55, 1.0, d));
            }
            density *= 1 - smooth(0.74, 0.84, y);
            const Rgb c = mix(rgb(252, 252, 250), rgb(196, 204, 220), smooth(0.3, 0.84, y));
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = toByte(0.92 * density);
        }
    }
    return cloud;
}

} // namespace

Image paintScene(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * 4, 255);
    const double unit = 1.0 / height;
    const double left = -0.5 * width * unit;
    paintRows(height, [&](int py) {
        uint8_t* p = image.row(py);
        for (int px = 0; px < width; ++px, p += 4) {
            const Rgb c = sampled<Rgb>(px, py, left, unit, [](double x, double y) {
                const Front f = front(x, y);
                return (sky(x, y) * f.sky + f.colour) * falloff(x, y);
            });
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    });
    return image;
}

LiveScene::LiveScene(int width, int height) : width_(width), height_(height) {
    sky_.resize(size_t(width) * height * 4);
    front_.resize(sky_.size());
    const double unit = 1.0 / height;
    const double left = -0.5 * width * unit;
    paintRows(height, [&](int py) {
        uint8_t* s = sky_.data() + size_t(py) * width * 4;
        uint8_t* f = front_.data() + size_t(py) * width * 4;
        for (int px = 0; px < width; ++px, s += 4, f += 4) {
            const Layers l = sampled<Layers>(px, py, left, unit, layersAt);
            s[0] = toByte(l.sky.r), s[1] = toByte(l.sky.g), s[2] = toByte(l.sky.b), s[3] = toByte(l.falloff);
            f[0] = toByte(l.front.r), f[1] = toByte(l.front.g), f[2] = toByte(l.front.b), f[3] = toByte(l.through);
        }
    });
    std::vector<uint8_t> still(sky_.size());
    composite(0, {}, still.data());
    still_ = std::move(still);
    // Three clouds at different heights and speeds; the middle one crosses the sun.
    struct Plan { double width, height, top, start, speed; };
    const Plan plans[] = {{0.40, 0.13, 0.06, -0.55, 0.010}, {0.30, 0.10, 0.20, -0.22, 0.016}, {0.22, 0.07, 0.35, 0.05, 0.024}};
    uint64_t seed = 1;
    for (const Plan& plan : plans) {
        Cloud c;
        c.sprite = paintCloud(std::max(1, int(plan.width * height)), std::max(1, int(plan.height * height)), seed++);
        c.top = int(plan.top * height);
        c.start = (plan.start - left) * height;
        c.speed = plan.speed * height;
        clouds_.push_back(std::move(c));
    }
}

void LiveScene::frame(double seconds, uint8_t* rgba) const { composite(seconds, clouds_, rgba); }

void LiveScene::composite(double seconds, const std::vector<Cloud>& clouds, uint8_t* rgba) const {
    // A cloud leaves on the right and comes back from the left after a gap of half the width.
    std::vector<int> lefts;
    for (const Cloud& c : clouds) {
        const double period = width_ + c.sprite.width + width_ / 2.0;
        const double travelled = std::fmod(c.start + c.speed * seconds + c.sprite.width, period);
        lefts.push_back(int(std::lround((travelled < 0 ? travelled + period : travelled) - c.sprite.width)));
    }
    std::vector<uint8_t> row(size_t(width_) * 3);
    for (int py = 0; py < height_; ++py) {
        const size_t at = size_t(py) * width_ * 4;
        const uint8_t* s = sky_.data() + at;
        const uint8_t* f = front_.data() + at;
        uint8_t* out = rgba + at;
        // Most rows no cloud crosses: they are the still scene, composited once.
        const bool clouded = std::any_of(clouds.begin(), clouds.end(), [&](const Cloud& c) {
            return py >= c.top && py < c.top + c.sprite.height;
        });
        if (!clouded && !still_.empty()) {
            std::memcpy(out, still_.data() + at, size_t(width_) * 4);
            continue;
        }
        for (int px = 0; px < width_; ++px) std::memcpy(&row[size_t(px) * 3], s + size_t(px) * 4, 3);
        for (size_t i = 0; i < clouds.size(); ++i) {
            const Cloud& c = clouds[i];
            if (py < c.top || py >= c.top + c.sprite.height) continue;
            const uint8_t* in = c.sprite.row(py - c.top);
            for (int col = std::max(0, -lefts[i]); col < c.sprite.width && lefts[i] + col < width_; ++col) {
                const uint8_t* p = in + size_t(col) * 4;
                uint8_t* d = &row[size_t(lefts[i] + col) * 3];
                for (int k = 0; k < 3; ++k) d[k] = uint8_t((d[k] * (255 - p[3]) + p[k] * p[3] + 127) / 255);
            }
        }
        for (int px = 0; px < width_; ++px, s += 4, f += 4, out += 4) {
            const unsigned through = f[3], light = s[3] * through;
            for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::min(255u, f[k] + (row[size_t(px) * 3 + k] * light + 32512) / 65025));
            out[3] = 255;
        }
    }
}

Image LiveScene::frame(double seconds) const {
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(size_t(width_) * height_ * 4);
    frame(seconds, image.pixels.data());
    return image;
}

} // namespace eng
