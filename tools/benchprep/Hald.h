#pragma once
// Our film lookup pictures as HaldCLUTs. Ours: 512 x 512, a 64-level cube as 8 x 8 tiles of
// 64 x 64, blue picking the tile (column b mod 8, row b / 8), red running right and green
// down inside a tile. A level-8 HaldCLUT holds the same 64 levels as one run of pixels, row by
// row: the entry for (r, g, b) is pixel r + 64 g + 4096 b. Same cube, other order.
#include "engine/image/Image.h"

namespace benchprep {

constexpr int kLevels = 64;
constexpr int kLookupSide = 512;

// False when `lookup` is not a 512 x 512 RGBA picture.
bool lookupToHald(const eng::Image& lookup, eng::Image& hald);

} // namespace benchprep
