// The looks of the shipped films. Each is tuned by eye on real photographs through its
// lookup picture (`lutgen --preview`); the catalogue rows in assets/catalogue/20-films.sql
// describe them, so change both together.
#include "lutgen/Look.h"

namespace lutgen {

namespace {

// The parameters stay at their defaults, so applyLook skips each stage and just clamps.
Look neutral() {
    Look l;
    l.name = "neutral";
    l.summary = "the identity";
    return l;
}

Look warm() {
    Look l;
    l.name = "warm";
    l.summary = "golden light, creamy highlights, brown shadows";
    // The luminance of these gains is about 1.0077, and applyLook divides by it: at full strength
    // the channels are scaled by about 1.062, 0.992 and 0.893.
    l.balance = {1.07, 1.0, 0.90};
    l.saturation = 1.06;
    l.tone = Curve{{0, 0.04}, {0.25, 0.24}, {0.5, 0.52}, {0.75, 0.78}, {1, 0.95}};
    // Its luminance of about 0.010 is taken out first, which leaves offsets of about 0.030, -0.005
    // and -0.040 at full weight.
    l.shadowTint = {0.04, 0.005, -0.03};
    l.midTint = {0.04, 0.0, -0.035};
    l.highlightTint = {0.045, 0.01, -0.04};
    l.skinProtection = 0.5;
    return l;
}

Look faded() {
    Look l;
    l.name = "faded";
    l.summary = "a print left in the sun: milky blacks, soft colour";
    l.balance = {1.03, 1.0, 0.97};
    l.saturation = 0.72;
    // The output spans 0.12 to 0.90. Between the quarter points the slope is (0.74 - 0.30) / 0.5 =
    // 0.88, which softens the contrast.
    l.tone = Curve{{0, 0.12}, {0.25, 0.30}, {0.5, 0.52}, {0.75, 0.74}, {1, 0.90}};
    l.shadowTint = {-0.01, 0.0, 0.03};
    l.midTint = {0.02, -0.01, 0.0};
    l.highlightTint = {0.03, -0.005, -0.01};
    l.skinProtection = 0.3;
    return l;
}

Look cool() {
    Look l;
    l.name = "cool";
    l.summary = "morning blue, teal shadows";
    l.balance = {0.90, 0.99, 1.14};
    l.saturation = 0.9;
    l.tone = Curve{{0, 0.05}, {0.25, 0.24}, {0.5, 0.5}, {0.75, 0.77}, {1, 0.96}};
    l.shadowTint = {-0.04, 0.01, 0.04};
    l.midTint = {-0.02, 0.005, 0.025};
    l.highlightTint = {-0.01, 0.0, 0.015};
    // A colour with full skin weight keeps 1 - 0.6 = 0.4 of the cast; the tone curve still applies
    // in full.
    l.skinProtection = 0.6;
    return l;
}

Look expired() {
    Look l;
    l.name = "expired";
    l.summary = "old stock: low contrast, green shadows, yellow highlights";
    l.balance = {1.06, 1.02, 0.86};
    l.saturation = 0.65;
    l.tone = Curve{{0, 0.10}, {0.3, 0.33}, {0.6, 0.62}, {1, 0.88}};
    l.shadowTint = {-0.05, 0.03, 0.02};
    // There is no midtone tint, so a luminance of 0.5 gets a quarter of the shadow tint plus a
    // quarter of this one.
    l.highlightTint = {0.05, 0.03, -0.07};
    l.skinProtection = 0.3;
    return l;
}

Look monochrome() {
    Look l;
    l.name = "monochrome";
    l.summary = "soft black and white";
    l.monochrome = true;
    l.monoMix = {0.30, 0.59, 0.11};
    l.tone = Curve{{0, 0.05}, {0.25, 0.22}, {0.5, 0.5}, {0.75, 0.78}, {1, 0.96}};
    // After the grey mix the three channels are equal, so this tint is the sole source of colour.
    l.shadowTint = {0.005, 0, -0.005};
    return l;
}

Look sepia() {
    Look l;
    l.name = "sepia";
    l.summary = "brown-toned black and white";
    l.monochrome = true;
    // The grey mix stays at the default luminance weights, since this look sets none of its own.
    l.tone = Curve{{0, 0.08}, {0.5, 0.5}, {1, 0.93}};
    l.shadowTint = {0.06, 0.01, -0.05};
    // Much stronger than the other two tints, because the midtone weight peaks at 0.5, at y = 0.5.
    l.midTint = {0.17, 0.02, -0.17};
    l.highlightTint = {0.05, 0.025, -0.06};
    return l;
}

Look cross() {
    Look l;
    l.name = "cross";
    l.summary = "cross-processed: yellow highlights, blue shadows, punchy";
    l.saturation = 1.15;
    l.red = Curve{{0, 0}, {0.25, 0.18}, {0.5, 0.52}, {0.75, 0.84}, {1, 1}};
    l.green = Curve{{0, 0.02}, {0.25, 0.22}, {0.5, 0.52}, {0.75, 0.8}, {1, 0.97}};
    // The split comes from the channel curves instead of tints: black turns into (0, 0.02, 0.10)
    // and white into (1, 0.97, 0.80).
    l.blue = Curve{{0, 0.10}, {0.5, 0.46}, {1, 0.80}};
    l.skinProtection = 0.2;
    return l;
}

Look vivid() {
    Look l;
    l.name = "vivid";
    l.summary = "rich colour and contrast";
    l.balance = {1.03, 1.0, 0.97};
    l.saturation = 1.2;
    // Near-grey colours get 1.2 * 1.2 = 1.44 times the chroma, falling to 1.2 from a linear chroma
    // of 0.6 on.
    l.vibrance = 0.2;
    l.tone = Curve{{0, 0.03}, {0.25, 0.21}, {0.5, 0.52}, {0.75, 0.81}, {1, 0.97}};
    l.skinProtection = 0.6;
    return l;
}

Look pastel() {
    Look l;
    l.name = "pastel";
    l.summary = "airy and light, mint shadows, pink highlights";
    l.saturation = 0.75;
    l.tone = Curve{{0, 0.16}, {0.25, 0.40}, {0.5, 0.62}, {0.75, 0.82}, {1, 0.96}};
    l.shadowTint = {-0.01, 0.02, 0.0};
    l.highlightTint = {0.02, -0.01, 0.01};
    l.skinProtection = 0.4;
    return l;
}

Look charcoal() {
    Look l;
    l.name = "charcoal";
    l.summary = "hard black and white, dark skies";
    l.monochrome = true;
    // Blue counts for so little that pure blue gives a linear grey of 0.08, which darkens a blue
    // sky.
    l.monoMix = {0.5, 0.42, 0.08};
    l.tone = Curve{{0, 0.02}, {0.2, 0.12}, {0.5, 0.5}, {0.8, 0.88}, {1, 0.98}};
    return l;
}

} // namespace

const std::vector<Look>& allLooks() {
    // Built once, on the first call. Later calls return the same vector, which the pointers from
    // findLook rely on, and neutral has to stay first.
    static const std::vector<Look> looks = {neutral(), warm(),  faded(), cool(),   expired(), monochrome(),
                                            sepia(),   cross(), vivid(), pastel(), charcoal()};
    return looks;
}

} // namespace lutgen
