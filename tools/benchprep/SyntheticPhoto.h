#pragma once
// A stand-in for a camera photo when the benchmark is given none: a landscape with a sky
// gradient, a sun, hills, a house with hard edges, foliage with fine detail and the grain of a
// small sensor. What matters for timing is that it codes like a photo: a 12-megapixel JPEG of
// it is a few megabytes, not the few hundred kilobytes a smooth drawing would be. The same
// size always gives the same pixels.
#include "engine/image/Image.h"

namespace benchprep {

eng::Image syntheticPhoto(int width, int height);

} // namespace benchprep
