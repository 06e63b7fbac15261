#pragma once
// Pictures for running and judging effects: what the camera sends, cropping and shrinking,
// and the colour difference of two pictures.
#include <cstdint>
#include <vector>

#include "engine/image/Image.h"

namespace fxlook {

// A camera preview frame: NV21 at the frame's size (luminance, then V and U for each 2 x 2
// block), as the camera bridge receives it.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> luminance; // width x height
    std::vector<uint8_t> chroma;    // (width / 2) x (height / 2) pairs: V, U
};

// The frame a phone's camera sends while it looks at `upright`: its sensor lies across the
// phone, so the frame is the upright picture turned a quarter to the left (the camera screen
// turns it back a quarter to the right). Full-range BT.601 with the chroma of each 2 x 2
// block averaged. Width and height of `upright` should be even.
Frame cameraFrame(const eng::Image& upright);

// The largest middle part of the picture with the shape width : height.
eng::Image cropToShape(const eng::Image& picture, int width, int height);
// Box-filtered reduction to this width (the aspect kept); pictures as narrow stay as they are.
eng::Image shrinkToWidth(const eng::Image& picture, int width);
// Bilinear resampling to exactly width x height (for enlarging; shrinkToWidth for reducing).
eng::Image enlarge(const eng::Image& picture, int width, int height);
// A rectangle of the picture.
eng::Image region(const eng::Image& picture, int x, int y, int width, int height);

// CIE76 colour difference (L*a*b*, D65, sRGB input) of two RGBA pixels; alpha is not looked at.
double deltaE(const uint8_t* a, const uint8_t* b);
// The same averaged over the pixels of two pictures of one size, over the rectangle given (the
// whole picture when its width is 0).
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};
double meanDeltaE(const eng::Image& a, const eng::Image& b, Area area = {});
// The share (0..1) of the pixels whose colour difference is above the threshold.
double shareDiffering(const eng::Image& a, const eng::Image& b, double deltaE);

} // namespace fxlook
