// nv21.glsl: camera preview frames to colour.
// Preview frames are NV21 in full-range BT.601, as phone cameras deliver them: the luminance
// texture holds Y, the half-size chroma texture holds V in its colour channels and U in its
// alpha channel. Chroma is centred on 128.
vec3 nv21ToRgb(float y, vec4 vu) {
    float v = vu.r - 128.0 / 255.0;
    float u = vu.a - 128.0 / 255.0;
    vec3 rgb = vec3(y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.772 * u);
    return clamp(rgb, 0.0, 1.0);
}
