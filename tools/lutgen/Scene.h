#pragma once
// A small painted scene for the films' icons and banners: sky with the sun (highlights), a
// dark tree (shadows), meadow and hills (greens and blues), a figure with a face and a red
// shirt (skin and a strong colour). Through a lookup it shows at a glance what the film
// does. Drawn from geometry, so it is the same at every size and in every build.
#include "engine/image/Image.h"

namespace lutgen {

// An RGBA picture of the scene; wider pictures show more of it to the sides.
eng::Image paintScene(int width, int height);

} // namespace lutgen
