/*
 * Grades one display colour with the settings of a look. applyLook first measures how skin-like
 * the input is and turns that into a strength that weakens the colour changes. The colour then
 * passes through linear light for the grey mix or for balance and saturation, and returns to
 * display values for the curves and the toning. Values may leave 0..1 between stages and are
 * clamped at the end. Nothing is kept between calls.
 */
#include "lutgen/Look.h"

#include <algorithm>
#include <cmath>

namespace lutgen {

namespace {

// The sRGB transfer curve and its inverse below. Negative values fall on the straight part, so pow
// gets no negative base.
double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double toDisplay(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }
Rgb toLinear(Rgb c) { return {toLinear(c.r), toLinear(c.g), toLinear(c.b)}; }
Rgb toDisplay(Rgb c) { return {toDisplay(c.r), toDisplay(c.g), toDisplay(c.b)}; }

double smoothstep(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
double mix(double a, double b, double t) { return a + (b - a) * t; }
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

bool isUnit(Rgb c) { return c.r == 1 && c.g == 1 && c.b == 1; }
bool isZero(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// Brings a chroma scale t under tmax, the largest scale that keeps every channel in 0..1,
// with a smooth knee instead of a hard stop: saturated colours roll off gently rather than
// clipping into flat patches.
double limitChroma(double t, double tmax) {
    // Scales up to 80% of the limit pass unchanged and larger ones approach it: with tmax = 1, a
    // scale of 1.2 becomes 0.8 + 0.2 * tanh(2), about 0.993.
    const double knee = 0.8 * tmax;
    if (t <= knee) return t;
    const double room = tmax - knee;
    // Without headroom the division below would be by zero. White under a warm balance has
    // luminance 1, so tmax is about 0 and the cast vanishes.
    if (room <= 0) return knee;
    return knee + room * std::tanh((t - knee) / room);
}

// White balance and saturation in linear light; `strength` scales both (skin protection).
Rgb balanceAndSaturate(const Look& look, Rgb lin, double strength) {
    // As an exponent, strength 0 turns each gain into 1 (no change) and strength 1 keeps it whole.
    Rgb gain{std::pow(look.balance.r, strength), std::pow(look.balance.g, strength),
             std::pow(look.balance.b, strength)};
    const double norm = luma(gain);
    lin = {lin.r * gain.r / norm, lin.g * gain.g / norm, lin.b * gain.b / norm};

    const double y = luma(lin);
    const Rgb c{lin.r - y, lin.g - y, lin.b - y};
    const double chroma = std::max({lin.r, lin.g, lin.b}) - std::min({lin.r, lin.g, lin.b});
    const double wanted = look.saturation * (1 + look.vibrance * (1 - smoothstep(0.0, 0.6, chroma)));
    const double scale = 1 + (wanted - 1) * strength;
    // The largest scale for which y + c * t stays inside 0..1 on every channel.
    double tmax = 1e9;
    for (double ci : {c.r, c.g, c.b}) {
        // With y = 0.5 and a red offset of 0.25 the limit is 0.5 / 0.25 = 2. Offsets near zero set
        // no limit, so a grey keeps the huge start value.
        if (ci > 1e-12) tmax = std::min(tmax, (1 - y) / ci);
        if (ci < -1e-12) tmax = std::min(tmax, y / -ci);
    }
    const double t = limitChroma(scale, tmax);
    return {y + c.r * t, y + c.g * t, y + c.b * t};
}

Rgb lumaFree(Rgb c) {
    const double y = luma(c);
    return {c.r - y, c.g - y, c.b - y};
}

} // namespace

double luma(Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

double skinWeight(Rgb c) {
    const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    const double chroma = hi - lo;
    // Greys and blacks have no usable hue, and the divisions below need chroma and hi above zero.
    if (chroma <= 1e-9 || hi <= 1e-9) return 0;
    double hue;
    if (hi == c.r)
        hue = 60 * (c.g - c.b) / chroma;
    else if (hi == c.g)
        hue = 60 * ((c.b - c.r) / chroma + 2);
    else
        hue = 60 * ((c.r - c.g) / chroma + 4);
    // The hue runs from -60 to 300 up to here. Folding the upper part puts magenta at 300 onto
    // -60, where the red branch begins, so the weight has no jump there.
    if (hue >= 180) hue -= 360;
    // Skin of every complexion sits in a narrow band of orange hues at moderate saturation.
    const double dh = (hue - 24) / 14;
    const double saturation = chroma / hi;
    return std::exp(-0.5 * dh * dh) * smoothstep(0.06, 0.18, saturation) * (1 - smoothstep(0.6, 0.85, saturation)) *
           smoothstep(0.08, 0.25, hi);
}

Rgb applyLook(const Look& look, Rgb in) {
    // Taken from the ungraded input, so later stages cannot change what counts as skin. Full skin
    // weight with protection 0.5 gives strength 0.5.
    const double strength = 1 - look.skinProtection * skinWeight(in);
    Rgb out = in;

    if (look.monochrome) {
        const Rgb lin = toLinear(in);
        const Rgb& w = look.monoMix;
        const double grey = (lin.r * w.r + lin.g * w.g + lin.b * w.b) / (w.r + w.g + w.b);
        const double v = toDisplay(grey);
        out = {v, v, v};
    } else if (!isUnit(look.balance) || look.saturation != 1 || look.vibrance != 0) {
        out = toDisplay(balanceAndSaturate(look, toLinear(in), strength));
    }

    // The tone curve ignores strength: skin gets the same contrast as the rest.
    if (!look.tone.isIdentity()) out = {look.tone(out.r), look.tone(out.g), look.tone(out.b)};
    if (!look.red.isIdentity()) out.r = mix(out.r, look.red(out.r), strength);
    if (!look.green.isIdentity()) out.g = mix(out.g, look.green(out.g), strength);
    if (!look.blue.isIdentity()) out.b = mix(out.b, look.blue(out.b), strength);

    if (!isZero(look.shadowTint) || !isZero(look.midTint) || !isZero(look.highlightTint)) {
        const double y = clamp01(luma(out));
        // At y = 0.5 and full strength the weights are 0.25, 0.5 and 0.25.
        const double ws = (1 - y) * (1 - y) * strength, wm = 2 * y * (1 - y) * strength, wh = y * y * strength;
        const Rgb s = lumaFree(look.shadowTint), m = lumaFree(look.midTint), h = lumaFree(look.highlightTint);
        out = {out.r + s.r * ws + m.r * wm + h.r * wh, out.g + s.g * ws + m.g * wm + h.g * wh,
               out.b + s.b * ws + m.b * wm + h.b * wh};
    }
    return {clamp01(out.r), clamp01(out.g), clamp01(out.b)};
}

const Look* findLook(const std::string& name) {
    for (const Look& look : allLooks())
        if (look.name == name) return &look;
    // A hit points into the static list of allLooks and stays valid; the name must match exactly,
    // including case.
    return nullptr;
}

} // namespace lutgen
