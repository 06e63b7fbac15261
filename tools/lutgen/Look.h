#pragma once
// A film look: what the film does to a colour, as a handful of parameters applied in a fixed
// order. White balance, the monochrome mix and saturation work on linear light (where a
// cast or a mix behaves like light does); the tone curves and the split toning work on the
// display values (where a curve's shape matches what the eye sees). Every stage at its
// default leaves the colour alone, so the default look is the identity.
#include <string>
#include <vector>

#include "lutgen/Curve.h"

namespace lutgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct Look {
    std::string name;
    std::string summary; // one line for `lutgen --list`

    // Linear light.
    Rgb balance{1, 1, 1};   // white-balance gains; scaled so that grey keeps its luminance
    bool monochrome = false;
    Rgb monoMix{0.2126, 0.7152, 0.0722}; // channel weights of the grey (normalised to sum 1)
    double saturation = 1;  // chroma scale around the luminance
    double vibrance = 0;    // extra saturation for muted colours, tapering off for strong ones

    // Display values.
    Curve tone;                 // on every channel: black level, contrast, highlight roll-off
    Curve red, green, blue;     // then per channel: casts that differ from shadows to highlights
    // Toning: colours added to the shadows, the midtones and the highlights, blended by the
    // luminance (weights (1-y)^2, 2y(1-y), y^2, which sum to one); only their colour counts,
    // their own luminance is taken out so toning never brightens or darkens.
    Rgb shadowTint, midTint, highlightTint;

    // 0..1: how far skin tones are kept out of the colour changes (balance, saturation,
    // channel curves, toning), so faces stay faces under strong casts.
    double skinProtection = 0;
};

// The look applied to one display colour (each channel 0..1); the result is in 0..1.
Rgb applyLook(const Look& look, Rgb colour);

// How much a display colour reads as skin, 0..1, smooth in the colour.
double skinWeight(Rgb colour);

// Rec. 709 luminance weights, on display or linear values.
double luma(Rgb c);

// The named looks of the shipped films; "neutral" first.
const std::vector<Look>& allLooks();
const Look* findLook(const std::string& name);

} // namespace lutgen
