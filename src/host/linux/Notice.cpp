/*
 * Puts short-lived nodes on the director's overlay: a text box for notices and a full white layer
 * for the flash. Both paths first remove the node still held under their own name, so at most one
 * of each is up, then build a new one and hand it to fadeAway. From there the node's own action
 * sequence ends its life, and no state is kept here between calls.
 */
#include "host/linux/Notice.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/ui/Panel.h"

namespace linuxhost {

namespace {

// The look's dialog measures (docs/look.md): body text 40, corner radius 40, 48 margins.
constexpr float kTextPoints = 40, kCornerRadius = 40, kPaddingX = 56, kPaddingY = 32, kMargin = 48;
constexpr float kBottom = 320; // above the camera screen's bottom bar (280 high)
const eng::Color4B kTextColour{0xF2, 0xF2, 0xF2, 255};
const eng::Color3B kBoxColour{0x1A, 0x1A, 0x1A};

// A delay of 0 adds no waiting step, so the fade starts at once. The last step detaches the node,
// which fading alone would leave on the overlay, invisible.
void fadeAway(eng::Node* node, float delay, float fade) {
    std::vector<eng::Action*> steps;
    if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
    steps.push_back(eng::FadeOut::create(fade));
    steps.push_back(eng::CallFunc::create([node] { node->removeFromParent(); }));
    node->runAction(eng::Sequence::create(steps));
}

} // namespace

void showNotice(const std::string& text, float seconds) {
    eng::Director& director = eng::Director::getInstance();
    eng::Node* overlay = director.getOverlay();
    if (eng::Node* old = overlay->getChildByName(kNoticeName)) old->removeFromParent();

    const eng::Size visible = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();
    auto label = eng::Label::create(text, "DejaVu Sans", kTextPoints);
    label->setTextColor(kTextColour);
    // With a visible width of 1080 this is 1080 - 96 - 112 = 872, giving a box 984 wide with 48
    // free on each side.
    const float widest = visible.width - 2 * kMargin - 2 * kPaddingX;
    if (label->getContentSize().width > widest) label->setDimensions(widest, 0); // wraps instead of leaving the box
    label->setHorizontalAlignment(eng::TextHAlignment::Center);
    // Read only after any wrapping, so that the box gets the height of the wrapped text.
    const eng::Size textSize = label->getContentSize();

    auto box = eng::ui::Panel::create();
    box->setBackgroundColor(kBoxColour);
    box->setBackgroundOpacity(255); // see-through, it took two shades over a picture's edge
    box->setCornerRadius(kCornerRadius);
    box->setContentSize({textSize.width + 2 * kPaddingX, textSize.height + 2 * kPaddingY});
    // Anchored at its bottom edge, so extra lines grow the box upwards, away from the bottom bar.
    box->setAnchorPoint({0.5f, 0});
    box->setPosition(origin.x + visible.width / 2, origin.y + kBottom);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(label.get());
    // Order 1 draws the notice above a flash, which is added at 0.
    overlay->addChild(box.get(), 1, kNoticeName);
    fadeAway(box.get(), std::max(seconds, 0.f), kNoticeFadeSeconds);
}

void showActionNotice(const std::string& text) { showNotice(text, kActionNoticeSeconds); }

void flashWindow() {
    eng::Director& director = eng::Director::getInstance();
    eng::Node* overlay = director.getOverlay();
    if (eng::Node* old = overlay->getChildByName(kFlashName)) old->removeFromParent();
    const eng::Size visible = director.getVisibleSize();
    auto white = eng::LayerColor::create({255, 255, 255, 255}, visible.width, visible.height);
    white->setPosition(director.getVisibleOrigin());
    overlay->addChild(white.get(), 0, kFlashName);
    fadeAway(white.get(), 0, kFlashFadeSeconds);
}

} // namespace linuxhost
