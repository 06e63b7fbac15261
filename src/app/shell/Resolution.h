#pragma once
// How the 1080 x 1920 design maps onto a screen of any size: the policy that keeps the whole
// design width or height on screen, and the content scale factor of the pictures.
#include "engine/base/Types.h"
#include "engine/gl/GLView.h"

struct ScreenFit {
    eng::ResolutionPolicy policy;
    float contentScaleFactor;
};

inline constexpr float kDesignWidth = 1080, kDesignHeight = 1920;

// Screens relatively wider than 9:16 keep the full design height; equal or taller ones the
// full width. The scale factor follows the frame height against the small (1280), medium
// (1920) and large references, with strict comparisons.
ScreenFit fitScreen(eng::Size framePixels);
