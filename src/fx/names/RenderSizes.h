#pragma once
// The render sizes the effect scripts are given ("rendersize", without its "/") and the long
// side in pixels of the frame picture the shipped borders draw at each. A saved picture is
// that frame picture, so these are also the pixel sizes of small, mid and large saves; "thumb"
// serves the preset editor's sample. framegen draws the frames at these sizes, and develop's
// heap warm-up sizes a print by them.
#include <string_view>

namespace fxnames {

struct RenderSize {
    const char* name;
    int longSide;
};

inline constexpr RenderSize kRenderSizes[] = {{"thumb", 320}, {"lo", 1440}, {"mid", 2560}, {"hi", 4096}};

// The frame picture's long side at a size name; 0 for a name that is not a render size.
constexpr int frameLongSide(std::string_view sizeName) {
    for (const RenderSize& s : kRenderSizes)
        if (sizeName == s.name) return s.longSide;
    return 0;
}

} // namespace fxnames
