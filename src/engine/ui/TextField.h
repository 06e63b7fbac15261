#pragma once
// A one-line text field. A tap (a touch that ends on it) attaches the keyboard: the view
// starts text input, and typed or pasted text goes in at the cursor. Backspace removes the
// character before the cursor, Delete the one after it; Left, Right, Home and End move the
// cursor; Paste inserts the clipboard's text as one line; Enter detaches. Text is edited by
// characters (code points), never inside one. While attached a cursor character blinks at
// the insertion point. An empty field shows its placeholder in the placeholder colour. Only
// one field holds the keyboard at a time; attaching another detaches the first, and a field
// leaving the scene lets it go.
//
// The event callback hears the attach and detach of the keyboard and every insertion and
// deletion the user makes (a forward deletion too is DeleteBackward: the text lost a
// character); setString() is the program's own change and is not reported, nor is a cursor
// move.
//
// Size: the shown text's size until a size is set from outside (a layout's box); the text
// then sits in that box by the alignment, vertically centred, and nothing is drawn outside
// the box. A text wider than the box is laid out from the left and scrolls so that the
// cursor stays in view.
#include <functional>
#include <string>

#include "engine/scene/EventDispatcher.h"
#include "engine/text/Label.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

enum class TextFieldEventType { AttachWithIme, DetachWithIme, InsertText, DeleteBackward };

class TextField : public Widget {
public:
    using EventCallback = std::function<void(TextField*, TextFieldEventType)>;

    static RefPtr<TextField> create();
    static RefPtr<TextField> create(const std::string& placeholder, const std::string& font, float points);
    ~TextField() override;

    // Cut to the maximum length when one is set.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(Color4B color);
    Color4B getPlaceHolderColor() const { return placeholderColor_; }
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return label_->getFontName(); }
    void setFontSize(float points);
    float getFontSize() const { return label_->getFontSize(); }
    void setTextHorizontalAlignment(TextHAlignment alignment);

    // In characters (code points), not bytes.
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }

    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return cursorEnabled_; }
    void setCursorChar(const std::string& character);
    // Shown while attached: on for half a second, off for half a second.
    bool isCursorShown() const;
    // The insertion point: the number of characters before it. setString() puts it at the end.
    size_t getCursorPosition() const { return caret_; }
    void setCursorPosition(size_t characters);

    // False when the field is not in a running scene.
    bool attachWithIME();
    void detachWithIME();
    bool isAttached() const { return attached_ == this; }
    static TextField* getAttachedField() { return attached_; }

    // One callback; a new one replaces the old.
    void setEventCallback(EventCallback callback) { callback_ = std::move(callback); }

    // What the user sees: the text, or the placeholder while the text is empty.
    Label* getTextLabel() const { return label_.get(); }
    Label* getCursorLabel() const { return cursor_.get(); }

    void setContentSize(Size size) override;
    void onExit() override;
    void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) override;
    const char* getTypeName() const override { return "TextField"; }
    std::string getDescriptionText() const override { return text_; }

protected:
    TextField();
    void onTouchEnded(const Touch& touch) override;

private:
    void onKey(KeyCode key);
    void insertText(const std::string& typed);
    // Removes the character before the cursor (forward: after it).
    void deleteCharacter(bool forward);
    void moveCursor(size_t characters);
    void applyMaxLength();
    void refresh();
    // Where the cursor stands in the text label, in points from the text's left edge.
    float caretOffset();
    // The cursor character's ink: from its pen position to its first column, and its width.
    struct CursorInk {
        float left, width;
    };
    CursorInk cursorInk();
    void restartBlink();
    void fire(TextFieldEventType type);
    void stopListening();

    static TextField* attached_;

    std::string text_, placeholder_;
    Color4B textColor_{255, 255, 255, 255};
    Color4B placeholderColor_{166, 166, 166, 255};
    TextHAlignment alignment_ = TextHAlignment::Left;
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool cursorEnabled_ = true;
    bool customSize_ = false;
    size_t caret_ = 0; // characters before the insertion point
    float scroll_ = 0; // points of a long text hidden left of the box
    RefPtr<Label> label_, cursor_;
    RefPtr<Label> measure_; // never shown: lays out the text before the cursor
    EventDispatcher::ListenerId textListener_ = 0, keyListener_ = 0;
    EventCallback callback_;
};

} // namespace eng::ui
