/*
 * Turns solid rectangles and texture regions into quads for the Renderer, and lets callers
 * redirect drawing into an off-screen texture that is then shown as a node. The picture setters of
 * a sprite end in setTextureRect, which derives the content size in points from a rectangle in
 * texture pixels; draw later combines the two, the size for the corners and the rectangle for the
 * texture coordinates. A render texture holds a target and a private sprite over the target's
 * texture. Drawing into it goes between begin and end, which push and pop the Renderer's current
 * target, while visit only shows the result.
 */
#include "engine/scene/Scene.h"

#include "engine/files/AtomicWrite.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

Scene::Scene() { setContentSize(Director::getInstance().getWinSize()); }
RefPtr<Scene> Scene::create() { return RefPtr<Scene>::adopt(new Scene()); }

Layer::Layer() { setContentSize(Director::getInstance().getWinSize()); }
RefPtr<Layer> Layer::create() { return RefPtr<Layer>::adopt(new Layer()); }

// The fill is kept as the node's ordinary tint and opacity, not in a field of its own; draw uses
// the colour it is passed.
LayerColor::LayerColor(Color4B c) {
    color_ = {c.r, c.g, c.b};
    opacity_ = c.a;
}
RefPtr<LayerColor> LayerColor::create(Color4B c) { return RefPtr<LayerColor>::adopt(new LayerColor(c)); }
RefPtr<LayerColor> LayerColor::create(Color4B c, float w, float h) {
    auto l = create(c);
    l->setContentSize({w, h});
    return l;
}

namespace {
// Corners are transformed here, so the renderer gets final positions. Local y grows upwards while
// texture rows count from the top, hence y = h gets v0 and y = 0 gets v1. The order is
// bottom-left, bottom-right, top-left, top-right.
Quad makeQuad(const Affine& t, float w, float h, Color4B c, float u0, float v0, float u1, float v1) {
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 p = t.apply({x, y});
        return Vertex{p.x, p.y, c, u, v};
    };
    // v0 is the texture row shown at the top of the quad.
    return {vert(0, 0, u0, v1), vert(w, 0, u1, v1), vert(0, h, u0, v0), vert(w, h, u1, v0)};
}
} // namespace

void LayerColor::draw(Renderer& r, const Affine& t, Color4B c) {
    if (c.a == 0) return;
    r.drawQuad(makeQuad(t, contentSize_.width, contentSize_.height, c, 0, 0, 1, 1), nullptr, nullptr);
}

// --- Sprite ---

Sprite::Sprite() { anchor_ = {0.5f, 0.5f}; }
RefPtr<Sprite> Sprite::create() { return RefPtr<Sprite>::adopt(new Sprite()); }

RefPtr<Sprite> Sprite::create(const std::string& file) {
    auto s = create();
    // A picture file wins over a sprite frame of the same name, since the frame is tried only
    // after the file fails to load.
    if (!s->setTexture(file) && !s->setSpriteFrame(file)) return nullptr;
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* t) {
    auto s = create();
    s->setTexture(t);
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* t, const Rect& r) {
    auto s = create();
    // Set directly, because setTexture would first size the sprite to the whole picture.
    s->texture_ = t;
    s->setTextureRect(r);
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frame) {
    auto s = create();
    if (!s->setSpriteFrame(frame)) return nullptr;
    return s;
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::getInstance().addImage(file);
    if (!t) return false;
    setTexture(t);
    return true;
}

void Sprite::setTexture(Texture2D* t) {
    texture_ = t;
    // With null the old rectangle and content size stay, and draw skips the sprite until it has a
    // texture again.
    if (t) setTextureRect({0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())});
}

// A 200 x 100 pixel region at a content scale factor of 2 gives a content size of 100 x 50 points.
// A later setContentSize stretches the same region, as rect_ does not follow it.
void Sprite::setTextureRect(const Rect& r) {
    rect_ = r;
    float f = contentScaleFactor();
    setContentSize({r.size.width / f, r.size.height / f});
}

bool Sprite::setSpriteFrame(const std::string& name) {
    const SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrame(name);
    if (!frame) return false;
    setSpriteFrame(*frame);
    return true;
}

void Sprite::setSpriteFrame(const SpriteFrame& frame) {
    // The sprite takes its own reference to the texture and a copy of the rectangle, so it keeps
    // its picture after SpriteFrameCache is emptied.
    texture_ = frame.texture;
    setTextureRect(frame.rect);
}

void Sprite::draw(Renderer& r, const Affine& t, Color4B c) {
    if (!texture_ || c.a == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // Pixels become fractions of the texture: columns 128 to 256 of a 512 wide texture give u from
    // 0.25 to 0.5.
    float u0 = rect_.minX() / tw, u1 = rect_.maxX() / tw;
    float v0 = rect_.minY() / th, v1 = rect_.maxY() / th;
    // Flipping swaps texture coordinates only. The corners stay put, so the anchor and bounding
    // box are unaffected.
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    r.drawQuad(makeQuad(t, contentSize_.width, contentSize_.height, c, u0, v0, u1, v1), texture_.get(), state_.get(),
               blend_);
}

// --- RenderTexture ---

RefPtr<RenderTexture> RenderTexture::create(float w, float h) {
    float f = contentScaleFactor();
    auto rt = RefPtr<RenderTexture>::adopt(new RenderTexture());
    // The casts drop part pixels: 33.3 points at a factor of 1.5 are 49.95, so 49 pixels. That is
    // why the exact size in points is set again below, after init has taken it from the target.
    if (!rt->init(int(w * f), int(h * f))) return nullptr;
    rt->target_->setPointSize({w, h});
    rt->setContentSize({w, h});
    return rt;
}

RefPtr<RenderTexture> RenderTexture::createWithPixels(int w, int h) {
    auto rt = RefPtr<RenderTexture>::adopt(new RenderTexture());
    if (!rt->init(w, h)) return nullptr;
    return rt;
}

// Both factories return null when this fails, so the other methods can use target_ and sprite_
// unchecked.
bool RenderTexture::init(int w, int h) {
    target_ = RenderTarget::create(w, h, true);
    if (!target_) return false;
    // The sprite is not added as a child; visit places and draws it by hand.
    sprite_ = Sprite::createWithTexture(target_->getTexture());
    // GL fills the texture bottom row first: show it the right way up.
    sprite_->setFlippedY(true);
    // Sprites are anchored at their centre by default. Zero makes the sprite's corner coincide
    // with this node's origin.
    sprite_->setAnchorPoint({0, 0});
    setContentSize(target_->getPointSize());
    return true;
}

Texture2D* RenderTexture::getTexture() const { return target_->getTexture(); }

void RenderTexture::begin() {
    Renderer::getInstance().pushTarget(target_.get());
    // A flag, not a count: each begin needs its end before the next begin on this object.
    drawing_ = true;
}

void RenderTexture::beginWithClear(Color4F c) {
    begin();
    Renderer::getInstance().clear(c);
}

void RenderTexture::end() {
    // An end without a begin must not pop a target that someone else pushed.
    if (!drawing_) return;
    Renderer::getInstance().popTarget();
    drawing_ = false;
}

// Draws into whichever target is current, so call it between begin and end. Starting from the
// parent's world transform puts the node where it stands in the scene, while full opacity and
// white leave out what its ancestors would cascade.
void RenderTexture::drawNode(Node* node) {
    Node* parent = node->getParent();
    Affine base = parent ? parent->getNodeToWorldTransform() : Affine::identity();
    node->visit(Renderer::getInstance(), base, 255, Color3B::white());
}

Image RenderTexture::newImage() {
    Renderer& r = Renderer::getInstance();
    // Pushes the target itself, so reading back works outside begin and end and leaves drawing_
    // alone.
    r.pushTarget(target_.get());
    Image img = r.readPixels(0, 0, target_->getPixelsWide(), target_->getPixelsHigh());
    r.popTarget();
    return img;
}

bool RenderTexture::saveToFile(const std::string& path) {
    Bytes png = encodePNG(newImage());
    // When encoding yields nothing, no file is written and the result is false.
    return !png.empty() && writeFileAtomically(path, png);
}

void RenderTexture::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
    // Shows what was drawn into it; its children are what callers draw *into* it.
    if (!visible_) return;
    Affine t = parentTransform * getNodeToParentTransform();
    // Node::visit is not called here, so the node has to stamp its own draw order.
    drawOrder_ = nextDrawOrder();
    // Resizing this node does not reach the sprite, so the size is passed on at each visit.
    sprite_->setContentSize(contentSize_);
    // Opacities multiply as fractions of 255: 128 under a parent at 128 gives 16384 / 255, cut to
    // 64.
    sprite_->visit(r, t, uint8_t(unsigned(opacity_) * parentOpacity / 255), parentColor);
}

} // namespace eng
