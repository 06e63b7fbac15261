/*
 * Fits the border centred into the panel; the size that comes out then goes into placing the
 * picture in the border's window.
 */
#include "develop/compose/Placement.h"

#include <algorithm>

BorderPlacement placeBorder(eng::Size panel, eng::Size border) {
    BorderPlacement placed;
    placed.position = {panel.width / 2, panel.height / 2};
    if (border.width <= 0 || border.height <= 0) return placed;
    const float scale = std::min(panel.width / border.width, panel.height / border.height);
    placed.size = {border.width * scale, border.height * scale};
    return placed;
}

eng::Rect placePicture(eng::Size panel, eng::Size border, eng::Vec2 anchor, eng::Rect window) {
    // A panel 300 wide, border 240, anchor 0.5 and window origin 0.1 give x = 30 + 24 = 54.
    return {(panel.width - border.width) * anchor.x + border.width * window.origin.x,
            (panel.height - border.height) * anchor.y + border.height * window.origin.y,
            border.width * window.size.width, border.height * window.size.height};
}
