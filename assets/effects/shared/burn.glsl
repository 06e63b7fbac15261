// burn.glsl: chemistry that did not reach the edge. An instant print develops as the reagent
// is spread from the broad bottom strip towards the top; where it runs short, along the top
// edge or into a top corner, the picture stays pale and yellowed behind a ragged brown front,
// and a warm stain runs a little way ahead of it. The front's course along the edge comes
// from the seed (0..999), which also picks where the damage lies: one seed, one print.
#include "noise.glsl"
#include "picture.glsl"

const float kBurnDepth = 0.04; // the front's mean distance from the top edge, in short sides

vec3 applyBurn(vec3 colour, Picture picture, float seed) {
    float fromTop = picture.position.y + picture.halfExtent.y;
    if (fromTop > 0.3) return colour;
    // Where the reagent ran shortest: the left corner, the right one, both, or nowhere in
    // particular; there the front reaches further in.
    float variant = mod(seed, 4.0);
    float x = picture.position.x / picture.halfExtent.x; // -1 at the left edge, 1 at the right
    float left = exp(-5.0 * (x + 1.0) * (x + 1.0)), right = exp(-5.0 * (x - 1.0) * (x - 1.0));
    float reach = variant < 1.0 ? 0.13 * left : (variant < 2.0 ? 0.13 * right : (variant < 3.0 ? 0.08 * (left + right) : 0.0));
    // The front's course along the edge: broad swings, and fine streaks where the reagent
    // ran on in the direction it was spread.
    float k = seed * 0.37;
    float along = picture.position.x;
    float course = 0.55 * noise1(along * 2.5, k) + 0.3 * noise1(along * 7.0, k + 3.0) + 0.15 * noise1(along * 18.0, k + 7.0);
    float streaks = 0.6 * noise1(along * 70.0, k + 11.0) + 0.4 * noise1(along * 170.0, k + 13.0);
    float depth = kBurnDepth * (0.3 + 1.4 * course) + reach * (0.5 + course) + 0.014 * streaks * streaks;
    float ahead = fromTop - depth; // negative behind the front
    float mottle = valueNoise(picture.position * 45.0 + seedOffset(seed));
    // Behind the front the picture barely came up: a pale, yellowed ghost of it.
    float undeveloped = 1.0 - smoothstep(-0.005, 0.002, ahead);
    vec3 ghost = mix(vec3(0.95, 0.9, 0.73), colour, 0.25) * (0.95 + 0.07 * mottle);
    colour = mix(colour, ghost, 0.85 * undeveloped);
    // The front itself: a soft brown line that thickens and thins.
    float front = exp(-ahead * ahead / (0.000006 + 0.00002 * mottle));
    colour *= mix(vec3(1.0), vec3(0.7, 0.48, 0.32), 0.45 * front);
    // Ahead of it: an amber band where the reagent thinned out, fading into the picture.
    float stain = (1.0 - undeveloped) * exp(-max(ahead, 0.0) / 0.025);
    return colour * mix(vec3(1.0), vec3(1.06, 0.84, 0.58), 0.6 * stain);
}
