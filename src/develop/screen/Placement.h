#pragma once
// Where the development screen puts the border and the picture inside the picture panel, in
// the panel's points. Kept apart from the scene so the arithmetic is checked on its own.
#include "engine/base/Types.h"

struct BorderPlacement {
    eng::Size size;     // the border's content size
    eng::Vec2 position; // of its centre (anchor 0.5, 0.5)
};

// A border not wider than tall is made exactly as wide as the panel. A wider one is fitted
// whole inside the panel: a landscape print shown by its width alone could leave the panel at
// the top and bottom of a short panel. Either way it is centred.
BorderPlacement placeBorder(eng::Size panel, eng::Size border);

// The picture fills the border's window: `window` is the border window as fractions of the
// border picture, `anchor` the border's anchor point. The rectangle's origin is the picture's
// bottom-left corner (it is anchored at (0, 0)).
eng::Rect placePicture(eng::Size panel, eng::Size border, eng::Vec2 anchor, eng::Rect window);
