#pragma once
// Where a preview frame comes from in the picture a source delivers. The camera screen asks
// for frames in a phone sensor's own orientation (landscape, e.g. 1280 x 960) and turns them
// a quarter clockwise on screen; a desktop source delivers pictures upright. The host scales
// the upright picture, cuts the part the screen shows and turns it a quarter anticlockwise,
// so that after the screen's turn the user sees it upright and unstretched.
#include <cstddef>
#include <cstdint>

#include "engine/image/Image.h"

namespace linuxhost {

struct PreviewCrop {
    int scaledWidth = 0;  // the upright picture scaled to this size (both even) ...
    int scaledHeight = 0;
    int cropX = 0;        // ... then a window cut out at (cropX, cropY), both even, ...
    int cropY = 0;
    int windowWidth = 0;  // ... frameHeight x frameWidth, or that divided by the zoom (both even),
    int windowHeight = 0; // and stretched back to frameHeight x frameWidth
    bool mirror = false;  // the window shown as in a mirror (left and right exchanged)
};

// The decision: the user sees a frameHeight x frameWidth window (portrait for a landscape
// frame). The source is scaled by the same factor both ways until it covers that window —
// its narrower side, relative to the window, fills the window exactly — and the window is cut
// from the middle of the other side. So nothing is stretched, the window never shows bars,
// and the view is as wide as the frame allows: a source wider than the window loses equal
// strips left and right, a taller one equal strips at the top and bottom. Sizes are in
// pixels and all positive; frameWidth and frameHeight must be even (NV21 halves them).
//
// Zoom (at least 1) cuts the middle 1/zoom of that window in both directions, so the preview
// magnifies around its centre; stills are cut the same way (zoomCrop).
PreviewCrop previewCrop(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight, double zoom = 1,
                        bool mirror = false);

// The middle 1/zoom of a picture in both directions (zoom at least 1): what the zoomed preview
// shows of it. A copy of the picture itself at zoom 1.
eng::Image zoomCrop(const eng::Image& picture, double zoom);

// Makes the frameWidth x frameHeight NV21 frame (Y plane, then interleaved V and U at half
// resolution) from the scaled upright NV21 picture: cuts `crop`'s window, stretches it to
// frameHeight x frameWidth (nearest sample), mirrors it when asked and turns it a quarter
// anticlockwise. Strides are the picture's bytes per row of each plane.
void cropTurnNv21(const uint8_t* y, int yStride, const uint8_t* vu, int vuStride, const PreviewCrop& crop,
                  int frameWidth, int frameHeight, uint8_t* out);

} // namespace linuxhost
