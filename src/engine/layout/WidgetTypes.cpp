// Layout node types for the simple widgets: Panel, Button, ImageView, Slider, CheckBox,
// LoadingBar and TextField. The properties every widget shares (enabled, touchEnabled, ...)
// are read with the common ones.
#include "engine/layout/LayoutValues.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"

namespace eng::layout {
namespace {

constexpr Vec2 kCorner{0, 0};
constexpr Vec2 kCentre{0.5f, 0.5f};

// "capInsets" switches slicing on; "scale9" alone slices in thirds.
template <class W>
void readSlicing(Props& p, W* w) {
    auto insets = p.insets("capInsets");
    auto scale9 = p.boolean("scale9");
    // Insets alone switch slicing on, through value_or(true). An explicit false beside insets
    // switches it off, yet the insets are still stored. A false without insets calls nothing and
    // leaves the widget's default.
    if (insets || scale9.value_or(false)) w->setScale9Enabled(scale9.value_or(true));
    if (insets) w->setCapInsets(*insets);
}

RefPtr<Node> createPanel(Props& p) {
    auto panel = ui::Panel::create();
    // readSlicing is not called for a panel: readPanel reads the same two property names itself
    // and applies them to the background image.
    readPanel(p, panel.get());
    return panel;
}

// Each picture and title property is optional and is applied only when present, so a button
// without a "pressed" picture keeps whatever the widget does by default.
RefPtr<Node> createButton(Props& p) {
    auto b = ui::Button::create();
    if (auto pic = p.picture("normal")) b->loadTextureNormal(pic->name, pic->source);
    if (auto pic = p.picture("pressed")) b->loadTexturePressed(pic->name, pic->source);
    if (auto pic = p.picture("disabled")) b->loadTextureDisabled(pic->name, pic->source);
    readSlicing(p, b.get());
    if (auto f = p.string("titleFont")) b->setTitleFontName(*f);
    if (auto s = p.number("titleSize", 1, 1000)) b->setTitleFontSize(*s);
    if (auto c = p.color3("titleColor")) b->setTitleColor(*c);
    if (auto t = p.string("title")) b->setTitleText(*t);
    return b;
}

RefPtr<Node> createImageView(Props& p) {
    auto v = ui::ImageView::create();
    if (auto pic = p.picture("image")) v->loadTexture(pic->name, pic->source);
    readSlicing(p, v.get());
    return v;
}

RefPtr<Node> createSlider(Props& p) {
    auto s = ui::Slider::create();
    if (auto pic = p.picture("track")) s->loadBarTexture(pic->name, pic->source);
    if (auto pic = p.picture("progress")) s->loadProgressBarTexture(pic->name, pic->source);
    auto ball = p.picture("ball"), pressed = p.picture("ballPressed"), disabled = p.picture("ballDisabled");
    // The first picture present, in the order ball, pressed, disabled, decides the source, and the
    // loop holds the others to it. With only "ballPressed" and "ballDisabled" given, the source is
    // that of the pressed one, the disabled one must match it, and the normal ball is passed as an
    // empty name.
    if (ball || pressed || disabled) {
        // The slider takes its three ball pictures from one source.
        ui::PictureSource source = (ball ? ball : pressed ? pressed : disabled)->source;
        for (const auto* pic : {&ball, &pressed, &disabled})
            if (*pic && (*pic)->source != source)
                p.fail("ball", "the ball pictures must all be sprite frames or all be files");
        s->loadBallTextures(ball ? ball->name : "", pressed ? pressed->name : "", disabled ? disabled->name : "",
                            source);
    }
    readSlicing(p, s.get());
    if (auto m = p.integer("maxPercent", 1, 1000000)) s->setMaxPercent(*m);
    // Read after maxPercent because the limit is the slider's current maximum: with a maxPercent
    // of 200, a percent of 150 passes and 201 fails. Without maxPercent the widget's own default
    // maximum decides.
    if (auto v = p.integer("percent", 0, 1000000)) {
        if (*v > s->getMaxPercent()) p.fail("percent", "above the slider's maximum of " + std::to_string(s->getMaxPercent()));
        s->setPercent(*v);
    }
    return s;
}

RefPtr<Node> createCheckBox(Props& p) {
    auto c = ui::CheckBox::create();
    if (auto pic = p.picture("background")) c->loadTextureBackground(pic->name, pic->source);
    if (auto pic = p.picture("backgroundPressed")) c->loadTextureBackgroundPressed(pic->name, pic->source);
    if (auto pic = p.picture("cross")) c->loadTextureCross(pic->name, pic->source);
    if (auto pic = p.picture("backgroundDisabled")) c->loadTextureBackgroundDisabled(pic->name, pic->source);
    if (auto pic = p.picture("crossDisabled")) c->loadTextureCrossDisabled(pic->name, pic->source);
    if (auto s = p.boolean("selected")) c->setSelected(*s);
    return c;
}

RefPtr<Node> createLoadingBar(Props& p) {
    auto b = ui::LoadingBar::create();
    if (auto pic = p.picture("image")) b->loadTexture(pic->name, pic->source);
    readSlicing(p, b.get());
    // Read as a number, so fractions are accepted, and held to a fixed 0 to 100, since there is no
    // maxPercent property here as there is for the slider.
    if (auto v = p.number("percent", 0, 100)) b->setPercent(*v);
    if (auto d = p.choice("direction", {"left", "right"}))
        b->setDirection(*d == 0 ? ui::LoadingBar::Direction::Left : ui::LoadingBar::Direction::Right);
    return b;
}

RefPtr<Node> createTextField(Props& p) {
    auto f = ui::TextField::create();
    // Font and size are set even when the layout leaves them out, unlike the properties below, so
    // a text field from a layout does not depend on the widget's own defaults for these two.
    f->setFontName(p.string("font").value_or("DejaVu Sans"));
    f->setFontSize(p.number("fontSize", 1, 1000).value_or(40));
    if (auto c = p.color4("textColor")) f->setTextColor(*c);
    if (auto c = p.color4("placeholderColor")) f->setPlaceHolderColor(*c);
    if (auto t = p.string("placeholder")) f->setPlaceHolder(*t);
    // The index is cast to TextHAlignment, so the words must keep the order of that enum.
    if (auto a = p.choice("hAlign", {"left", "center", "right"})) f->setTextHorizontalAlignment(TextHAlignment(*a));
    if (auto m = p.integer("maxLength", 0, 1000000)) {
        // Zero means no limit: it switches the limit off, and any larger value switches it on.
        f->setMaxLengthEnabled(*m > 0);
        f->setMaxLength(*m);
    }
    if (auto c = p.boolean("cursor")) f->setCursorEnabled(*c);
    if (auto c = p.string("cursorChar")) {
        if (c->empty()) p.fail("cursorChar", "the cursor needs a character");
        f->setCursorChar(*c);
    }
    // Set last, so the font, the alignment and the length limit are already in place when the text
    // arrives.
    if (auto t = p.string("text")) f->setString(*t);
    return f;
}

} // namespace

// Outside the unnamed namespace because the scrolling types call it too. It works on a panel that
// already exists, which lets a derived view pass itself in and then go on reading its own
// properties from the same Props.
void readPanel(Props& p, ui::Panel* panel) {
    if (auto c = p.color3("backgroundColor")) panel->setBackgroundColor(*c);
    if (const auto* v = p.raw("backgroundGradient")) {
        if (!v->IsObject()) p.fail("backgroundGradient", "expected {\"start\": ..., \"end\": ..., \"direction\": [x, y]}");
        // A second reader over the nested object, so "start", "end" and "direction" are looked up
        // there and not among the panel's properties. Both colours are required, while the
        // direction falls back to (0, -1). finish comes after all three keys have been read.
        Props g(*v, p.context(), "backgroundGradient");
        auto start = g.color3("start"), end = g.color3("end");
        if (!start || !end) p.fail("backgroundGradient", "needs a \"start\" and an \"end\" colour");
        panel->setBackgroundGradient(*start, *end, g.vec2("direction").value_or(Vec2{0, -1}));
        g.finish();
    }
    // The range keeps the cast to uint8_t from wrapping.
    if (auto o = p.integer("backgroundOpacity", 0, 255)) panel->setBackgroundOpacity(uint8_t(*o));
    if (auto r = p.number("cornerRadius", 0, 10000)) panel->setCornerRadius(*r);
    if (auto pic = p.picture("backgroundImage")) panel->setBackgroundImage(pic->name, pic->source);
    auto insets = p.insets("capInsets");
    auto scale9 = p.boolean("scale9");
    // Follows the same cases as readSlicing, but through the panel's background image setters,
    // whose names differ and so do not fit that template.
    if (insets || scale9.value_or(false)) panel->setBackgroundImageSliced(scale9.value_or(true));
    if (insets) panel->setBackgroundImageInsets(*insets);
    if (auto c = p.boolean("clipping")) panel->setClippingEnabled(*c);
}

void addWidgetTypes(std::vector<NodeType>& types) {
    // Panel takes the corner where the other six take the centre. The entries end after the third
    // value, so the members that ScrollTypes.cpp fills with its child functions keep their
    // defaults here.
    types.push_back({"Panel", createPanel, kCorner});
    types.push_back({"Button", createButton, kCentre});
    types.push_back({"ImageView", createImageView, kCentre});
    types.push_back({"Slider", createSlider, kCentre});
    types.push_back({"CheckBox", createCheckBox, kCentre});
    types.push_back({"LoadingBar", createLoadingBar, kCentre});
    types.push_back({"TextField", createTextField, kCentre});
}

} // namespace eng::layout
