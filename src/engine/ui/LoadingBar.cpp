/*
 * Shows percent_ as a partly filled box, cutting the picture when there is one and otherwise
 * filling a plain rectangle. setPercent keeps the value in range, so draw can turn it into a
 * fraction without further checks.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng::ui {

LoadingBar::LoadingBar() { anchor_ = {0.5f, 0.5f}; }
RefPtr<LoadingBar> LoadingBar::create() { return RefPtr<LoadingBar>::adopt(new LoadingBar()); }

RefPtr<LoadingBar> LoadingBar::create(const std::string& name, float percent, PictureSource source) {
    auto b = create();
    b->loadTexture(name, source);
    b->setPercent(percent);
    return b;
}

bool LoadingBar::loadTexture(const std::string& name, PictureSource source) {
    if (!picture_.load(name, source)) return false;
    if (!customSize_) Node::setContentSize(picture_.getSize());
    return true;
}

void LoadingBar::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
}

// std::clamp would let NaN through, as its comparisons with NaN are false.
void LoadingBar::setPercent(float percent) { percent_ = std::isnan(percent) ? 0 : std::clamp(percent, 0.f, 100.f); }

std::string LoadingBar::getDescriptionText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", double(percent_));
    return buf;
}

void LoadingBar::draw(Renderer& r, const Affine& t, Color4B color) {
    Rect box(0, 0, contentSize_.width, contentSize_.height);
    float fraction = percent_ / 100;
    FillFrom from = direction_ == Direction::Left ? FillFrom::Left : FillFrom::Right;
    if (!picture_.empty()) {
        picture_.draw(r, t, box, color, fraction, from);
        return;
    }
    if (fraction <= 0 || color.a == 0) return;
    // The width is cut first because the right-hand origin depends on it: 25 percent of a box 200
    // wide, filled from the right, is 50 wide and starts at 150.
    Rect filled = box;
    filled.size.width *= fraction;
    if (from == FillFrom::Right) filled.origin.x = box.maxX() - filled.size.width;
    drawFilledRect(r, t, filled, nullptr, {}, 0, [color](Vec2) { return color; });
}

} // namespace eng::ui
