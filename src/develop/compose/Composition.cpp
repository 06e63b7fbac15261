#include "develop/compose/Composition.h"

#include <cmath>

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

bool Compositor::compose(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                         std::string* error) {
    const CompositionLayout layout = planComposition(border.getPixelsWide(), border.getPixelsHigh(), window);
    if (layout.empty()) {
        if (error) *error = "the border reports no window to put the picture in";
        return false;
    }
    if (!target_ || target_->getPixelsWide() != layout.width || target_->getPixelsHigh() != layout.height) {
        target_ = nullptr; // the old target's memory goes before the new one is taken
        target_ = eng::RenderTarget::create(layout.width, layout.height);
        if (!target_) {
            if (error)
                *error = "cannot make a " + std::to_string(layout.width) + "x" + std::to_string(layout.height) +
                         " render target";
            return false;
        }
    }
    // Drawn in pixels, whatever the content scale factor.
    target_->setPointSize({float(layout.width), float(layout.height)});

    if (!borderSprite_) borderSprite_ = eng::Sprite::createWithTexture(&border);
    else if (borderSprite_->getTexture() != &border) borderSprite_->setTexture(&border);
    borderSprite_->setContentSize({float(layout.width), float(layout.height)});
    borderSprite_->setAnchorPoint({0, 0});
    borderSprite_->setPosition({0, 0});

    // GL keeps the bottom row first. Drawing the whole composition mirrored top to bottom
    // leaves the top row first, so the read-back rows are already in picture order.
    const eng::Affine upsideDown{1, 0, 0, -1, 0, float(layout.height)};
    eng::Renderer& renderer = eng::Renderer::getInstance();
    renderer.pushTarget(target_.get());
    renderer.clear({0, 0, 1.0f / 255.0f, 0});
    {
        SpriteGeometry kept(picture);
        picture.setContentSize({float(layout.pictureWidth), float(layout.pictureHeight)});
        picture.setAnchorPoint({0, 0});
        picture.setPosition({layout.pictureX, layout.pictureY});
        picture.setScale(1);
        picture.setRotation(0);
        picture.setVisible(true);
        picture.visit(renderer, upsideDown, 255, eng::Color3B::white());
        // The border goes over the picture; its window lets the picture through. Drawn pixel
        // for pixel, the nearest texel is the exact one, and one fetch is a quarter of the
        // work; the screen shows the same frame picture scaled, so its filter is put back.
        border.setNearestFilter(true);
        borderSprite_->visit(renderer, upsideDown, 255, eng::Color3B::white());
        renderer.flush();
        border.setNearestFilter(false);
    }

    out.width = layout.width;
    out.height = layout.height;
    out.format = eng::PixelFormat::RGBA8888;
    const size_t bytes = size_t(layout.width) * size_t(layout.height) * 4;
    if (out.pixels.size() != bytes) out.pixels.resize(bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, layout.width, layout.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    renderer.popTarget();
    return true;
}

bool composePicture(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                    std::string* error) {
    Compositor compositor;
    return compositor.compose(picture, border, window, out, error);
}
