/*
 * Turns upright RGBA pictures into camera frames, cuts and resamples them, and measures how far
 * two pictures differ in colour. The functions keep no state: each reads its input through row()
 * and returns a new picture, frame or number. Cropping works out a centred rectangle and leaves
 * the copying to region, while both picture comparisons go pixel by pixel through deltaE, which
 * converts each colour to L*a*b* first. Sizes and rectangles are taken as given, so callers must
 * pass ones that fit the pictures.
 */
#include "fxlook/Pictures.h"

#include <algorithm>
#include <cmath>

namespace fxlook {

namespace {

// Clamping comes before rounding, so the narrowing cast cannot wrap: 255.5 becomes 255 and -3
// becomes 0.
uint8_t level(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

struct Lab {
    double l, a, b;
};

Lab toLab(const uint8_t* p) {
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(p[0]), g = linear(p[1]), b = linear(p[2]);
    // Each sum is divided by the white point, so white gives x, y and z of about 1 and ends at L =
    // 100, a = b = 0. For black, f(0) is 16 / 116, which makes L exactly 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

} // namespace

double deltaE(const uint8_t* a, const uint8_t* b) {
    const Lab p = toLab(a), q = toLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// The sides swap: an upright picture 4 wide and 2 high gives a frame 2 wide and 4 high, whose
// pixel (0, 0) is the upright picture's top right pixel (3, 0).
Frame cameraFrame(const eng::Image& upright) {
    Frame frame;
    frame.width = upright.height;
    frame.height = upright.width;
    // Frame pixel (x, y) shows the upright picture's pixel (width - 1 - y, x).
    const auto at = [&](int x, int y) { return upright.row(x) + size_t(upright.width - 1 - y) * 4; };
    frame.luminance.resize(size_t(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* p = at(x, y);
            frame.luminance[size_t(y) * frame.width + x] = level(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
        }
    const int cw = frame.width / 2, ch = frame.height / 2;
    // The halves round down, so an odd last column or row has luminance but no chroma pair of its
    // own.
    frame.chroma.resize(size_t(cw) * ch * 2);
    for (int by = 0; by < ch; ++by)
        for (int bx = 0; bx < cw; ++bx) {
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = at(2 * bx + dx, 2 * by + dy);
                    r += p[0] / 4.0, g += p[1] / 4.0, b += p[2] / 4.0;
                }
            uint8_t* vu = &frame.chroma[(size_t(by) * cw + bx) * 2];
            // The weights of each line add up to zero, so any grey lands on 128. Pure red gives V
            // = 0.5 * 255 + 128 = 255.5, which level holds at 255.
            vu[0] = level(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
            vu[1] = level(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
        }
    return frame;
}

// Nothing is clipped here: the rectangle must lie wholly inside the picture, or the copy reads
// outside its rows.
eng::Image region(const eng::Image& picture, int x, int y, int width, int height) {
    eng::Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height * 4);
    for (int row = 0; row < height; ++row)
        std::copy_n(picture.row(y + row) + size_t(x) * 4, size_t(width) * 4, out.row(row));
    return out;
}

eng::Image cropToShape(const eng::Image& picture, int width, int height) {
    // The full width is tried first, and the height limits the cut only if that is too tall. For 3
    // : 4 from 1000 x 1000, h would be 1333, so h becomes 1000 and w 750, starting at x = 125. The
    // 64-bit products keep large sides from overflowing; width and height must not be 0.
    int w = picture.width, h = int(int64_t(picture.width) * height / width);
    if (h > picture.height) {
        h = picture.height;
        w = int(int64_t(picture.height) * width / height);
    }
    return region(picture, (picture.width - w) / 2, (picture.height - h) / 2, w, h);
}

eng::Image shrinkToWidth(const eng::Image& in, int width) {
    if (in.width <= width) return in;
    const int height = std::max(1, int(int64_t(in.height) * width / in.width));
    eng::Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Neighbouring blocks share their edge, so no source pixel is skipped or counted
            // twice: 5 columns reduced to 2 give 0..1 and 2..4. The max keeps a block at least one
            // pixel wide, so n below is never 0.
            const int x0 = x * in.width / width, x1 = std::max(x0 + 1, (x + 1) * in.width / width);
            const int y0 = y * in.height / height, y1 = std::max(y0 + 1, (y + 1) * in.height / height);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += in.row(sy)[size_t(sx) * 4 + c];
            const uint64_t n = uint64_t(x1 - x0) * (y1 - y0);
            // Adding half of n rounds to the nearest value: a sum of 7 over 4 pixels gives 2, not
            // 1.
            for (int c = 0; c < 4; ++c) out.row(y)[size_t(x) * 4 + c] = uint8_t((sum[c] + n / 2) / n);
        }
    return out;
}

eng::Image enlarge(const eng::Image& in, int width, int height) {
    eng::Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Pixel centres are mapped, not corners, which keeps the picture from shifting. Going from
        // 2 rows to 4, the positions are -0.25, 0.25, 0.75 and 1.25; the clamp turns the outer two
        // into 0 and 1, so edges repeat. The input needs at least one pixel.
        const double sy = std::clamp((y + 0.5) * in.height / height - 0.5, 0.0, in.height - 1.0);
        const int y0 = int(sy), y1 = std::min(y0 + 1, in.height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) * in.width / width - 0.5, 0.0, in.width - 1.0);
            const int x0 = int(sx), x1 = std::min(x0 + 1, in.width - 1);
            const double fx = sx - x0;
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int px, int py) { return double(in.row(py)[size_t(px) * 4 + c]); };
                const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
                const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
                out.row(y)[size_t(x) * 4 + c] = level(top * (1 - fy) + bottom * fy);
            }
        }
    }
    return out;
}

double meanDeltaE(const eng::Image& a, const eng::Image& b, Area area) {
    // Without a width the whole area is replaced, its x and y included, by the part both pictures
    // have when laid on each other at the top left corner. The area must hold pixels, since the
    // sum is divided by their number.
    if (area.width <= 0) area = {0, 0, std::min(a.width, b.width), std::min(a.height, b.height)};
    double sum = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) sum += deltaE(a.row(y) + size_t(x) * 4, b.row(y) + size_t(x) * 4);
    return sum / (double(area.width) * area.height);
}

double shareDiffering(const eng::Image& a, const eng::Image& b, double threshold) {
    const int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    size_t count = 0;
    // The comparison adds 1 or 0, and a difference equal to the threshold does not count.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) count += deltaE(a.row(y) + size_t(x) * 4, b.row(y) + size_t(x) * 4) > threshold;
    return double(count) / (double(width) * height);
}

} // namespace fxlook
