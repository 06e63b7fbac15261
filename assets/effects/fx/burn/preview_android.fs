// The chemical burn FX on the camera preview: the film's lookup, then the burn.
// Keep in step with render.fs: the two must give the same picture for the same seed.
uniform sampler2D uTextureY;
uniform sampler2D uTextureVU;
uniform sampler2D uLookup;
uniform vec2 uResolution;
uniform float uSeed;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

#include "nv21.glsl"
#include "lookup.glsl"
#include "burn.glsl"
#include "dither.glsl"

void main() {
    Picture picture = previewPicture(v_texCoord, uResolution);
    vec3 rgb = nv21ToRgb(texture2D(uTextureY, v_texCoord).r, texture2D(uTextureVU, v_texCoord));
    vec3 developed = applyBurn(lookup(uLookup, rgb), picture, uSeed);
    gl_FragColor = vec4(dither(developed, gl_FragCoord.xy), 1.0) * v_fragmentColor;
}
