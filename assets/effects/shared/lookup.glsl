// lookup.glsl: the film's colour lookup.
// The lookup picture is 512 x 512: a 64-level colour cube as 8 x 8 tiles of 64 x 64. Blue
// picks the tile (column b mod 8, row b / 8), red runs right and green runs down inside a tile.
// The entries around the colour are read at their texel centres, where the texture filter
// returns the stored value exactly, and interpolated here. Texture filters interpolate
// with little precision (Mesa's llvmpipe lands a tenth of a texel off, almost half a level on
// a four-level step): a neutral film would not quite leave a picture alone, and the look would
// depend on the GPU.
vec3 lookupEntry(sampler2D table, float r, float g, float b) {
    vec2 tile = vec2(mod(b, 8.0), floor(b / 8.0));
    return texture2D(table, (tile * 64.0 + vec2(r, g) + 0.5) / 512.0).rgb;
}

// The cube cell around the colour is split into six tetrahedra along its grey diagonal; the
// order of the colour's fractions picks one, and its four corners are weighted. Four reads
// instead of the eight of trilinear interpolation, and greys stay on the grey diagonal.
vec3 lookup(sampler2D table, vec3 colour) {
    vec3 at = clamp(colour, 0.0, 1.0) * 63.0;
    // The top entry is reached with a fraction of 1 from the one below it.
    vec3 low = min(floor(at), 62.0);
    vec3 f = at - low;
    // first: the axis of the largest fraction; second: it and the axis of the middle one.
    vec3 g = step(f.yzx, f);
    vec3 l = 1.0 - g.zxy;
    vec3 first = min(g, l);
    vec3 second = max(g, l);
    float largest = max(f.r, max(f.g, f.b));
    float smallest = min(f.r, min(f.g, f.b));
    float middle = f.r + f.g + f.b - largest - smallest;
    vec3 c0 = lookupEntry(table, low.r, low.g, low.b);
    vec3 c1 = lookupEntry(table, low.r + first.r, low.g + first.g, low.b + first.b);
    vec3 c2 = lookupEntry(table, low.r + second.r, low.g + second.g, low.b + second.b);
    vec3 c3 = lookupEntry(table, low.r + 1.0, low.g + 1.0, low.b + 1.0);
    return c0 + largest * (c1 - c0) + middle * (c2 - c1) + smallest * (c3 - c2);
}
