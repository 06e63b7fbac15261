// lookup.glsl: the film's colour lookup.
// The lookup picture is 512 x 512: a 64-level colour cube as 8 x 8 tiles of 64 x 64. Blue
// picks the tile (column b mod 8, row b / 8), red runs right and green runs down inside a tile.
// The eight entries around the colour are read at their texel centres, where the texture
// filter returns the stored value exactly, and interpolated here. Texture filters interpolate
// with little precision (Mesa's llvmpipe lands a tenth of a texel off, almost half a level on
// a four-level step): a neutral film would not quite leave a picture alone, and the look would
// depend on the GPU.
vec3 lookupEntry(sampler2D table, float r, float g, float b) {
    vec2 tile = vec2(mod(b, 8.0), floor(b / 8.0));
    return texture2D(table, (tile * 64.0 + vec2(r, g) + 0.5) / 512.0).rgb;
}

vec3 lookup(sampler2D table, vec3 colour) {
    vec3 at = clamp(colour, 0.0, 1.0) * 63.0;
    vec3 low = floor(at);
    vec3 high = min(low + 1.0, 63.0);
    vec3 f = at - low;
    vec3 near = mix(mix(lookupEntry(table, low.r, low.g, low.b), lookupEntry(table, high.r, low.g, low.b), f.r),
                    mix(lookupEntry(table, low.r, high.g, low.b), lookupEntry(table, high.r, high.g, low.b), f.r),
                    f.g);
    vec3 far = mix(mix(lookupEntry(table, low.r, low.g, high.b), lookupEntry(table, high.r, low.g, high.b), f.r),
                   mix(lookupEntry(table, low.r, high.g, high.b), lookupEntry(table, high.r, high.g, high.b), f.r),
                   f.g);
    return mix(near, far, f.b);
}
