#include "engine/ui/TextField.h"

#include <algorithm>

#include "engine/device/Device.h"
#include "engine/gl/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/text/Utf8.h"

namespace eng::ui {
namespace {
constexpr float kBlinkSeconds = 0.5f;
constexpr const char* kBlinkKey = "text_field_cursor_blink";

EventDispatcher& dispatcher() { return Director::getInstance().getEventDispatcher(); }

void setTextInput(bool on) {
    if (GLView* view = Director::getInstance().getOpenGLView()) on ? view->startTextInput() : view->stopTextInput();
}

// Typed text without control characters: the field holds one line.
std::string printable(const std::string& typed) {
    std::string out;
    for (char32_t cp : utf8::decode(typed))
        if (cp >= 0x20 && cp != 0x7F) utf8::append(out, cp);
    return out;
}

// A pasted text on one line: each run of line breaks and tabs is one blank, and none is kept
// at either end (a copied line often brings its line break).
std::string oneLine(const std::string& pasted) {
    std::string out;
    bool blank = false;
    for (char c : pasted) {
        if (c == '\n' || c == '\r' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}
} // namespace

TextField* TextField::attached_ = nullptr;

TextField::TextField() {
    anchor_ = {0.5f, 0.5f};
    label_ = Label::create();
    label_->setName("text");
    cursor_ = Label::create("|", "", label_->getFontSize());
    cursor_->setName("cursor");
    cursor_->setVisible(false);
    measure_ = Label::create();
    addChild(label_);
    addChild(cursor_);
    setTouchEnabled(true);
    refresh();
}

TextField::~TextField() {
    // Nothing may be called back from a destructor; the keyboard just goes.
    if (attached_ == this) {
        // Cleared so that the static pointer does not outlive the field.
        attached_ = nullptr;
        setTextInput(false);
    }
}

RefPtr<TextField> TextField::create() { return RefPtr<TextField>::adopt(new TextField()); }

RefPtr<TextField> TextField::create(const std::string& placeholder, const std::string& font, float points) {
    auto f = create();
    f->setFontName(font);
    f->setFontSize(points);
    f->setPlaceHolder(placeholder);
    return f;
}

void TextField::setString(const std::string& text) {
    text_ = printable(text);
    caret_ = utf8::length(text_);
    if (maxLengthEnabled_) applyMaxLength();
    else refresh();
}

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextField::setPlaceHolderColor(Color4B c) {
    placeholderColor_ = c;
    refresh();
}

void TextField::setTextColor(Color4B c) {
    textColor_ = c;
    refresh();
}

void TextField::setFontName(const std::string& font) {
    label_->setFontName(font);
    cursor_->setFontName(font);
    measure_->setFontName(font);
    refresh();
}

void TextField::setFontSize(float points) {
    label_->setFontSize(points);
    cursor_->setFontSize(points);
    measure_->setFontSize(points);
    refresh();
}

void TextField::setTextHorizontalAlignment(TextHAlignment a) {
    alignment_ = a;
    refresh();
}

void TextField::setMaxLengthEnabled(bool enabled) {
    maxLengthEnabled_ = enabled;
    applyMaxLength();
}

void TextField::setMaxLength(int characters) {
    maxLength_ = characters;
    applyMaxLength();
}

void TextField::applyMaxLength() {
    if (!maxLengthEnabled_) return;
    text_ = utf8::prefix(text_, size_t(std::max(0, maxLength_)));
    caret_ = std::min(caret_, utf8::length(text_));
    refresh();
}

void TextField::setCursorEnabled(bool enabled) {
    cursorEnabled_ = enabled;
    refresh();
}

void TextField::setCursorChar(const std::string& character) {
    cursor_->setString(character);
    refresh();
}

bool TextField::isCursorShown() const { return cursor_->isVisible(); }

void TextField::setCursorPosition(size_t characters) {
    caret_ = std::min(characters, utf8::length(text_));
    refresh();
}

void TextField::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
    refresh();
}

float TextField::caretOffset() {
    if (caret_ >= utf8::length(text_)) return label_->getContentSize().width;
    measure_->setString(utf8::prefix(text_, caret_));
    return measure_->getContentSize().width;
}

TextField::CursorInk TextField::cursorInk() {
    Font* font = cursor_->getFont();
    std::u32string characters = utf8::decode(cursor_->getString());
    float width = cursor_->getContentSize().width;
    if (!font || characters.empty() || cursor_->getFontSize() <= 0) return {0, width};
    const float pixelsPerPoint = float(font->getPixelSize()) / cursor_->getFontSize();
    const GlyphMetrics& first = font->getMetrics(characters.front());
    float left = float(first.minX) / pixelsPerPoint;
    if (characters.size() == 1) return {left, float(first.maxX - first.minX) / pixelsPerPoint};
    return {left, width - left};
}

// Places the text (or placeholder) and the cursor at the insertion point.
void TextField::refresh() {
    bool empty = text_.empty();
    label_->setString(empty ? placeholder_ : text_);
    label_->setTextColor(empty ? placeholderColor_ : textColor_);
    cursor_->setTextColor(textColor_);
    if (!customSize_) Node::setContentSize(label_->getContentSize());
    Size box = contentSize_;
    float shown = label_->getContentSize().width;
    float caret = empty ? 0.f : caretOffset();
    float left = 0, emptyCaret = 0; // in an empty field the cursor stands where typing begins
    const CursorInk ink = cursorInk();
    if (customSize_) {
        // A cursor after the last character needs its ink's width inside the box.
        float room = std::max(0.f, box.width - (cursorEnabled_ ? ink.width : 0.f));
        if (shown <= room) {
            scroll_ = 0;
            float anchorX = alignment_ == TextHAlignment::Left ? 0.f : alignment_ == TextHAlignment::Center ? 0.5f : 1.f;
            left = (room - shown) * anchorX;
            emptyCaret = room * anchorX;
        } else {
            // The text moves only as far as the cursor must stay in view, as editors scroll,
            // and never leaves an empty stretch at the right while it is wider than the box.
            scroll_ = std::clamp(scroll_, caret - room, caret);
            scroll_ = std::clamp(scroll_, 0.f, shown - room);
            left = -scroll_;
        }
    }
    label_->setAnchorPoint({0, 0.5f});
    label_->setPosition(left, box.height / 2);
    // The cursor's ink, not its pen position, stands at the insertion point: the bar of "|"
    // lies in the middle of its advance, which would put it over the next character, or cut
    // by the box at the first place.
    cursor_->setAnchorPoint({0, 0.5f});
    cursor_->setPosition((empty ? emptyCaret : left + caret) - ink.left, box.height / 2);
    if (!isAttached() || !cursorEnabled_) cursor_->setVisible(false);
}

void TextField::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
    // A field sized to its text draws where its text is; a box from a layout cuts what is wider.
    if (customSize_) visitClipped(r, parentTransform, parentOpacity, parentColor);
    else Widget::visit(r, parentTransform, parentOpacity, parentColor);
}

void TextField::restartBlink() {
    // Restarting the timer shows the cursor for a full interval after each edit, so it does not
    // blink out while typing.
    unschedule(kBlinkKey);
    cursor_->setVisible(cursorEnabled_);
    schedule([this](float) { cursor_->setVisible(cursorEnabled_ && !cursor_->isVisible()); }, kBlinkSeconds, kBlinkKey);
}

bool TextField::attachWithIME() {
    if (!isRunning()) return false;
    if (isAttached()) return true;
    RefPtr<TextField> keep(this);
    if (attached_) attached_->detachWithIME();
    attached_ = this;
    setTextInput(true);
    textListener_ = dispatcher().addTextInputListener([this](const std::string& t) { insertText(t); }, this);
    keyListener_ = dispatcher().addKeyboardListener([this](KeyCode key, bool released) {
        if (!released) onKey(key); // pressed, so that a held key repeats
    }, this);
    restartBlink();
    refresh();
    fire(TextFieldEventType::AttachWithIme);
    return true;
}

void TextField::stopListening() {
    if (textListener_) dispatcher().removeListener(textListener_);
    if (keyListener_) dispatcher().removeListener(keyListener_);
    // Zero means no listener, so calling this again removes nothing.
    textListener_ = keyListener_ = 0;
    unschedule(kBlinkKey);
    cursor_->setVisible(false);
}

void TextField::detachWithIME() {
    if (!isAttached()) return;
    RefPtr<TextField> keep(this);
    // Cleared before the event, so a handler can attach this field or another one without its
    // claim being wiped afterwards.
    attached_ = nullptr;
    setTextInput(false);
    stopListening();
    fire(TextFieldEventType::DetachWithIme);
}

void TextField::onKey(KeyCode key) {
    switch (key) {
    case KeyCode::Backspace: deleteCharacter(false); break;
    case KeyCode::Delete: deleteCharacter(true); break;
    case KeyCode::Left: moveCursor(caret_ > 0 ? caret_ - 1 : 0); break;
    case KeyCode::Right: moveCursor(caret_ + 1); break;
    case KeyCode::Home: moveCursor(0); break;
    case KeyCode::End: moveCursor(utf8::length(text_)); break;
    case KeyCode::Paste: insertText(oneLine(Device::getClipboardText())); break;
    case KeyCode::Enter: detachWithIME(); break;
    default: break;
    }
}

void TextField::moveCursor(size_t characters) {
    setCursorPosition(characters);
    restartBlink();
}

void TextField::insertText(const std::string& typed) {
    if (!isAttached()) return;
    std::u32string add = utf8::decode(printable(typed));
    std::u32string text = utf8::decode(text_);
    if (maxLengthEnabled_) {
        size_t room = maxLength_ > 0 && size_t(maxLength_) > text.size() ? size_t(maxLength_) - text.size() : 0;
        if (add.size() > room) add.resize(room);
    }
    if (add.empty()) return;
    size_t at = std::min(caret_, text.size());
    text.insert(at, add);
    text_ = utf8::encode(text);
    caret_ = at + add.size();
    refresh();
    restartBlink();
    fire(TextFieldEventType::InsertText);
}

void TextField::deleteCharacter(bool forward) {
    if (!isAttached()) return;
    std::u32string text = utf8::decode(text_);
    size_t at = std::min(caret_, text.size());
    if (forward ? at == text.size() : at == 0) return;
    if (!forward) --at;
    text.erase(at, 1);
    text_ = utf8::encode(text);
    caret_ = at;
    refresh();
    restartBlink();
    fire(TextFieldEventType::DeleteBackward);
}

void TextField::fire(TextFieldEventType type) {
    if (!callback_) return;
    RefPtr<TextField> keep(this);
    auto callback = callback_; // the handler may replace itself
    callback(this, type);
}

void TextField::onTouchEnded(const Touch& touch) {
    RefPtr<TextField> keep(this);
    bool wasTouching = isTouching();
    // Tested before the base handler, whose callbacks may move or disable the field. Whether it is
    // still running and touchable is asked afterwards, as they may change that too.
    bool inside = isEnabled() && hitTest(touch.location);
    Widget::onTouchEnded(touch);
    if (wasTouching && inside && isRunning() && isTouchEnabled()) attachWithIME();
}

void TextField::onExit() {
    // Listeners and the timer are the node's and stay behind while it is away; the keyboard
    // must not.
    detachWithIME();
    // The base class exits last, so the detach event goes out before it does.
    Widget::onExit();
}

} // namespace eng::ui
