// Script glue of the full-size pipe "render" (class "rendermanager").
#include "engine/gl/Caches.h"
#include "fx/host/Bindings.h"
#include "fx/host/lua/Call.h"
#include "fx/render/RenderManager.h"

namespace {

// Argument 1 is the pipe object itself, so the functions below read their own arguments from index
// 2.
RenderManager& pipe(script::Call& call) { return call.self<RenderManager>(kRenderClass); }

// Scripts call this before the uniform setters: a successful build brings a new program state, and
// values set earlier stay behind with the old one. False tells the script that the previous shader
// is still current.
void setGLProgram(script::Call& call) { call.returnBoolean(pipe(call).setGLProgram(call.string(2))); }
void setUniformTexture(script::Call& call) { pipe(call).setUniformTexture(call.string(2), call.string(3)); }
// Scripts hold no texture objects; they name textures by cache key here as well.
void setUniformTextureTex(script::Call& call) {
    // A key that is not cached hands on null, which leaves the uniform without a texture, just as
    // setUniformTexture does on this pipe.
    pipe(call).setUniformTextureTex(call.string(2), eng::TextureCache::getInstance().getTextureForKey(call.string(3)));
}
void setUniformFloat(script::Call& call) { pipe(call).setUniformFloat(call.string(2), float(call.number(3))); }
void setUniformInt(script::Call& call) { pipe(call).setUniformInt(call.string(2), int(call.integer(3))); }
void setUniformVec2(script::Call& call) { pipe(call).setUniformVec2(call.string(2), call.vec2(3)); }
void setUniformVec3(script::Call& call) { pipe(call).setUniformVec3(call.string(2), call.vec3(3)); }

} // namespace

void registerRenderManagerBindings(script::Interpreter& interpreter) {
    // The class name has to be the one pipe() asks for. A new setter needs a function above and a
    // row here; renaming a row breaks the scripts that call it.
    interpreter.registerClass(kRenderClass, {
                                                {"setGLProgram", script::bound<&setGLProgram>},
                                                {"setUniformTexture", script::bound<&setUniformTexture>},
                                                {"setUniformTextureTex", script::bound<&setUniformTextureTex>},
                                                {"setUniformFloat", script::bound<&setUniformFloat>},
                                                {"setUniformInt", script::bound<&setUniformInt>},
                                                {"setUniformVec2", script::bound<&setUniformVec2>},
                                                {"setUniformVec3", script::bound<&setUniformVec3>},
                                            });
}
