// The vignette FX at full size: soft, darker corners, brightness and contrast, then the film's
// lookup.
// Keep in step with preview_android.fs: the two must give the same picture.
uniform sampler2D uTexture;
uniform sampler2D uLookupTex;
uniform vec2 uResolution;
uniform float uBrightnessAmount;
uniform float uContrastAmount;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

#include "tone.glsl"
#include "lookup.glsl"
#include "vignette.glsl"
#include "dither.glsl"

// The weights of the camera's luminance, so both pipes blur the same quantity.
const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

float pictureLuminance(vec2 displacement) {
    return dot(texture2D(uTexture, v_texCoord + fullSizeStep(displacement, uResolution)).rgb, kLuminance);
}

void main() {
    Picture picture = fullSizePicture(v_texCoord, uResolution);
    vec4 photo = texture2D(uTexture, v_texCoord);
    vec3 soft = applySoftFocus(photo.rgb, dot(photo.rgb, kLuminance), picture, gl_FragCoord.xy);
    vec3 toned = brightnessContrast(soft, uBrightnessAmount, uContrastAmount);
    vec3 developed = lookup(uLookupTex, applyVignette(toned, picture));
    gl_FragColor = vec4(dither(developed, gl_FragCoord.xy), photo.a) * v_fragmentColor;
}
