/*
 * Runs a one-line text field that receives typing while it is attached. The static attached_ holds
 * the one field that owns the keyboard: attaching detaches the previous owner, adds the text and
 * key listeners and starts the cursor's blinking, and detaching undoes this. Typed text is
 * filtered and cut to the maximum length, then refresh() lays out the label and the cursor, and
 * the callback is told last. The setters also go through refresh(), but report nothing.
 */
#include "engine/ui/TextField.h"

#include <algorithm>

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
} // namespace

TextField* TextField::attached_ = nullptr;

TextField::TextField() {
    anchor_ = {0.5f, 0.5f};
    label_ = Label::create();
    label_->setName("text");
    cursor_ = Label::create("|", "", label_->getFontSize());
    cursor_->setName("cursor");
    cursor_->setVisible(false);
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
    std::string t = printable(text);
    // The maximum is raised to 0 before the cast, since a negative number would become a huge
    // size_t and lift the limit. A maximum of 0 leaves the text empty.
    if (maxLengthEnabled_) t = utf8::prefix(t, size_t(std::max(0, maxLength_)));
    text_ = t;
    refresh();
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
    refresh();
}

void TextField::setFontSize(float points) {
    label_->setFontSize(points);
    cursor_->setFontSize(points);
    refresh();
}

void TextField::setTextHorizontalAlignment(TextHAlignment a) {
    alignment_ = a;
    refresh();
}

void TextField::setMaxLengthEnabled(bool enabled) {
    maxLengthEnabled_ = enabled;
    // Setting the text again cuts what is already there to the limit.
    if (enabled) setString(text_);
}

void TextField::setMaxLength(int characters) {
    maxLength_ = characters;
    if (maxLengthEnabled_) setString(text_);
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

void TextField::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
    refresh();
}

// Places the text (or placeholder) and the cursor after it.
void TextField::refresh() {
    bool empty = text_.empty();
    label_->setString(empty ? placeholder_ : text_);
    label_->setTextColor(empty ? placeholderColor_ : textColor_);
    cursor_->setTextColor(textColor_);
    // Comes after the label has its string, because the field takes the label's size until one is
    // set from outside. Node's method is used so that customSize_ stays false.
    if (!customSize_) Node::setContentSize(label_->getContentSize());
    Size box = contentSize_;
    // One factor serves as both the label's anchor and its place in the box: centred in a width of
    // 200, the middle of the text stands at 100.
    float anchorX = alignment_ == TextHAlignment::Left ? 0.f : alignment_ == TextHAlignment::Center ? 0.5f : 1.f;
    label_->setAnchorPoint({anchorX, 0.5f});
    label_->setPosition(box.width * anchorX, box.height / 2);
    // The cursor follows the typed text; in an empty field it stands where typing begins.
    float cursorX = empty ? box.width * anchorX : label_->getBoundingBox().maxX();
    cursor_->setAnchorPoint({0, 0.5f});
    cursor_->setPosition(cursorX, box.height / 2);
    // refresh() only hides the cursor. Showing it is left to restartBlink and its timer, so a
    // cursor enabled while attached appears at the next tick.
    if (!isAttached() || !cursorEnabled_) cursor_->setVisible(false);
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
    // This sets attached_ to null and stops text input, so it must run before the two lines below.
    // The old field's detach event also comes before this field's attach event.
    if (attached_) attached_->detachWithIME();
    attached_ = this;
    setTextInput(true);
    textListener_ = dispatcher().addTextInputListener([this](const std::string& t) { insertText(t); }, this);
    keyListener_ = dispatcher().addKeyboardListener([this](KeyCode key, bool released) {
        if (released) return; // pressed, so that a held key repeats
        if (key == KeyCode::Backspace || key == KeyCode::Delete) deleteBackward();
        else if (key == KeyCode::Enter) detachWithIME();
    }, this);
    restartBlink();
    refresh();
    // Reported last, when the listeners and the cursor are in place, so a handler may detach again
    // at once.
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

void TextField::insertText(const std::string& typed) {
    if (!isAttached()) return;
    std::string add = printable(typed);
    if (maxLengthEnabled_) {
        size_t have = utf8::length(text_);
        // Comparing before subtracting keeps the unsigned difference from wrapping. With a maximum
        // of 5 and 3 characters present, 2 fit, so typing "abcd" adds "ab".
        size_t room = maxLength_ > 0 && size_t(maxLength_) > have ? size_t(maxLength_) - have : 0;
        add = utf8::prefix(add, room);
    }
    // Input that is filtered or cut to nothing causes no event.
    if (add.empty()) return;
    text_ += add;
    refresh();
    restartBlink();
    fire(TextFieldEventType::InsertText);
}

void TextField::deleteBackward() {
    // popBack fails on an empty text, so Backspace there reports nothing.
    if (!isAttached() || !utf8::popBack(text_)) return;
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
