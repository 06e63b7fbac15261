// vignette.glsl: an old lens — corners that fall off in brightness and in sharpness. Both grow
// with the distance from the middle, measured so that the corners are reached at 1 whatever
// the picture's shape. The blur is of luminance only, from a few taps on a spiral turned
// differently at each pixel (so the taps blend into a soft grain instead of ghost copies);
// colour stays the middle tap's, which the eye does not miss in soft corners.
#include "picture.glsl"

const float kVignetteDepth = 0.34; // darkening in the corners
const float kSoftFocus = 0.0045;   // blur radius in the corners, in short sides

// The luminance of the picture a displacement (in short sides) away from the fragment; each
// pipe defines it for its own textures.
float pictureLuminance(vec2 displacement);

vec3 applySoftFocus(vec3 colour, float luminance, Picture picture, vec2 fragCoord) {
    float reach = smoothstep(0.4, 1.0, cornerDistance(picture));
    float radius = kSoftFocus * reach;
    if (radius * picture.pixels < 0.35) return colour;
    // Interleaved gradient noise: a different start angle for each pixel.
    float turn = 6.2831853 * fract(52.9829189 * fract(dot(fragCoord, vec2(0.06711056, 0.00583715))));
    vec2 spin = vec2(cos(turn), sin(turn));
    mat2 rotation = mat2(spin.x, spin.y, -spin.y, spin.x);
    // Six taps of a golden-angle spiral covering the disc evenly.
    vec2 taps[6];
    taps[0] = vec2(0.2887, 0.0);
    taps[1] = vec2(-0.3687, 0.3377);
    taps[2] = vec2(0.0564, -0.643);
    taps[3] = vec2(0.4647, 0.6061);
    taps[4] = vec2(-0.8528, -0.1508);
    taps[5] = vec2(0.8078, -0.5139);
    float sum = luminance;
    for (int i = 0; i < 6; ++i) sum += pictureLuminance(rotation * taps[i] * radius);
    return clamp(colour + (sum / 7.0 - luminance), 0.0, 1.0);
}

vec3 applyVignette(vec3 colour, Picture picture) {
    float r = cornerDistance(picture);
    return colour * (1.0 - kVignetteDepth * pow(r, 2.4));
}
