/*
 * Shows one of up to three pictures according to the current look, with an optional title label
 * centred on top. A missing pressed or disabled picture is replaced by the normal one, darkened
 * and, when pressed, shrunk. The button takes its size from the normal picture, or from the title
 * when there is none, until a size is set from outside. Changes to the normal picture or the
 * title's text and font therefore pass through updateSize, which also centres the title again.
 */
#include "engine/ui/Button.h"

namespace eng::ui {
namespace {
// The stand-in looks for pictures a button was not given.
constexpr float kPressedScale = 0.95f;
// Out of 255: pressed keeps about 75% of each colour channel, disabled about 55%.
constexpr uint8_t kPressedShade = 190;
constexpr uint8_t kDisabledShade = 140;

// A factor of 255 changes nothing; 200 shaded by 190 gives 149, rounded down.
uint8_t shade(uint8_t c, uint8_t by) { return uint8_t(unsigned(c) * by / 255); }
} // namespace

Button::Button() {
    anchor_ = {0.5f, 0.5f};
    setTouchEnabled(true);
}

RefPtr<Button> Button::create() { return RefPtr<Button>::adopt(new Button()); }

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              PictureSource source) {
    auto b = create();
    b->loadTextures(normal, pressed, disabled, source);
    return b;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          PictureSource source) {
    loadTextureNormal(normal, source);
    loadTexturePressed(pressed, source);
    loadTextureDisabled(disabled, source);
}

// An empty name removes the picture. Only the normal picture decides the size, so the other two
// loaders leave it alone.
void Button::loadTextureNormal(const std::string& name, PictureSource source) {
    if (name.empty()) normal_.clear();
    else normal_.load(name, source);
    updateSize();
}

void Button::loadTexturePressed(const std::string& name, PictureSource source) {
    if (name.empty()) pressed_.clear();
    else pressed_.load(name, source);
}

void Button::loadTextureDisabled(const std::string& name, PictureSource source) {
    if (name.empty()) disabled_.clear();
    else disabled_.load(name, source);
}

void Button::setScale9Enabled(bool enabled) {
    normal_.setSliced(enabled), pressed_.setSliced(enabled), disabled_.setSliced(enabled);
}

void Button::setCapInsets(const Insets& insets) {
    normal_.setInsets(insets), pressed_.setInsets(insets), disabled_.setInsets(insets);
}

// A size from outside wins from now on. Automatic sizing calls Node::setContentSize directly, so
// it does not set this flag.
void Button::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
    placeTitle();
}

void Button::resetSizeToPicture() {
    customSize_ = false;
    updateSize();
}

// With neither a picture nor a title, the current size stays.
void Button::updateSize() {
    if (customSize_) return;
    if (!normal_.empty()) Node::setContentSize(normal_.getSize());
    else if (title_) Node::setContentSize(title_->getContentSize());
    placeTitle();
}

void Button::placeTitle() {
    if (!title_) return;
    title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

// The title is created on first use, so a button without text has no extra child. Text changed
// through the returned label does not resize the button; the title setters below do that.
Label* Button::getTitleLabel() {
    if (!title_) {
        title_ = Label::create();
        title_->setAnchorPoint({0.5f, 0.5f});
        title_->setHorizontalAlignment(TextHAlignment::Center);
        title_->setVerticalAlignment(TextVAlignment::Center);
        addChild(title_, 1);
        placeTitle();
    }
    return title_.get();
}

void Button::setTitleText(const std::string& text) {
    getTitleLabel()->setString(text);
    updateSize();
}

// Reading must not create the label, so a missing title reads as empty text, and as white for the
// colour.
std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& font) {
    getTitleLabel()->setFontName(font);
    updateSize();
}

void Button::setTitleFontSize(float points) {
    getTitleLabel()->setFontSize(points);
    updateSize();
}

void Button::setTitleColor(Color3B color) { getTitleLabel()->setColor(color); }
Color3B Button::getTitleColor() const { return title_ ? title_->getColor() : Color3B::white(); }

void Button::onLookChanged() {
    // The title follows the stand-in pressed look so the whole button seems pushed in.
    if (title_) title_->setScale(getLook() == Look::Pressed && pressed_.empty() ? kPressedScale : 1);
}

void Button::draw(Renderer& r, const Affine& t, Color4B color) {
    Rect box(0, 0, contentSize_.width, contentSize_.height);
    Look look = getLook();
    // Looks with their own picture are tested first, so the later branches can assume it is
    // missing.
    if (look == Look::Pressed && !pressed_.empty()) {
        pressed_.draw(r, t, box, color);
    } else if (look == Look::Disabled && !disabled_.empty()) {
        disabled_.draw(r, t, box, color);
    } else if (look == Look::Pressed) {
        // Shrunk about the centre.
        float w = box.size.width, h = box.size.height;
        // Read from the right: the centre moves to the origin, the box shrinks, then it moves
        // back. A width of 100 is drawn from 2.5 to 97.5, while the content size stays 100.
        Affine pushed = t * Affine::translation(w / 2, h / 2) * Affine::scaling(kPressedScale, kPressedScale) *
                        Affine::translation(-w / 2, -h / 2);
        normal_.draw(r, pushed, box,
                     {shade(color.r, kPressedShade), shade(color.g, kPressedShade), shade(color.b, kPressedShade), color.a});
    } else if (look == Look::Disabled) {
        // Alpha is passed on unchanged, so a disabled button darkens without becoming more
        // transparent.
        normal_.draw(r, t, box,
                     {shade(color.r, kDisabledShade), shade(color.g, kDisabledShade), shade(color.b, kDisabledShade),
                      color.a});
    } else {
        normal_.draw(r, t, box, color);
    }
}

} // namespace eng::ui
