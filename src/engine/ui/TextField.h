#pragma once
// A one-line text field. A tap (a touch that ends on it) attaches the keyboard: the view
// starts text input, typed text is appended, Backspace or Delete removes the last character,
// Enter detaches. While attached a cursor character blinks after the text. An empty field
// shows its placeholder in the placeholder colour. Only one field holds the keyboard at a
// time; attaching another detaches the first, and a field leaving the scene lets it go.
//
// The event callback hears the attach and detach of the keyboard and every insertion and
// deletion the user makes; setString() is the program's own change and is not reported.
//
// Size: the shown text's size until a size is set from outside (a layout's box); the text
// then sits in that box by the alignment, vertically centred.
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
    const char* getTypeName() const override { return "TextField"; }
    std::string getDescriptionText() const override { return text_; }

protected:
    TextField();
    void onTouchEnded(const Touch& touch) override;

private:
    void insertText(const std::string& typed);
    void deleteBackward();
    void refresh();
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
    RefPtr<Label> label_, cursor_;
    EventDispatcher::ListenerId textListener_ = 0, keyListener_ = 0;
    EventCallback callback_;
};

} // namespace eng::ui
