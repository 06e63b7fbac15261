#include "fx/render/RenderPipe.h"

#include "engine/base/Log.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Director.h"
#include "fx/render/RenderShaders.h"

namespace {
eng::EventDispatcher& events() { return eng::Director::getInstance().getEventDispatcher(); }
} // namespace

RenderPipe::RenderPipe() {
    // Priority -1: ahead of the listeners of scene nodes, which may draw through the pipe.
    recreationListener_ = events().addCustomEventListenerWithFixedPriority(
        eng::kEventRendererRecreated, [this](eng::EventCustom*) { onRendererRecreated(); }, -1);
}

RenderPipe::~RenderPipe() { events().removeListener(recreationListener_); }

bool RenderPipe::setGLProgram(const std::string& fragmentSource) {
    if (fragmentSource.empty()) {
        eng::log::error("effect shader: the fragment shader source is empty; the previous program is kept");
        return false;
    }
    std::string error;
    auto program = eng::GLProgram::create(fxshaders::previewVertex(), fragmentSource, &error);
    if (!program) {
        eng::log::error("effect shader: " + error + "; the previous program is kept");
        return false;
    }
    auto state = eng::ProgramState::getOrCreate(program);
    if (!state) return false;
    state_ = state;
    fragmentSource_ = fragmentSource;
    return true;
}

void RenderPipe::setUniformTexture(const std::string& uniform, const std::string& cacheKey) {
    eng::Texture2D* texture = eng::TextureCache::getInstance().getTextureForKey(cacheKey);
    if (texture && state_) state_->setUniformTexture(uniform, texture);
}

void RenderPipe::setUniformFloat(const std::string& uniform, float value) {
    if (state_) state_->setUniformFloat(uniform, value);
}

void RenderPipe::setUniformInt(const std::string& uniform, int value) {
    if (state_) state_->setUniformInt(uniform, value);
}

void RenderPipe::setUniformVec2(const std::string& uniform, eng::Vec2 value) {
    if (state_) state_->setUniformVec2(uniform, value);
}

void RenderPipe::onRendererRecreated() {
    if (!state_) return;
    eng::GLProgram* program = state_->getProgram();
    if (program->getProgram() != 0) return;
    // The engine's rebuild failed: reset the program and build it once more from the same
    // sources. The state, and with it every uniform value, stays the pipe's.
    program->onContextRecreated();
    if (program->getProgram() == 0)
        eng::log::error("effect shader: the program could not be rebuilt after the GL context was recreated");
}

// --- RenderPipeFX

eng::RefPtr<RenderPipeFX> RenderPipeFX::create() {
    auto pipe = eng::RefPtr<RenderPipeFX>::adopt(new RenderPipeFX());
    if (!pipe->setGLProgram(fxshaders::previewDefaultFragment)) return nullptr;
    return pipe;
}

void RenderPipeFX::set3dLut(const std::string& cacheKey) { setUniformTexture("uLookup", cacheKey); }

void RenderPipeFX::setTextureYUV(eng::Texture2D* luminance, eng::Texture2D* chroma) {
    if (!state_) return;
    state_->setUniformTexture("uTextureY", luminance);
    state_->setUniformTexture("uTextureVU", chroma);
}

void RenderPipeFX::prepareForRender(eng::Sprite* sprite) { (void)sprite; }
