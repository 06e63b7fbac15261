// The vignette FX on the camera preview: soft, darker corners, then the film's lookup.
// Keep in step with render.fs: the two must give the same picture.
uniform sampler2D uTextureY;
uniform sampler2D uTextureVU;
uniform sampler2D uLookup;
uniform vec2 uResolution;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

#include "nv21.glsl"
#include "lookup.glsl"
#include "vignette.glsl"
#include "dither.glsl"

float pictureLuminance(vec2 displacement) {
    return texture2D(uTextureY, v_texCoord + previewStep(displacement)).r;
}

void main() {
    Picture picture = previewPicture(v_texCoord, uResolution);
    float luminance = texture2D(uTextureY, v_texCoord).r;
    vec3 rgb = nv21ToRgb(luminance, texture2D(uTextureVU, v_texCoord));
    vec3 lens = applyVignette(applySoftFocus(rgb, luminance, picture, gl_FragCoord.xy), picture);
    gl_FragColor = vec4(dither(lookup(uLookup, lens), gl_FragCoord.xy), 1.0) * v_fragmentColor;
}
