/*
 * Builds a camera-like scene out of generated textures and solid layers, placed relative to the
 * visible area. The textures are computed pixel by pixel on first use and then shared through the
 * texture cache by key. A touch that begins on the shutter disc and also ends on it calls
 * shutterPressed, which counts the shot and flashes a white layer over the viewfinder. The button
 * in the top corner replaces the scene by the widget demonstration.
 */
#include "app/shell/DemoScene.h"

#include <algorithm>
#include <cmath>

#include "app/shell/WidgetDemoScene.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"

using namespace eng;

namespace {

// A disc with a soft, anti-aliased rim, white on transparent: tinted by its sprite.
Texture2D* discTexture(int size, float ring) {
    // The ring share enters the key in whole hundredths, so two shares that differ by less than
    // that can end up with the same texture.
    std::string key = "demo_disc_" + std::to_string(size) + "_" + std::to_string(int(ring * 100));
    auto& cache = TextureCache::getInstance();
    if (auto* t = cache.getTextureForKey(key)) return t;
    Image img;
    img.width = img.height = size;
    img.pixels.resize(size_t(size) * size * 4);
    float c = size / 2.f, r = size / 2.f - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // Alpha falls from 1 to 0 over the last pixel inside the radius. With size 256 the
            // radius is 127: a distance of 126.5 gives 0.5, and everything from 127 outwards is
            // transparent.
            float a = std::clamp(r - d, 0.f, 1.f);
            // A ring also fades out towards the middle: for radius 127 and ring 0.12 the inner
            // edge lies at 111.76, and alpha rises from 0 there to 1 at 112.76.
            if (ring > 0) a *= std::clamp(d - (r - ring * r), 0.f, 1.f);
            uint8_t* p = img.row(y) + size_t(x) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255);
        }
    return cache.addImage(img, key);
}

// A warm-to-cool gradient standing in for the camera picture.
Texture2D* viewfinderTexture() {
    auto& cache = TextureCache::getInstance();
    if (auto* t = cache.getTextureForKey("demo_viewfinder")) return t;
    Image img;
    img.width = 256, img.height = 256;
    img.pixels.resize(size_t(256) * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = img.row(y) + size_t(x) * 4;
            float u = x / 255.f, v = y / 255.f;
            // The factors of all three channels stay between 0.35 and 0.95, so the casts to a byte
            // cannot overflow. Red, for example, runs from 0.40 at u 0, v 1 to 0.95 at u 1, v 0.
            p[0] = uint8_t(255 * (0.85f - 0.45f * v + 0.1f * u));
            p[1] = uint8_t(255 * (0.55f - 0.1f * v + 0.15f * u));
            p[2] = uint8_t(255 * (0.35f + 0.4f * v));
            p[3] = 255;
        }
    return cache.addImage(img, "demo_viewfinder");
}

} // namespace

RefPtr<DemoScene> DemoScene::create() { return RefPtr<DemoScene>::adopt(new DemoScene()); }

DemoScene::DemoScene() {
    setName("DemoScene");
    Director& d = Director::getInstance();
    Size win = d.getVisibleSize();
    Vec2 origin = d.getVisibleOrigin();

    auto background = LayerColor::create({35, 35, 35, 255}, win.width, win.height);
    background->setName("background");
    addChild(background, 0);

    // The viewfinder: a 3:4 window in the upper part of the screen, with a paper frame.
    float vw = win.width * 0.82f, vh = vw * 4 / 3;
    Vec2 centre{origin.x + win.width / 2, origin.y + win.height * 0.56f};
    // The paper is 24 units wider than the picture on each side. The extra 120 in height and the
    // shift by -60 belong together: they leave 24 units above the picture and 144 below it.
    auto frame = LayerColor::create({244, 240, 232, 255}, vw + 48, vh + 48 + 120);
    frame->setName("frame");
    frame->setAnchorPoint({0.5f, 0.5f});
    frame->setPosition(centre + Vec2(0, -60));
    addChild(frame, 1);

    auto view = Sprite::createWithTexture(viewfinderTexture());
    view->setName("viewfinder");
    view->setContentSize({vw, vh});
    view->setPosition(centre);
    addChild(view, 2);

    auto light = Sprite::createWithTexture(discTexture(256, 0));
    light->setName("light");
    light->setColor({255, 214, 160});
    light->setOpacity(90);
    light->setContentSize({vw * 0.7f, vw * 0.7f});
    light->setPosition(centre + Vec2(-vw * 0.2f, vh * 0.2f));
    addChild(light, 3);
    // The second move exactly reverses the first, so the light is back at its start every eight
    // seconds and does not wander off over the repeats.
    light->runAction(RepeatForever::create(Sequence::create(
        {MoveBy::create(4, {vw * 0.4f, -vh * 0.3f}), MoveBy::create(4, {-vw * 0.4f, vh * 0.3f})})));

    // Covers the viewfinder exactly and lies above the light, hidden until shutterPressed shows
    // it.
    flash_ = LayerColor::create({255, 255, 255, 255}, vw, vh);
    flash_->setName("flash");
    flash_->setAnchorPoint({0.5f, 0.5f});
    flash_->setPosition(centre);
    flash_->setVisible(false);
    addChild(flash_, 4);

    // The shutter: a white ring around a filled disc, near the bottom.
    float sd = 220;
    Vec2 shutterPos{origin.x + win.width / 2, origin.y + 180};
    auto ring = Sprite::createWithTexture(discTexture(256, 0.12f));
    ring->setName("shutter_ring");
    ring->setContentSize({sd, sd});
    ring->setPosition(shutterPos);
    addChild(ring, 5);
    auto shutter = Sprite::createWithTexture(discTexture(256, 0));
    shutter->setName("shutter");
    // The disc's square is 171.6 units wide, which puts its rim at a radius of about 85, while the
    // ring's inner edge is at about 96: a gap of some 11 units shows between them.
    shutter->setContentSize({sd * 0.78f, sd * 0.78f});
    shutter->setPosition(shutterPos);
    addChild(shutter, 6);
    // The touch handlers use this plain pointer, so the sprite must remain a child of the scene
    // while they can run.
    shutter_ = shutter.get();

    TouchListener touch;
    touch.onBegan = [this](const Touch& t) {
        Vec2 p = shutter_->convertToNodeSpace(t.location);
        Size s = shutter_->getContentSize();
        // The test is made in the disc's own space, where its centre is half the content size, so
        // the transparent corners of its square do not count as a hit.
        if (!shutter_->isVisibleInTree() || std::hypot(p.x - s.width / 2, p.y - s.height / 2) > s.width / 2) return false;
        shutter_->setScale(0.92f);
        return true;
    };
    touch.onEnded = [this](const Touch& t) {
        // The scale is restored before the position is converted, so the release is tested against
        // the full-size disc and not the one shrunk to 0.92.
        shutter_->setScale(1);
        Vec2 p = shutter_->convertToNodeSpace(t.location);
        Size s = shutter_->getContentSize();
        if (std::hypot(p.x - s.width / 2, p.y - s.height / 2) <= s.width / 2) shutterPressed();
    };
    touch.onCancelled = [this](const Touch&) { shutter_->setScale(1); };
    d.getEventDispatcher().addTouchListener(touch, shutter_);

    addWidgetsButton(origin, win);
}

void DemoScene::addWidgetsButton(Vec2 origin, Size win) {
    // A secondary pill in the top corner; without the shared sheet it is its title alone.
    bool sheet = SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/gui/common.json");
    auto button = sheet ? ui::Button::create("button_pill_normal.png", "button_pill_pressed.png", "",
                                             ui::PictureSource::SpriteFrame)
                        : ui::Button::create();
    button->setName("button_widgets");
    if (sheet) {
        button->setScale9Enabled(true);
        button->setCapInsets({56, 56, 0, 0});
        button->setContentSize({280, 96});
    }
    button->setTitleFontName("DejaVu Sans Bold");
    button->setTitleFontSize(34);
    button->setTitleColor({242, 242, 242});
    button->setTitleText("Widgets");
    // 140 and 48 are half the pill's 280 x 96, added to a margin of 48 units from the right and
    // top edges.
    button->setPosition(origin + Vec2(win.width - 48 - 140, win.height - 48 - 48));
    button->setClickCallback([](ui::Widget*) {
        // When the widget layout cannot be loaded, create gives null and this scene stays.
        if (auto scene = WidgetDemoScene::create()) Director::getInstance().replaceScene(scene);
    });
    addChild(button, 10);
}

void DemoScene::shutterPressed() {
    ++shots_;
    // A flash still fading is stopped first; otherwise its last step would hide the layer in the
    // middle of the new flash.
    flash_->stopAllActions();
    flash_->setVisible(true);
    flash_->setOpacity(255);
    flash_->runAction(Sequence::create({FadeTo::create(0.4f, 0), CallFunc::create([this] { flash_->setVisible(false); })}));
}
