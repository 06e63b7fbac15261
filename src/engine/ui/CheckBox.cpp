/*
 * Toggles a selected flag when a touch is released inside, and draws a background with, while
 * selected, a cross over the same box. Each loader fills or clears one picture; the background or,
 * failing that, the cross sets the size until setContentSize is called from outside. draw picks
 * its pictures from the current look on each call, so a state change needs no update step.
 */
#include "engine/ui/CheckBox.h"

namespace eng::ui {
namespace {
void loadOrClear(Picture& p, const std::string& name, PictureSource source) {
    if (name.empty()) p.clear();
    else p.load(name, source);
}
} // namespace

CheckBox::CheckBox() {
    anchor_ = {0.5f, 0.5f};
    setTouchEnabled(true);
}

RefPtr<CheckBox> CheckBox::create() { return RefPtr<CheckBox>::adopt(new CheckBox()); }

RefPtr<CheckBox> CheckBox::create(const std::string& background, const std::string& cross, PictureSource source) {
    auto c = create();
    c->loadTextureBackground(background, source);
    c->loadTextureCross(cross, source);
    return c;
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundPressed,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, PictureSource source) {
    loadTextureBackground(background, source);
    loadTextureBackgroundPressed(backgroundPressed, source);
    loadTextureCross(cross, source);
    loadTextureBackgroundDisabled(backgroundDisabled, source);
    loadTextureCrossDisabled(crossDisabled, source);
}

void CheckBox::loadTextureBackground(const std::string& name, PictureSource source) {
    loadOrClear(background_, name, source);
    // Node::setContentSize is called directly because the override would set customSize_ and
    // freeze the size. Clearing the background keeps the last size.
    if (!customSize_ && !background_.empty()) Node::setContentSize(background_.getSize());
}
void CheckBox::loadTextureBackgroundPressed(const std::string& name, PictureSource source) {
    loadOrClear(backgroundPressed_, name, source);
}
void CheckBox::loadTextureCross(const std::string& name, PictureSource source) {
    loadOrClear(cross_, name, source);
    // The cross sizes the box only while there is no background: a 20x20 cross alone gives 20x20,
    // and a 40x40 background loaded later makes it 40x40.
    if (!customSize_ && background_.empty() && !cross_.empty()) Node::setContentSize(cross_.getSize());
}
void CheckBox::loadTextureBackgroundDisabled(const std::string& name, PictureSource source) {
    loadOrClear(backgroundDisabled_, name, source);
}
void CheckBox::loadTextureCrossDisabled(const std::string& name, PictureSource source) {
    loadOrClear(crossDisabled_, name, source);
}

void CheckBox::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
}

void CheckBox::onTouchEnded(const Touch& touch) {
    // A handler may drop the last outside reference, and the widget is still needed for the base
    // call below.
    RefPtr<CheckBox> keep(this);
    bool releasedInside = isTouching() && isEnabled() && hitTest(touch.location);
    if (releasedInside) {
        // The new state is in place before any handler of this release runs.
        selected_ = !selected_;
        if (eventCallback_) {
            // Calling a copy lets the handler replace the callback without destroying the function
            // that is running.
            auto callback = eventCallback_;
            callback(this, selected_ ? CheckBoxEventType::Selected : CheckBoxEventType::Unselected);
        }
    }
    Widget::onTouchEnded(touch);
}

void CheckBox::draw(Renderer& r, const Affine& t, Color4B color) {
    Rect box(0, 0, contentSize_.width, contentSize_.height);
    Look look = getLook();
    const Picture* back = &background_;
    // A missing state picture falls back to the normal background, with no change of colour here.
    if (look == Look::Disabled && !backgroundDisabled_.empty()) back = &backgroundDisabled_;
    else if (look == Look::Pressed && !backgroundPressed_.empty()) back = &backgroundPressed_;
    back->draw(r, t, box, color);
    if (!selected_) return;
    const Picture* cross = look == Look::Disabled && !crossDisabled_.empty() ? &crossDisabled_ : &cross_;
    cross->draw(r, t, box, color);
}

} // namespace eng::ui
