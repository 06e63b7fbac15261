#pragma once
// A text that can take touches: a widget showing a Label. Dialogs make texts touchable (an
// "OK" or "Cancel" written as text); with touch off it is an ordinary text. Its size is the
// label's: the text's own, or the area it is laid out (and wrapped) in where one is given.
#include <string>

#include "engine/text/Label.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Text : public Widget {
public:
    static RefPtr<Text> create();
    static RefPtr<Text> create(const std::string& text, const std::string& font, float points);

    void setString(const std::string& text);
    // Shows as much of the text as one line of the area's width holds, ending in "…" where it
    // was cut, so that a long name never runs into what lies below it. Without a width it is
    // setString.
    void setStringOnOneLine(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    void setFontName(const std::string& font);
    void setFontSize(float points);
    void setTextColor(Color4B color) { label_->setTextColor(color); }
    Color4B getTextColor() const { return label_->getTextColor(); }
    void setHorizontalAlignment(TextHAlignment a) { label_->setHorizontalAlignment(a); }
    void setVerticalAlignment(TextVAlignment a) { label_->setVerticalAlignment(a); }
    void setLineHeight(float points);
    void enableShadow(Color4B color, Vec2 offset) { label_->enableShadow(color, offset); }
    void enableOutline(Color4B color, float width) { label_->enableOutline(color, width); }
    Label* getLabel() const { return label_.get(); }

    // The area the text is laid out in; a zero side follows the text.
    void setContentSize(Size size) override;

    const char* getTypeName() const override { return "Text"; }
    std::string getDescriptionText() const override { return label_->getString(); }

protected:
    Text();

private:
    void followText();
    RefPtr<Label> label_;
};

} // namespace eng::ui
