// dither.glsl: the output dither.
// The result is written with 8 bits per channel; smooth gradients through a lookup would
// band. A 4 x 4 ordered (Bayer) pattern of less than half a level either way breaks the bands
// up without visible noise, and is the same on every run and in preview and full size alike.
float bayer2(vec2 cell) {
    // The 2 x 2 Bayer index: (0,0) 0, (1,0) 2, (0,1) 3, (1,1) 1.
    return mod(2.0 * cell.x + 3.0 * cell.y, 4.0);
}

vec3 dither(vec3 colour, vec2 fragCoord) {
    vec2 p = mod(floor(fragCoord), 4.0);
    float index = 4.0 * bayer2(mod(p, 2.0)) + bayer2(floor(p * 0.5));
    return colour + ((index + 0.5) / 16.0 - 0.5) / 255.0;
}
