// lightleak.glsl: light that got past the camera's seals and fogged the film from one edge: a
// soft warm glow, red at its fringe, orange to pale yellow where it is strongest, added as
// light adds (a screen blend) before the film's response, so the film colours it like the
// rest of the picture. The seed (0..999) picks one of four leaks and the ragged shape of its
// edge: one seed, one leak.
#include "noise.glsl"
#include "picture.glsl"

const float kLeakStrength = 0.9;

struct Leak {
    vec2 source; // on or beyond an edge, as a fraction of the half extent (-1..1 inside)
    vec2 along;  // the direction the glow stretches (unit length)
    vec2 size;   // its reach along and across, in short sides
};

Leak leakOfSeed(float seed) {
    float variant = mod(seed, 4.0);
    Leak leak;
    if (variant < 1.0) { // down the right edge, high up
        leak.source = vec2(1.12, -0.42);
        leak.along = vec2(0.0, 1.0);
        leak.size = vec2(0.55, 0.24);
    } else if (variant < 2.0) { // in from the top left corner
        leak.source = vec2(-1.1, -1.08);
        leak.along = vec2(0.7071, 0.7071);
        leak.size = vec2(0.5, 0.36);
    } else if (variant < 3.0) { // along the bottom edge
        leak.source = vec2(0.3, 1.1);
        leak.along = vec2(1.0, 0.0);
        leak.size = vec2(0.62, 0.2);
    } else { // up the left edge, low down
        leak.source = vec2(-1.12, 0.35);
        leak.along = vec2(0.0, 1.0);
        leak.size = vec2(0.5, 0.22);
    }
    return leak;
}

vec3 leakColour(float intensity) {
    vec3 fringe = vec3(0.78, 0.1, 0.05);
    vec3 body = vec3(1.0, 0.42, 0.1);
    vec3 core = vec3(1.0, 0.8, 0.52);
    vec3 colour = mix(fringe, body, smoothstep(0.05, 0.45, intensity));
    return mix(colour, core, smoothstep(0.55, 1.0, intensity));
}

vec3 applyLightLeak(vec3 colour, Picture picture, float seed) {
    Leak leak = leakOfSeed(seed);
    vec2 d = picture.position - leak.source * picture.halfExtent;
    vec2 across = vec2(-leak.along.y, leak.along.x);
    vec2 r = vec2(dot(d, leak.along), dot(d, across)) / leak.size;
    float glow = exp(-dot(r, r));
    // A ragged, cloudy edge rather than a perfect bloom.
    vec2 cloud = picture.position * 2.6 + seedOffset(seed) * 0.37;
    glow *= 0.65 + 0.7 * (0.65 * valueNoise(cloud) + 0.35 * valueNoise(cloud * 2.3 + 7.0));
    float intensity = clamp(glow, 0.0, 1.0);
    vec3 light = leakColour(intensity) * (kLeakStrength * intensity);
    return 1.0 - (1.0 - colour) * (1.0 - light);
}
