#pragma once
// Where the development screen puts the border and the picture inside the picture panel, in
// the panel's points. Kept apart from the scene so the arithmetic is checked on its own.
#include "engine/base/Types.h"

struct BorderPlacement {
    eng::Size size;     // the border's content size
    eng::Vec2 position; // of its centre (anchor 0.5, 0.5)
};

// The border is as large as fits whole inside the panel, centred: as wide as the panel unless
// that would make it taller than the panel. A tall narrow print (the mini border) shown by
// its width alone reached over the buttons above and below the panel.
BorderPlacement placeBorder(eng::Size panel, eng::Size border);

// The picture fills the border's window: `window` is the border window as fractions of the
// border picture, `anchor` the border's anchor point. The rectangle's origin is the picture's
// bottom-left corner (it is anchored at (0, 0)).
eng::Rect placePicture(eng::Size panel, eng::Size border, eng::Vec2 anchor, eng::Rect window);
