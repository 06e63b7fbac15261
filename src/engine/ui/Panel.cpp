/*
 * Draws a rectangle's colour fill and then its picture, going through the clipped visit when
 * clipping is on. The colour setters only store the type, two end colours and a unit direction.
 * Each draw turns these into a colour per point, which drawFilledRect applies.
 */
#include "engine/ui/Panel.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {
namespace {
// Treats 255 as one, so it leaves the other factor unchanged; the division rounds down: 128 and
// 128 give 64.
uint8_t mul(uint8_t a, uint8_t b) { return uint8_t(unsigned(a) * b / 255); }
} // namespace

Panel::Panel() = default;
RefPtr<Panel> Panel::create() { return RefPtr<Panel>::adopt(new Panel()); }

void Panel::setBackgroundColor(Color3B color) {
    backgroundType_ = BackgroundType::Solid;
    start_ = end_ = color;
}

void Panel::setBackgroundGradient(Color3B start, Color3B end, Vec2 direction) {
    backgroundType_ = BackgroundType::Gradient;
    start_ = start, end_ = end;
    float len = direction.length();
    // A zero vector has no direction, so it falls back to top-down instead of dividing by zero.
    direction_ = len > 0 ? direction / len : Vec2(0, -1);
}

bool Panel::setBackgroundImage(const std::string& name, PictureSource source) { return image_.load(name, source); }

void Panel::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
    if (clipping_) visitClipped(r, parentTransform, parentOpacity, parentColor);
    else Node::visit(r, parentTransform, parentOpacity, parentColor);
}

void Panel::draw(Renderer& r, const Affine& t, Color4B color) {
    Rect box(0, 0, contentSize_.width, contentSize_.height);
    if (backgroundType_ != BackgroundType::None && backgroundOpacity_ > 0 && color.a > 0) {
        uint8_t alpha = mul(color.a, backgroundOpacity_);
        // setBackgroundType can select Solid while gradient colours are still stored, so end_
        // counts only for Gradient.
        Color3B a = start_, b = backgroundType_ == BackgroundType::Gradient ? end_ : start_;
        // Progress along the direction from the side it starts at (0) to the far side (1).
        Vec2 d = direction_;
        // The largest projection a corner can have, measured from the centre of a unit box: (0.6,
        // -0.8) gives 0.7, so the far corner lands exactly on 1.
        float reach = (std::abs(d.x) + std::abs(d.y)) * 0.5f;
        Size size = contentSize_;
        auto colorAt = [=](Vec2 p) {
            float u = size.width > 0 ? p.x / size.width - 0.5f : 0, v = size.height > 0 ? p.y / size.height - 0.5f : 0;
            float k = reach > 0 ? std::clamp((u * d.x + v * d.y) / reach * 0.5f + 0.5f, 0.f, 1.f) : 0.f;
            auto lerp = [k](uint8_t from, uint8_t to) { return uint8_t(std::lround(from + (to - from) * k)); };
            return Color4B{mul(lerp(a.r, b.r), color.r), mul(lerp(a.g, b.g), color.g), mul(lerp(a.b, b.b), color.b),
                           alpha};
        };
        if (cornerRadius_ > 0) {
            int px = int(std::lround(cornerRadius_ * contentScaleFactor()));
            float insetPx = float(std::clamp(px, 1, 512));
            drawFilledRect(r, t, box, roundedMask(px), {insetPx, insetPx, insetPx, insetPx}, cornerRadius_, colorAt);
        } else {
            drawFilledRect(r, t, box, nullptr, {}, 0, colorAt);
        }
    }
    // Gets the unreduced colour: backgroundOpacity_ fades only the fill.
    image_.draw(r, t, box, color);
}

} // namespace eng::ui
