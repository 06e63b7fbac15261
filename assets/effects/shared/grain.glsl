// grain.glsl: film grain. A grain is a fraction of the picture's short side, never a number of
// pixels, so the preview and every saved size show the same grain; where grains are smaller
// than a pixel, the pixel averages several of them and the noise is weaker in proportion.
// Strongest in the midtones, as in film, fading towards paper white and deep black. The seed
// (0..999) moves the pattern: one seed, one pattern.
#include "noise.glsl"
#include "picture.glsl"

const float kGrainsAcross = 650.0; // grains across the short side
const float kGrainAmount = 0.075;

float grainNoise(vec2 position, float seed) {
    vec2 p = position * kGrainsAcross + seedOffset(seed);
    // A finer second octave breaks up the lattice of the first.
    return (valueNoise(p) - 0.5) + 0.5 * (valueNoise(p * 2.03 + 101.0) - 0.5);
}

vec3 applyGrain(vec3 colour, Picture picture, float seed) {
    float luminance = dot(colour, vec3(0.299, 0.587, 0.114));
    float weight = sqrt(clamp(4.0 * luminance * (1.0 - luminance), 0.0, 1.0));
    float visible = min(1.0, picture.pixels / kGrainsAcross);
    return colour + kGrainAmount * visible * weight * grainNoise(picture.position, seed);
}
