#include "engine/ui/Text.h"

#include "engine/text/Utf8.h"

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

void Text::setStringOnOneLine(const std::string& text) {
    setString(text);
    if (label_->getDimensions().width <= 0 || label_->getLineCount() <= 1) return;
    // The longest beginning that fits with the ellipsis, found by halving: a few layouts even
    // for a very long text.
    const std::u32string points = utf8::decode(text);
    const auto shortened = [&points](size_t count) {
        std::u32string head = points.substr(0, count);
        while (!head.empty() && head.back() == U' ') head.pop_back();
        return utf8::encode(head) + "\u2026";
    };
    size_t fits = 0, tooLong = points.size();
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        setString(shortened(middle));
        (label_->getLineCount() <= 1 ? fits : tooLong) = middle;
    }
    setString(shortened(fits));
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
