/*
 * Holds GLSL text only, so a mistake in it appears when a program is built at run time.
 */
#include "fx/render/RenderShaders.h"

namespace fxshaders {

// Output to a normalised colour buffer is clamped to 1, so 255 gives full white.
const char* const previewDefaultFragment =
    "varying vec4 v_fragmentColor;  varying vec2 v_texCoord; void main() {gl_FragColor = vec4(255, 255, 255, 1);}";

const char* const renderVertex = R"(attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// v_fragmentColor is declared but not read, so it does not tint.
const char* const renderDefaultFragment =
    "uniform sampler2D uTexture; varying vec4 v_fragmentColor; varying vec2 v_texCoord; void main(){vec4 tex = "
    "texture2D(uTexture, v_texCoord); gl_FragColor = vec4(tex);}";

} // namespace fxshaders
