// tone.glsl: the development screen's brightness and contrast.
// Brightness is added (-0.5 to 0.5, neutral 0), contrast scales around middle grey (0.5 to
// 1.5, neutral 1); the neutral values leave the colour exactly as it is.
vec3 brightnessContrast(vec3 colour, float brightness, float contrast) {
    return clamp((colour - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
}
