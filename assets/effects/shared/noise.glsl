// noise.glsl: repeatable noise for grain, dust and soft organic shapes. Every value comes from
// a lattice point and the seed alone, so the preview and the saved picture, which sample the
// same picture positions, get the same pattern. No sin() in the hash: its precision differs
// from one GPU to the next.

// A value in [0, 1) for each lattice point (p with whole-number coordinates of moderate size).
float hash(vec2 p) {
    vec3 q = fract(vec3(p.x, p.y, p.x + p.y) * vec3(0.1173, 0.1031, 0.0789));
    q += dot(q, q.zxy + 31.41);
    return fract((q.x + q.z) * q.y);
}

// Smooth noise in [0, 1]: the lattice values, blended with a smoothstep.
float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = p - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x),
               u.y);
}

// Smooth noise along one coordinate, in [0, 1]; k picks one of many independent curves.
float noise1(float x, float k) {
    float i = floor(x);
    float f = x - i;
    return mix(hash(vec2(i, k)), hash(vec2(i + 1.0, k)), f * f * (3.0 - 2.0 * f));
}

// Where a seed (a whole number 0..999) moves a pattern to: whole lattice steps, so the lattice
// stays whole, and small enough to keep the hash precise.
vec2 seedOffset(float seed) {
    return vec2(mod(seed * 37.0, 257.0), mod(seed * 61.0, 251.0));
}
