#include "fx/render/PictureCuts.h"

#include <cmath>

#include "engine/gl/Renderer.h"
#include "engine/scene/Scene.h"

namespace {

// Pixel sizes come from products of fractions: 4/3 x 1200 may land a hair below 1600. Drop
// the fraction, but not the whole pixel that rounding error would cost.
int wholePixels(double v) { return int(std::floor(v + 1e-3)); }

bool usable(float v) { return std::isfinite(v) && v > 0; }

// Draws the picture as a sprite of `points` size with its bottom-left corner at `at` (points)
// into a fresh target of w x h pixels cleared to transparent black. The copy replaces what is
// under it (no blending), so the picture's own alpha is kept as it is.
eng::RefPtr<eng::RenderTarget> drawPicture(eng::Texture2D* picture, int w, int h, eng::Size points, eng::Vec2 at,
                                           bool flipY) {
    auto target = eng::RenderTarget::create(w, h);
    if (!target) return nullptr;
    auto sprite = eng::Sprite::createWithTexture(picture);
    sprite->setContentSize(points);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(at);
    sprite->setFlippedY(flipY);
    sprite->setBlendMode(eng::BlendMode::Opaque);
    eng::Renderer& renderer = eng::Renderer::getInstance();
    renderer.pushTarget(target.get());
    renderer.clear({0, 0, 0, 0});
    sprite->visit(renderer, eng::Affine::identity(), 255, eng::Color3B::white());
    renderer.popTarget();
    return target;
}

eng::Image readBack(eng::RenderTarget* target) {
    eng::Renderer& renderer = eng::Renderer::getInstance();
    renderer.pushTarget(target);
    eng::Image image = renderer.readPixels(0, 0, target->getPixelsWide(), target->getPixelsHigh());
    renderer.popTarget();
    return image;
}

} // namespace

CutPlan planCut(int pictureW, int pictureH, eng::Rect window, eng::Size borderSize) {
    CutPlan plan{pictureW, pictureH, 0, 0};
    const double cw = double(borderSize.width) * window.size.width;
    const double ch = double(borderSize.height) * window.size.height;
    if (!usable(window.size.width) || !usable(window.size.height) || !usable(borderSize.width) ||
        !usable(borderSize.height) || !std::isfinite(cw) || !std::isfinite(ch) || cw <= 0 || ch <= 0)
        return plan;
    // The cut has the window's shape and is filled by the picture, centred: a picture wider
    // than the window keeps its full height and loses columns at both sides, a narrower one
    // keeps its full width and loses rows at top and bottom. No part of a print stays empty.
    const double windowAspect = cw / ch;
    if (double(pictureW) / pictureH > windowAspect) {
        plan.width = wholePixels(windowAspect * pictureH);
        plan.height = pictureH;
        plan.x = std::floor((plan.width - pictureW) / 2.0f);
    } else {
        plan.width = pictureW;
        plan.height = wholePixels(pictureW / windowAspect);
        plan.y = std::floor((plan.height - pictureH) / 2.0f);
    }
    return plan;
}

eng::RefPtr<eng::Texture2D> scaleToWorkingWidth(eng::Texture2D* picture) {
    if (!picture || picture->getPixelsWide() <= 0 || picture->getPixelsHigh() <= 0) return nullptr;
    const float scale = eng::contentScaleFactor();
    const double heightPoints = double(kWorkingWidthPoints) * picture->getPixelsHigh() / picture->getPixelsWide();
    const int w = wholePixels(double(kWorkingWidthPoints) * scale);
    const int h = wholePixels(double(wholePixels(heightPoints)) * scale);
    auto target = drawPicture(picture, w, h, {kWorkingWidthPoints, float(heightPoints)}, {0, 0}, false);
    if (!target) return nullptr;
    eng::Image image = readBack(target.get());
    auto working = eng::Texture2D::create();
    working->setKeepDataForRecreate(true);
    if (!working->initWithImage(image)) return nullptr;
    return working;
}

eng::RefPtr<eng::Texture2D> cutToWindow(eng::Texture2D* picture, eng::Rect window, eng::Size borderSize) {
    if (!picture || picture->getPixelsWide() <= 0 || picture->getPixelsHigh() <= 0) return nullptr;
    const CutPlan plan = planCut(picture->getPixelsWide(), picture->getPixelsHigh(), window, borderSize);
    const float scale = eng::contentScaleFactor();
    // The target's texture is the cut: GL fills it bottom row first, so the picture is drawn
    // upside down to leave its top row first.
    auto target = drawPicture(picture, plan.width, plan.height, picture->getContentSize(),
                              {plan.x / scale, plan.y / scale}, true);
    if (!target) return nullptr;
    return eng::RefPtr<eng::Texture2D>(target->getTexture());
}
