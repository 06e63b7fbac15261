#pragma once
// Picture arithmetic for the presets' pictures and the contact sheet: RGBA pictures, rows top
// to bottom, straight (not premultiplied) alpha as the codecs deliver them.
#include "engine/image/Image.h"

namespace presetgen {

// A transparent picture of the size.
eng::Image clearPicture(int width, int height);

// The largest size of the source's shape that fits into maxWidth x maxHeight (at least 1 x 1).
void fitSize(int sourceWidth, int sourceHeight, int maxWidth, int maxHeight, int& width, int& height);

// The preset editor's icon of a print: the print as large as fits into side x side, centred,
// on a transparent ground.
eng::Image iconOf(const eng::Image& print, int side);

// Draws `picture` over `target` with its top left corner at (x, y) (alpha "over"); parts that
// fall outside the target are left out.
void drawOver(eng::Image& target, const eng::Image& picture, int x, int y);

} // namespace presetgen
