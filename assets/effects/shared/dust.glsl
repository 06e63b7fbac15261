// dust.glsl: the wear of a print that lived in a wallet: specks of dust (mostly pale, a few
// dark), a couple of fine fibres, and thin scratches along the print's length where it ran
// through the rollers, broken and faint. Every mark is placed and sized in picture
// coordinates; a mark thinner than a pixel covers part of it, so it fades instead of
// vanishing or growing at small sizes. The seed (0..999) lays out the marks: one seed, one
// layout.
#include "noise.glsl"
#include "picture.glsl"

const float kSpeckCells = 22.0;   // cells across the short side; a cell holds at most one speck
const float kSpeckChance = 0.04;  // share of cells with a speck
const float kFibreWidth = 0.0007; // in short sides
const float kScratchWidth = 0.0007;

// How much of a pixel a line of this width covers at this distance (both in short sides).
float lineCover(float distance, float width, float pixel) {
    float w = max(width, pixel);
    return (width / w) * (1.0 - smoothstep(0.5 * w, 0.5 * w + pixel, abs(distance)));
}

// Further values in [0, 1) from one hash value: the preview runs this for every pixel of every
// camera frame, and one hash is much cheaper than five.
float derived(float h, float n) {
    return fract(h * (97.0 + 61.0 * n));
}

// Pale where dust lay on the negative, dark where it lay on the print; how strongly, 0..1.
vec2 speckAt(Picture picture, float seed, float pixel) {
    vec2 p = picture.position * kSpeckCells + seedOffset(seed);
    vec2 cell = floor(p);
    float h = hash(cell);
    if (h > kSpeckChance) return vec2(0.0);
    h /= kSpeckChance;
    vec2 centre = cell + 0.3 + 0.4 * vec2(derived(h, 1.0), derived(h, 2.0));
    float size = derived(h, 3.0);
    // Radii from 0.0008 to 0.0045 short sides; in cell units here.
    float radius = (0.0008 + 0.0037 * size * size) * kSpeckCells;
    // Ragged, as dust is: the rim moves in and out with the direction (the second and third
    // harmonics of its angle, from the unit vector without trigonometry), with a soft edge.
    vec2 d = p - centre;
    float distance = length(d);
    vec2 u = d / max(distance, 1e-4);
    float twice = (derived(h, 4.0) - 0.5) * (u.x * u.x - u.y * u.y) + (derived(h, 5.0) - 0.5) * 2.0 * u.x * u.y;
    float thrice = (derived(h, 6.0) - 0.5) * u.x * (4.0 * u.x * u.x - 3.0);
    float ragged = radius * (1.0 + 0.5 * twice + 0.4 * thrice);
    float edge = max(pixel * kSpeckCells, 0.35 * ragged);
    float cover = (1.0 - smoothstep(ragged, ragged + edge, distance)) * min(1.0, ragged / (pixel * kSpeckCells));
    float pale = step(0.25, derived(h, 7.0));
    return vec2(pale, 1.0 - pale) * cover;
}

// Two short curved fibres, dark.
float fibresAt(Picture picture, float seed, float pixel) {
    float cover = 0.0;
    for (int i = 0; i < 2; ++i) {
        float k = float(i) * 13.0 + seed;
        vec2 h = vec2(hash(vec2(k, 1.0)), hash(vec2(k, 2.0)));
        vec2 place = (h * 1.6 - 0.8) * picture.halfExtent;
        vec2 d = picture.position - place;
        // Far from this fibre (longer than any fibre): nothing more to work out.
        if (length(d) > 0.065 + 2.0 * pixel) continue;
        float angle = 6.2831853 * derived(h.x, 1.0);
        vec2 along = vec2(cos(angle), sin(angle));
        float x = dot(d, along);
        float y = dot(d, vec2(-along.y, along.x));
        float halfLength = 0.02 + 0.035 * derived(h.y, 1.0);
        float bend = (derived(h.y, 2.0) - 0.5) * 14.0;
        float ends = 1.0 - smoothstep(0.7 * halfLength, halfLength, abs(x));
        cover = max(cover, ends * lineCover(y - bend * x * x, kFibreWidth, pixel));
    }
    return cover;
}

// Three scratches along the print's length (top to bottom), wandering a little, broken.
float scratchesAt(Picture picture, float seed, float pixel) {
    float cover = 0.0;
    float y = picture.position.y;
    for (int i = 0; i < 3; ++i) {
        float k = float(i) * 29.0 + seed;
        float h = hash(vec2(k, 11.0));
        float x = (h * 1.8 - 0.9) * picture.halfExtent.x;
        // Wider than the scratch wanders: nothing more to work out.
        if (abs(picture.position.x - x) > 0.008 + 2.0 * pixel) continue;
        float top = (derived(h, 1.0) * 1.6 - 1.2) * picture.halfExtent.y;
        float bottom = top + (0.5 + 0.9 * derived(h, 2.0)) * picture.halfExtent.y;
        float phase = 6.2831853 * derived(h, 3.0);
        float wander = 0.004 * sin(2.3 * y + phase) + 0.002 * sin(7.1 * y + 2.0 * phase);
        float span = smoothstep(top, top + 0.05, y) * (1.0 - smoothstep(bottom - 0.05, bottom, y));
        float broken = smoothstep(0.35, 0.55, noise1(y * 28.0, k));
        float strength = 0.3 + 0.7 * derived(h, 4.0);
        cover = max(cover, strength * span * broken * lineCover(picture.position.x - x - wander, kScratchWidth, pixel));
    }
    return cover;
}

vec3 applyDust(vec3 colour, Picture picture, float seed) {
    float pixel = 1.0 / picture.pixels;
    vec2 speck = speckAt(picture, seed, pixel);
    float dark = max(0.6 * speck.y, 0.45 * fibresAt(picture, seed, pixel));
    float pale = max(0.6 * speck.x, 0.4 * scratchesAt(picture, seed, pixel));
    colour = mix(colour, vec3(0.93, 0.92, 0.88), pale);
    return colour * (1.0 - dark);
}
