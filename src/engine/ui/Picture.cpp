/*
 * Draws pictures and filled rectangles as a three by three grid of quads. Picture::draw and
 * drawFilledRect both end in drawNine, which pairs cuts in points on the destination with cuts in
 * texture pixels on the source, and drawGrid emits the cells that have an area. A plain picture
 * takes the same path with zero insets, leaving just the middle cell. roundedMask supplies the
 * white, alpha-shaped texture that gives a filled rectangle its round corners.
 */
#include "engine/ui/Picture.h"

#include <algorithm>
#include <cmath>

#include "engine/gl/Caches.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng::ui {
namespace {

// One row or column of a nine-slice: four edges in points and four texture coordinates.
struct Cuts {
    float pos[4];
    float tex[4];
};

// Caps that do not fit the length shrink in proportion, as a pill narrower than its rounding.
void fitCaps(float length, float& a, float& b) {
    // Caps of 20 and 20 in a length of 30 are scaled by 0.75 to 15 each, leaving no middle. The
    // second test keeps the division from a zero sum.
    if (a + b > length && a + b > 0) {
        float k = length / (a + b);
        a *= k, b *= k;
    }
}

void drawGrid(Renderer& r, const Affine& t, Texture2D* texture, const Cuts& xs, const Cuts& ys,
              const std::function<Color4B(Vec2)>& colorAt) {
    auto vert = [&](int i, int j) {
        Vec2 local{xs.pos[i], ys.pos[j]};
        Vec2 p = t.apply(local);
        return Vertex{p.x, p.y, colorAt(local), xs.tex[i], ys.tex[j]};
    };
    for (int j = 0; j < 3; ++j) {
        // Zero caps or a used-up middle give empty rows and columns; rounding can even make them
        // slightly negative, which would turn a quad inside out.
        if (ys.pos[j + 1] - ys.pos[j] <= 0) continue;
        for (int i = 0; i < 3; ++i) {
            if (xs.pos[i + 1] - xs.pos[i] <= 0) continue;
            r.drawQuad({vert(i, j), vert(i + 1, j), vert(i, j + 1), vert(i + 1, j + 1)}, texture, nullptr);
        }
    }
}

// Nine slices of the source rectangle (texture pixels, origin top-left) over dest.
void drawNine(Renderer& r, const Affine& t, Texture2D* texture, const Rect& src, Insets px, const Rect& dest,
              Insets caps, const std::function<Color4B(Vec2)>& colorAt) {
    // Only the caps in points shrink. The pixel insets stay, so a squeezed corner still shows its
    // whole source corner.
    fitCaps(dest.size.width, caps.left, caps.right);
    fitCaps(dest.size.height, caps.bottom, caps.top);
    float tw = texture ? float(texture->getPixelsWide()) : 1, th = texture ? float(texture->getPixelsHigh()) : 1;
    Cuts xs{{dest.minX(), dest.minX() + caps.left, dest.maxX() - caps.right, dest.maxX()},
            {src.minX() / tw, (src.minX() + px.left) / tw, (src.maxX() - px.right) / tw, src.maxX() / tw}};
    // Rows run upwards on screen and downwards in the texture.
    Cuts ys{{dest.minY(), dest.minY() + caps.bottom, dest.maxY() - caps.top, dest.maxY()},
            {src.maxY() / th, (src.maxY() - px.bottom) / th, (src.minY() + px.top) / th, src.minY() / th}};
    drawGrid(r, t, texture, xs, ys, colorAt);
}

} // namespace

// On failure the picture held before stays in place.
bool Picture::load(const std::string& name, PictureSource source) {
    if (name.empty()) return false;
    if (source == PictureSource::SpriteFrame) {
        const SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrame(name);
        if (!f) return false;
        frame_ = *f;
        return true;
    }
    Texture2D* tex = TextureCache::getInstance().addImage(name);
    if (!tex) return false;
    setTexture(tex);
    return true;
}

void Picture::setFrame(const SpriteFrame& frame) { frame_ = frame; }

void Picture::setTexture(Texture2D* texture) {
    frame_.texture = texture;
    frame_.rect = texture ? Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())) : Rect();
}

// The frame is in texture pixels: 200 pixels at a scale factor of 2 are 100 points.
Size Picture::getSize() const { return frame_.rect.size / contentScaleFactor(); }

void Picture::draw(Renderer& r, const Affine& t, const Rect& dest, Color4B color, float fraction, FillFrom from) const {
    if (empty() || color.a == 0) return;
    fraction = std::clamp(fraction, 0.f, 1.f);
    if (fraction <= 0 || dest.size.width <= 0 || dest.size.height <= 0) return;
    Rect box = dest;
    box.size.width = dest.size.width * fraction;
    // Keeps the right edge fixed: a quarter of a 100-point bar at x = 0 starts at 75.
    if (from == FillFrom::Right) box.origin.x = dest.maxX() - box.size.width;
    auto constant = [color](Vec2) { return color; };
    const Rect& src = frame_.rect;
    if (sliced_) {
        // Insets are in texture pixels; when unset, each side takes a third, so a 30-pixel width
        // is cut at 10 and 20. The narrowed box gets the full source, so the end caps stay whole
        // at partial fractions.
        Insets px = insets_.isZero()
                        ? Insets{src.size.width / 3, src.size.width / 3, src.size.height / 3, src.size.height / 3}
                        : insets_;
        float f = contentScaleFactor();
        drawNine(r, t, frame_.texture.get(), src, px, box, {px.left / f, px.right / f, px.top / f, px.bottom / f},
                 constant);
        return;
    }
    // A plain picture is cut, not squeezed: the part shown keeps its place in the picture.
    Rect part = src;
    // The source is cut by the same fraction as the box: a quarter of 200 pixels from the right is
    // pixels 150 to 200.
    part.size.width = src.size.width * fraction;
    if (from == FillFrom::Right) part.origin.x = src.maxX() - part.size.width;
    drawNine(r, t, frame_.texture.get(), part, {}, box, {}, constant);
}

void drawFilledRect(Renderer& r, const Affine& t, const Rect& dest, Texture2D* texture, const Insets& px,
                    float capPoints, const std::function<Color4B(Vec2)>& colorAt) {
    if (dest.size.width <= 0 || dest.size.height <= 0) return;
    if (!texture) {
        // Zero insets and caps leave one quad, so colorAt is used at the four outer corners alone.
        drawNine(r, t, nullptr, Rect(0, 0, 1, 1), {}, dest, {}, colorAt);
        return;
    }
    Rect src(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    drawNine(r, t, texture, src, px, dest, {capPoints, capPoints, capPoints, capPoints}, colorAt);
}

Texture2D* roundedMask(int radius) {
    radius = std::clamp(radius, 1, 512);
    std::string key = "ui/rounded-mask-" + std::to_string(radius);
    if (Texture2D* t = TextureCache::getInstance().getTextureForKey(key)) return t;
    // Two corners plus two fully opaque pixels between them, which the nine-slice stretches.
    // Radius 10 gives a 22-pixel square.
    int n = 2 * radius + 2;
    Image img;
    img.width = img.height = n;
    img.format = PixelFormat::RGBA8888;
    img.pixels.assign(size_t(n) * n * 4, 255);
    float rr = float(radius);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float cx = x + 0.5f, cy = y + 0.5f;
            // Distance past the corner circle's centre, zero along the straight edges.
            float dx = std::max({rr - cx, cx - (float(n) - rr), 0.f});
            float dy = std::max({rr - cy, cy - (float(n) - rr), 0.f});
            // The half pixel centres a one-pixel soft rim on the circle. With radius 10, an
            // outermost pixel on a straight side is 9.5 away and gets full coverage, while the
            // corner pixel is about 13.4 away and gets 0.
            float coverage = std::clamp(rr - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            img.row(y)[size_t(x) * 4 + 3] = uint8_t(std::lround(coverage * 255));
        }
    }
    return TextureCache::getInstance().addImage(img, key);
}

} // namespace eng::ui
