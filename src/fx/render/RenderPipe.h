#pragma once
// Render pipes: the objects through which effect scripts choose the fragment shader and the
// uniform values a picture is drawn with. RenderPipe keeps the current program's state and
// its fragment source; RenderPipeFX is the camera preview's pipe, drawn by RenderFX sprites.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/ProgramState.h"
#include "engine/gl/Texture2D.h"
#include "engine/scene/EventDispatcher.h"
#include "fx/render/PipeProgram.h"

namespace eng {
class Sprite;
}

class RenderPipe : public eng::Ref, public PipeProgram {
public:
    ~RenderPipe() override;

    // Builds a program from the preview vertex shader and `fragmentSource` and takes its
    // state. A source that is empty or does not compile keeps the current program and writes
    // the compiler's message to the log; false then. Sprites pick the new state up only when
    // they are told to (RenderFX::updateEffect).
    bool setGLProgram(const std::string& fragmentSource);

    // Binds the cached texture of `cacheKey` when the texture cache holds it; otherwise
    // nothing changes (the full-size pipe unbinds instead).
    void setUniformTexture(const std::string& uniform, const std::string& cacheKey);
    const std::string& getFragmentSource() const { return fragmentSource_; }

protected:
    RenderPipe();
    // The engine rebuilds every program before it sends the renderer-recreated notification;
    // the pipe makes sure its own came back, so its sprites draw the effect again.
    void onRendererRecreated();

    std::string fragmentSource_;
    eng::EventDispatcher::ListenerId recreationListener_ = 0;
};

class RenderPipeFX : public RenderPipe {
public:
    // A pipe drawing opaque white; null when that program cannot be built.
    static eng::RefPtr<RenderPipeFX> create();

    // Binds the cached lookup picture of `cacheKey` to "uLookup"; nothing when not cached.
    void set3dLut(const std::string& cacheKey);
    // The camera frame: luminance to "uTextureY", chroma (V in colour, U in alpha) to "uTextureVU".
    void setTextureYUV(eng::Texture2D* luminance, eng::Texture2D* chroma);
    // Called before every draw of a sprite through this pipe.
    void prepareForRender(eng::Sprite* sprite);

private:
    RenderPipeFX() = default;
};
