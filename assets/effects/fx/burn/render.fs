// The chemical burn FX at full size: brightness and contrast, the film's lookup, then
// the burn.
// Keep in step with preview_android.fs: the two must give the same picture for the same seed.
uniform sampler2D uTexture;
uniform sampler2D uLookupTex;
uniform vec2 uResolution;
uniform float uBrightnessAmount;
uniform float uContrastAmount;
uniform float uSeed;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

#include "tone.glsl"
#include "lookup.glsl"
#include "burn.glsl"
#include "dither.glsl"

void main() {
    Picture picture = fullSizePicture(v_texCoord, uResolution);
    vec4 photo = texture2D(uTexture, v_texCoord);
    vec3 toned = brightnessContrast(photo.rgb, uBrightnessAmount, uContrastAmount);
    vec3 developed = applyBurn(lookup(uLookupTex, toned), picture, uSeed);
    gl_FragColor = vec4(dither(developed, gl_FragCoord.xy), photo.a) * v_fragmentColor;
}
