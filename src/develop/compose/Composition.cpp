#include "develop/compose/Composition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/gl/GL.h"

namespace {

// Products of fractions land a hair below whole numbers (0.9 x 1200 = 1079.9999): cut the
// fraction, not the pixel that rounding error would cost.
int wholePixels(double v) { return int(std::floor(v + 1e-3)); }

bool usable(float v) { return std::isfinite(v) && v > 0; }

// Everything the composition changes on the caller's sprite, put back afterwards.
struct SpriteGeometry {
    explicit SpriteGeometry(eng::Sprite& s)
        : sprite(s), size(s.getContentSize()), position(s.getPosition()), anchor(s.getAnchorPoint()),
          scaleX(s.getScaleX()), scaleY(s.getScaleY()), rotation(s.getRotation()), visible(s.isVisible()) {}
    ~SpriteGeometry() {
        sprite.setContentSize(size);
        sprite.setPosition(position);
        sprite.setAnchorPoint(anchor);
        sprite.setScaleX(scaleX);
        sprite.setScaleY(scaleY);
        sprite.setRotation(rotation);
        sprite.setVisible(visible);
    }
    eng::Sprite& sprite;
    eng::Size size;
    eng::Vec2 position, anchor;
    float scaleX, scaleY, rotation;
    bool visible;
};

} // namespace

CompositionLayout planComposition(int borderWidth, int borderHeight, eng::Rect window) {
    CompositionLayout layout;
    if (borderWidth <= 0 || borderHeight <= 0 || !usable(window.size.width) || !usable(window.size.height) ||
        !std::isfinite(window.origin.x) || !std::isfinite(window.origin.y))
        return layout;
    layout.width = borderWidth;
    layout.height = borderHeight;
    layout.pictureWidth = wholePixels(double(borderWidth) * window.size.width);
    layout.pictureHeight = wholePixels(double(borderHeight) * window.size.height);
    layout.pictureX = float(double(borderWidth) * window.origin.x);
    layout.pictureY = float(double(borderHeight) * window.origin.y);
    return layout;
}

bool Compositor::useTarget(int width, int height, std::string* error) {
    if (!target_ || target_->getPixelsWide() != width || target_->getPixelsHigh() != height) {
        target_ = nullptr; // the old target's memory goes before the new one is taken
        target_ = eng::RenderTarget::create(width, height);
        if (!target_) {
            if (error) *error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " render target";
            return false;
        }
    }
    // Drawn in pixels, whatever the content scale factor.
    target_->setPointSize({float(width), float(height)});
    return true;
}

namespace {

// Draws the picture into the current target, `height` high, at (x, y) from the bottom, all
// mirrored top to bottom: GL keeps the bottom row first, so the rows read back are in picture
// order.
void drawPicture(eng::Sprite& picture, const CompositionLayout& layout, float x, float y, int height,
                 eng::Renderer& renderer) {
    const eng::Affine upsideDown{1, 0, 0, -1, 0, float(height)};
    SpriteGeometry kept(picture);
    picture.setContentSize({float(layout.pictureWidth), float(layout.pictureHeight)});
    picture.setAnchorPoint({0, 0});
    picture.setPosition({x, y});
    picture.setScale(1);
    picture.setRotation(0);
    picture.setVisible(true);
    picture.visit(renderer, upsideDown, 255, eng::Color3B::white());
}

void readBack(int width, int height, eng::Image& out) {
    out.width = width;
    out.height = height;
    out.format = eng::PixelFormat::RGBA8888;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (out.pixels.size() != bytes) out.pixels.resize(bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
}

// What saving has always cleared the composition to: transparent, with a blue of 1.
constexpr uint8_t kClear[4] = {0, 0, 1, 0};

inline uint8_t blend(unsigned top, unsigned below, unsigned alpha) {
    return uint8_t((top * alpha + below * (255 - alpha) + 127) / 255);
}

void composeRows(const eng::Image& frame, const eng::Image& picture, int left, int top, eng::Image& out, int y0,
                 int y1) {
    const int w = frame.width;
    const int pictureLeft = std::clamp(left, 0, w), pictureRight = std::clamp(left + picture.width, 0, w);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* f = frame.row(y);
        uint8_t* o = out.row(y);
        const int py = y - top;
        const uint8_t* p = py >= 0 && py < picture.height ? picture.row(py) : nullptr;
        for (int x = 0; x < w; ++x, f += 4, o += 4) {
            const uint8_t* below = p && x >= pictureLeft && x < pictureRight ? p + size_t(x - left) * 4 : kClear;
            const unsigned a = f[3];
            if (a == 0) {
                std::memcpy(o, below, 4);
            } else if (a == 255) {
                std::memcpy(o, f, 4);
            } else {
                o[0] = blend(f[0], below[0], a);
                o[1] = blend(f[1], below[1], a);
                o[2] = blend(f[2], below[2], a);
                o[3] = uint8_t(a + (below[3] * (255 - a) + 127) / 255);
            }
        }
    }
}

} // namespace

void composeOver(const eng::Image& frame, const eng::Image& picture, int left, int top, eng::Image& out,
                 int threads) {
    out.width = frame.width;
    out.height = frame.height;
    out.format = eng::PixelFormat::RGBA8888;
    const size_t bytes = size_t(frame.width) * size_t(frame.height) * 4;
    if (out.pixels.size() != bytes) out.pixels.resize(bytes);
    threads = std::clamp(threads, 1, std::max(1, frame.height / 64));
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i) {
        const int y0 = frame.height * i / threads, y1 = frame.height * (i + 1) / threads;
        workers.emplace_back([&, y0, y1] { composeRows(frame, picture, left, top, out, y0, y1); });
    }
    composeRows(frame, picture, left, top, out, 0, frame.height / threads);
    for (std::thread& t : workers) t.join();
}

bool Compositor::compose(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                         std::string* error) {
    const CompositionLayout layout = planComposition(border.getPixelsWide(), border.getPixelsHigh(), window);
    if (layout.empty()) {
        if (error) *error = "the border reports no window to put the picture in";
        return false;
    }
    if (border.keepsPixels()) {
        if (!useTarget(layout.pictureWidth, layout.pictureHeight, error)) return false;
        eng::Renderer& renderer = eng::Renderer::getInstance();
        renderer.pushTarget(target_.get());
        renderer.clear({0, 0, 1.0f / 255.0f, 0});
        drawPicture(picture, layout, 0, 0, layout.pictureHeight, renderer);
        renderer.flush();
        readBack(layout.pictureWidth, layout.pictureHeight, window_);
        renderer.popTarget();
        // A frame still being decoded has had the time of the drawing.
        const eng::Image* frame = border.keptPixels();
        if (frame && frame->format == eng::PixelFormat::RGBA8888 && frame->width == layout.width &&
            frame->height == layout.height) {
            // The window's corner in whole pixels, rows counted from the top.
            const int left = int(std::floor(layout.pictureX + 0.5f));
            const int top = layout.height - int(std::floor(layout.pictureY + 0.5f)) - layout.pictureHeight;
            composeOver(*frame, window_, left, top, out,
                        std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 8));
            return true;
        }
    }
    // A border texture without its pixels, or a frame that did not decode as announced.
    if (!useTarget(layout.width, layout.height, error)) return false;
    return composeOnGPU(picture, border, layout, out);
}

bool Compositor::composeOnGPU(eng::Sprite& picture, eng::Texture2D& border, const CompositionLayout& layout,
                              eng::Image& out) {
    if (!borderSprite_) borderSprite_ = eng::Sprite::createWithTexture(&border);
    else if (borderSprite_->getTexture() != &border) borderSprite_->setTexture(&border);
    borderSprite_->setContentSize({float(layout.width), float(layout.height)});
    borderSprite_->setAnchorPoint({0, 0});
    borderSprite_->setPosition({0, 0});

    const eng::Affine upsideDown{1, 0, 0, -1, 0, float(layout.height)};
    eng::Renderer& renderer = eng::Renderer::getInstance();
    renderer.pushTarget(target_.get());
    renderer.clear({0, 0, 1.0f / 255.0f, 0});
    drawPicture(picture, layout, layout.pictureX, layout.pictureY, layout.height, renderer);
    // The border goes over the picture; its window lets the picture through. Drawn pixel for
    // pixel, the nearest texel is the exact one, and one fetch is a quarter of the work; the
    // screen shows the same frame picture scaled, so its filter is put back.
    border.setNearestFilter(true);
    borderSprite_->visit(renderer, upsideDown, 255, eng::Color3B::white());
    renderer.flush();
    border.setNearestFilter(false);
    readBack(layout.width, layout.height, out);
    renderer.popTarget();
    return true;
}

bool composePicture(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                    std::string* error) {
    Compositor compositor;
    return compositor.compose(picture, border, window, out, error);
}
