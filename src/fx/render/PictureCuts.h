#pragma once
// The two off-screen steps of the full-size side: scaling the taken picture to the working
// width, and cutting a picture to the shape of the border's window. Both draw once into a
// render target and leave a new texture whose first row is the picture's top row, like an
// uploaded picture, so a plain sprite shows it upright.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/Texture2D.h"

// The working picture is this many points wide (900 x the content scale factor pixels).
inline constexpr float kWorkingWidthPoints = 900;

// Where a picture of pictureW x pictureH pixels lands in its cut: the cut's size in pixels and
// the picture's bottom-left corner inside it (whole pixels, so the copy stays sharp).
struct CutPlan {
    int width = 0, height = 0;
    float x = 0, y = 0;
    bool operator==(const CutPlan&) const = default;
};

// The cut keeps the picture's full height when the window (its fractions times the border
// size) is wider than high, otherwise its full width; the other side follows the window's
// aspect and the picture is centred, cut off where it overhangs and transparent where it
// falls short. Only the window's width and height matter. A window or border size that is
// zero (no border script has reported yet), negative or not a number cuts nothing: the plan
// is the whole picture.
CutPlan planCut(int pictureW, int pictureH, eng::Rect window, eng::Size borderSize);

// The picture scaled to kWorkingWidthPoints wide with its aspect kept; null when the render
// target cannot be made. The pixels are kept so the texture survives a lost GL context.
eng::RefPtr<eng::Texture2D> scaleToWorkingWidth(eng::Texture2D* picture);

// The picture cut by planCut, on transparent black; null when the render target cannot be made.
eng::RefPtr<eng::Texture2D> cutToWindow(eng::Texture2D* picture, eng::Rect window, eng::Size borderSize);
