#include "engine/ui/Text.h"

namespace eng::ui {

Text::Text() : label_(Label::create()) {
    anchor_ = {0.5f, 0.5f};
    label_->setAnchorPoint({0, 0});
    label_->setPosition(0, 0);
    addChild(label_);
    followText();
}

RefPtr<Text> Text::create() { return RefPtr<Text>::adopt(new Text()); }

RefPtr<Text> Text::create(const std::string& text, const std::string& font, float points) {
    auto t = create();
    t->setFontName(font);
    t->setFontSize(points);
    t->setString(text);
    return t;
}

// The label knows its size: the given width and height where set, the text's where not (a
// width alone wraps the text and the height follows it).
void Text::followText() { Widget::setContentSize(label_->getContentSize()); }

void Text::setString(const std::string& text) {
    label_->setString(text);
    followText();
}

void Text::setFontName(const std::string& font) {
    label_->setFontName(font);
    followText();
}

void Text::setFontSize(float points) {
    label_->setFontSize(points);
    followText();
}

void Text::setLineHeight(float points) {
    label_->setLineHeight(points);
    followText();
}

void Text::setContentSize(Size size) {
    label_->setContentSize(size);
    followText();
}

} // namespace eng::ui
