/*
 * Chooses the policy from the frame's shape and the picture scale from its height alone.
 */
#include "app/shell/Resolution.h"

#include <algorithm>

ScreenFit fitScreen(eng::Size frame) {
    ScreenFit fit{};
    // A 540 x 960 frame equals the design's 1.78 and gets FixedWidth; 1280 x 720 gives 0.56 and
    // gets FixedHeight.
    fit.policy = frame.height / frame.width < kDesignHeight / kDesignWidth ? eng::ResolutionPolicy::FixedHeight
                                                                           : eng::ResolutionPolicy::FixedWidth;
    if (frame.height > 1920) fit.contentScaleFactor = std::min(1440.f / 1080.f, 2560.f / 1920.f);
    else if (frame.height > 1280) fit.contentScaleFactor = std::min(1920.f / 1920.f, 1080.f / 1080.f);
    else fit.contentScaleFactor = std::min(1280.f / 1920.f, 720.f / 1080.f);
    return fit;
}
