/*
 * Ties a sprite to an effect pipe: the sprite takes over the pipe's program state when the pipe is
 * set or updateEffect() is called, not on each draw.
 */
#include "fx/render/RenderFX.h"

eng::RefPtr<RenderFX> RenderFX::create(const std::string& pictureFile) {
    auto sprite = eng::RefPtr<RenderFX>::adopt(new RenderFX());
    if (!sprite->setTexture(pictureFile)) return nullptr;
    return sprite;
}

eng::RefPtr<RenderFX> RenderFX::createWithTexture(eng::Texture2D* texture) {
    auto sprite = eng::RefPtr<RenderFX>::adopt(new RenderFX());
    sprite->setTexture(texture);
    return sprite;
}

void RenderFX::setEffect(RenderPipeFX* pipe) {
    // The early return skips updateEffect() too, so when the same pipe has built a new program,
    // setting it again is not enough.
    if (pipe == effect_.get()) return;
    effect_ = pipe;
    updateEffect();
}

void RenderFX::updateEffect() { setProgramState(effect_ ? effect_->getProgramState() : nullptr); }

void RenderFX::draw(eng::Renderer& renderer, const eng::Affine& transform, eng::Color4B color) {
    if (effect_) effect_->prepareForRender(this);
    Sprite::draw(renderer, transform, color);
    renderer.flush();
}
