// Script glue of the preview pipe "preview" (class "previewmanager").
#include "fx/host/Bindings.h"
#include "fx/host/lua/Call.h"
#include "fx/render/RenderPipe.h"

namespace {

RenderPipeFX& pipe(script::Call& call) { return call.self<RenderPipeFX>(kPreviewClass); }

// This changes only the pipe. A RenderFX already showing it draws with the old program state until
// its updateEffect() is called.
void setGLProgram(script::Call& call) { call.returnBoolean(pipe(call).setGLProgram(call.string(2))); }
// The script gives only the cache key; the pipe fixes the uniform name to "uLookup". The texture
// has to be in the cache by now, or the one bound before stays.
void set3dLut(script::Call& call) { pipe(call).set3dLut(call.string(2)); }
void setUniformTexture(script::Call& call) { pipe(call).setUniformTexture(call.string(2), call.string(3)); }
void setUniformFloat(script::Call& call) { pipe(call).setUniformFloat(call.string(2), float(call.number(3))); }
void setUniformInt(script::Call& call) { pipe(call).setUniformInt(call.string(2), int(call.integer(3))); }
void setUniformVec2(script::Call& call) { pipe(call).setUniformVec2(call.string(2), call.vec2(3)); }

} // namespace

void registerPreviewManagerBindings(script::Interpreter& interpreter) {
    // This table has neither setUniformVec3 nor setUniformTextureTex, so a script written for both
    // pipes has to do without them here.
    interpreter.registerClass(kPreviewClass, {
                                                 {"setGLProgram", script::bound<&setGLProgram>},
                                                 {"set3dLut", script::bound<&set3dLut>},
                                                 {"setUniformTexture", script::bound<&setUniformTexture>},
                                                 {"setUniformFloat", script::bound<&setUniformFloat>},
                                                 {"setUniformInt", script::bound<&setUniformInt>},
                                                 {"setUniformVec2", script::bound<&setUniformVec2>},
                                             });
}
