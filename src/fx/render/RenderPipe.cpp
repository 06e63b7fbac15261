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
    if (!buildProgram(fxshaders::previewVertex(), fragmentSource)) return false;
    fragmentSource_ = fragmentSource;
    return true;
}

void RenderPipe::setUniformTexture(const std::string& uniform, const std::string& cacheKey) {
    eng::Texture2D* texture = eng::TextureCache::getInstance().getTextureForKey(cacheKey);
    if (texture) setUniformTextureTex(uniform, texture);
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
