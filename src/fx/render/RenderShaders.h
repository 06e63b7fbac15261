#pragma once
// The shaders the two render pipes start from. Effect fragment shaders replace the defaults;
// they receive v_fragmentColor (the vertex colour, white for sprites) and v_texCoord.
#include "engine/gl/GLProgram.h"

namespace fxshaders {

// The preview pipe draws sprites whose vertices are already in world coordinates: the
// engine's own sprite vertex shader.
inline const char* previewVertex() { return eng::shaders::spriteVertex; }
// Opaque white until an effect is loaded.
extern const char* const previewDefaultFragment;

// The full-size pipe's vertex shader: a two-component position times the engine's projection.
extern const char* const renderVertex;
// The cut picture as it is.
extern const char* const renderDefaultFragment;

} // namespace fxshaders
