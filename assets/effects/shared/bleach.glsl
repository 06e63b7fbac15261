// bleach.glsl: bleach bypass — the film's bleach bath skipped, so the silver stays in it and
// lays a black-and-white copy over the colour picture: colours drained, contrast raised in
// the midtones, highlights hard and shadows dense. Applied to the developed colour (after the
// film's lookup), as the process acts on the developed film. Shadows and highlights keep a
// slope of seven tenths, so no part of the tonal range flattens into bands.
const float kBleachDesaturation = 0.5;
const float kBleachContrast = 0.3; // the midtones' extra slope

vec3 applyBleachBypass(vec3 colour) {
    vec3 weights = vec3(0.299, 0.587, 0.114);
    float luminance = dot(colour, weights);
    // An S-curve with slope 1 + c in the middle and 1 - c at the ends.
    float silver = luminance - kBleachContrast * sin(6.2831853 * luminance) / 6.2831853;
    vec3 drained = mix(vec3(luminance), colour, 1.0 - kBleachDesaturation);
    return clamp(drained + (silver - luminance), 0.0, 1.0);
}
