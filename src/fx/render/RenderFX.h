#pragma once
// The camera preview sprite: a sprite drawn through an effect pipe. Its own picture gives
// it its size and texture coordinates; the pipe's shader decides what it shows.
#include <string>

#include "engine/scene/Scene.h"
#include "fx/render/RenderPipe.h"

class RenderFX : public eng::Sprite {
public:
    // A sprite of the picture (by file name, through the texture cache), without a pipe; null
    // when the picture cannot be loaded.
    static eng::RefPtr<RenderFX> create(const std::string& pictureFile);
    static eng::RefPtr<RenderFX> createWithTexture(eng::Texture2D* texture);

    // Draws with the pipe's current program state from now on. The pipe already set changes
    // nothing; null returns to the engine's sprite shader.
    void setEffect(RenderPipeFX* pipe);
    // Takes the pipe's current program state again, after the pipe built a new program.
    void updateEffect();
    RenderPipeFX* getEffect() const { return effect_.get(); }

    // Lets the pipe prepare, draws, and executes everything queued at once, so the pipe's
    // uniform values of this moment are the ones drawn with.
    void draw(eng::Renderer& renderer, const eng::Affine& transform, eng::Color4B color) override;
    const char* getTypeName() const override { return "RenderFX"; }

private:
    RenderFX() = default;
    eng::RefPtr<RenderPipeFX> effect_;
};
