#include "fx/render/RenderManager.h"

#include "engine/base/Log.h"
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
    initGLProgramState();
    return sprite;
}

bool RenderManager::buildProgram(const std::string& fragmentSource) {
    if (fragmentSource.empty()) {
        eng::log::error("effect shader: the fragment shader source is empty; the previous program is kept");
        return false;
    }
    std::string error;
    auto program = eng::GLProgram::create(vertexSource_, fragmentSource, &error);
    if (!program) {
        eng::log::error("effect shader: " + error + "; the previous program is kept");
        return false;
    }
    auto state = eng::ProgramState::getOrCreate(program);
    if (!state) return false;
    state_ = state;
    eng::ProgramCache::getInstance().addProgram(program, kRenderProgramKey);
    return true;
}

bool RenderManager::initGLProgramState() { return buildProgram(defaultFragmentSource_); }

bool RenderManager::setGLProgram(const std::string& fragmentSource) {
    if (!buildProgram(fragmentSource)) return false;
    if (sprite_) sprite_->setProgramState(state_.get());
    return true;
}

bool RenderManager::setUniformTextureCutted(const std::string& uniform, bool useWorkingTexture,
                                            eng::Rect borderWindow, eng::Size borderSize) {
    ImageManager& images = ImageManager::getInstance();
    eng::Texture2D* picture = useWorkingTexture ? images.getWorkingTexture() : images.getRenderTexture();
    auto cut = cutToWindow(picture, borderWindow, borderSize);
    if (!cut) return false;
    images.setCuttedRenderTexture(cut.get());
    setUniformTextureTex(uniform, cut.get());
    return true;
}

void RenderManager::setUniformTextureTex(const std::string& uniform, eng::Texture2D* texture) {
    if (state_) state_->setUniformTexture(uniform, texture);
}

void RenderManager::setUniformTexture(const std::string& uniform, const std::string& cacheKey) {
    setUniformTextureTex(uniform, eng::TextureCache::getInstance().getTextureForKey(cacheKey));
}

void RenderManager::setUniformFloat(const std::string& uniform, float value) {
    if (state_) state_->setUniformFloat(uniform, value);
}

void RenderManager::setUniformInt(const std::string& uniform, int value) {
    if (state_) state_->setUniformInt(uniform, value);
}

void RenderManager::setUniformVec2(const std::string& uniform, eng::Vec2 value) {
    if (state_) state_->setUniformVec2(uniform, value);
}

void RenderManager::setUniformVec3(const std::string& uniform, eng::Vec3 value) {
    if (state_) state_->setUniformVec3(uniform, value);
}
