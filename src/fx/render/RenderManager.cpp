/*
 * Builds the full-size shader program, hands its state to the render sprite and feeds it the cut
 * picture. Building the default program does not touch the sprite; setGLProgram is what passes a
 * new state on. Uniforms and textures go into the current state, so they are set after the last
 * shader change.
 */
#include "fx/render/RenderManager.h"

#include "engine/gl/Caches.h"
#include "fx/render/ImageManager.h"
#include "fx/render/PictureCuts.h"
#include "fx/render/RenderShaders.h"

RenderManager::RenderManager()
    : vertexSource_(fxshaders::renderVertex), defaultFragmentSource_(fxshaders::renderDefaultFragment) {}

eng::RefPtr<eng::Sprite> RenderManager::createRenderSprite(eng::Texture2D* texture) {
    auto sprite = eng::Sprite::createWithTexture(texture);
    if (!sprite) return nullptr;
    sprite_ = sprite;
    // Once built, the default program replaces the current one, so a shader or uniforms chosen
    // before this call no longer apply.
    initGLProgramState();
    return sprite;
}

bool RenderManager::buildCachedProgram(const std::string& fragmentSource) {
    auto program = buildProgram(vertexSource_, fragmentSource);
    if (!program) return false;
    eng::ProgramCache::getInstance().addProgram(program, kRenderProgramKey);
    return true;
}

bool RenderManager::initGLProgramState() { return buildCachedProgram(defaultFragmentSource_); }

bool RenderManager::setGLProgram(const std::string& fragmentSource) {
    if (!buildCachedProgram(fragmentSource)) return false;
    if (sprite_) sprite_->setProgramState(state_.get());
    return true;
}

bool RenderManager::setUniformTextureCutted(const std::string& uniform, bool useWorkingTexture,
                                            eng::Rect borderWindow, eng::Size borderSize) {
    ImageManager& images = ImageManager::getInstance();
    eng::Texture2D* picture = useWorkingTexture ? images.getWorkingTexture() : images.getRenderTexture();
    // A missing picture gives null here too. For a 4000 x 3000 picture and a square window the cut
    // is 3000 x 3000 with the picture at x = -500, so 500 columns go at each side.
    auto cut = cutToWindow(picture, borderWindow, borderSize);
    if (!cut) return false;
    images.setCuttedRenderTexture(cut.get());
    setUniformTextureTex(uniform, cut.get());
    return true;
}

void RenderManager::setUniformTexture(const std::string& uniform, const std::string& cacheKey) {
    setUniformTextureTex(uniform, eng::TextureCache::getInstance().getTextureForKey(cacheKey));
}
