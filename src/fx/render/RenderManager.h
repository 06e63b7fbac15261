#pragma once
// The full-size pipe: owns the sprite that shows the taken picture on the development screen
// and in the preset editor, and the program it is drawn with. Effect scripts choose the
// fragment shader and uniform values through it; the picture it samples ("uTexture") is
// ImageManager's cut texture.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/ProgramState.h"
#include "engine/gl/Texture2D.h"
#include "engine/scene/Scene.h"
#include "fx/render/PipeProgram.h"

// The program cache key of the full-size pipe's current program.
inline constexpr const char* kRenderProgramKey = "GLVorideruProgram";

class RenderManager : public PipeProgram {
public:
    RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Creates the render sprite with the texture and builds the default program; null when
    // the sprite cannot be created. The sprite keeps the engine's sprite shader until
    // setGLProgram is called. The scene the sprite is added to owns it; the pipe keeps a
    // reference as well.
    eng::RefPtr<eng::Sprite> createRenderSprite(eng::Texture2D* texture);
    eng::Sprite* getRenderSprite() const { return sprite_.get(); }

    // Builds the program of the full-size vertex shader and the default fragment shader and
    // keeps its state; false when it cannot be built.
    bool initGLProgramState();
    // The same with `fragmentSource`, and the render sprite draws with it from now on. A
    // source that is empty or does not compile keeps the current program and writes the
    // compiler's message to the log; false then. Either way the current program is in the
    // program cache under kRenderProgramKey.
    bool setGLProgram(const std::string& fragmentSource);

    // Cuts the working texture (or, with the flag clear, the render texture) to the shape of
    // the border window (fractions of the frame picture) and border size, makes the result
    // ImageManager's cut texture and binds it. False, with nothing changed, when there is no
    // picture or the cut cannot be made.
    bool setUniformTextureCutted(const std::string& uniform, bool useWorkingTexture, eng::Rect borderWindow,
                                 eng::Size borderSize);
    // Binds the cached texture of the key; when the key is not cached the uniform is left
    // without a texture (the preview pipe keeps the old one instead).
    void setUniformTexture(const std::string& uniform, const std::string& cacheKey);
    const std::string& getVertexShaderSource() const { return vertexSource_; }
    const std::string& getDefaultFragmentSource() const { return defaultFragmentSource_; }

private:
    // The program of the full-size vertex shader and `fragmentSource`, kept in the program cache.
    bool buildCachedProgram(const std::string& fragmentSource);

    eng::RefPtr<eng::Sprite> sprite_;
    std::string vertexSource_;
    std::string defaultFragmentSource_;
};
