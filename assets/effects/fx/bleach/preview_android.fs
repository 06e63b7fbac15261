// The bleach bypass FX on the camera preview: the film's lookup, then the bypass.
// Keep in step with render.fs: the two must give the same picture.
uniform sampler2D uTextureY;
uniform sampler2D uTextureVU;
uniform sampler2D uLookup;
uniform vec2 uResolution;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

#include "nv21.glsl"
#include "lookup.glsl"
#include "bleach.glsl"
#include "dither.glsl"

void main() {
    vec3 rgb = nv21ToRgb(texture2D(uTextureY, v_texCoord).r, texture2D(uTextureVU, v_texCoord));
    vec3 developed = applyBleachBypass(lookup(uLookup, rgb));
    gl_FragColor = vec4(dither(developed, gl_FragCoord.xy), 1.0) * v_fragmentColor;
}
