#pragma once
// The saved picture: the developed picture in the border's window with the border over it, at
// the border picture's own pixel size. Saving on the development screen and `orvelline
// develop` both compose through here, so the two write the same pixels for the same picture.
//
// Around a composition the caller switches the effect scripts to the saving size
// (FXManager::changeRenderSize) and afterwards back to the screen's size; composing itself
// runs no script.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"
#include "engine/scene/Scene.h"

// Where the picture lands in the saved picture, in pixels of the border picture with y from
// the bottom. The window's size drops its fractions; its corner keeps them.
struct CompositionLayout {
    int width = 0, height = 0;               // the saved picture: the border picture's size
    int pictureWidth = 0, pictureHeight = 0; // the window
    float pictureX = 0, pictureY = 0;        // the window's bottom-left corner
    bool empty() const { return width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0; }
    bool operator==(const CompositionLayout&) const = default;
};

// `window` is the border window as the border script reports it: fractions of the border
// picture. A window or picture without area gives an empty layout.
CompositionLayout planComposition(int borderWidth, int borderHeight, eng::Rect window);

// Keeps its render target between pictures of one size, so a batch allocates it once.
class Compositor {
public:
    // Draws `picture` (the render sprite, through the program its pipe gave it) sized to the
    // window, then `border` over it, on transparent blue-black (0, 0, 1, 0) as saving has
    // always cleared, and reads the result into `out` as RGBA rows top to bottom. `out`'s
    // buffer is reused when it already has the size. The sprite's geometry and visibility are
    // as they were afterwards. False with `error` set when the layout is empty or the target
    // cannot be made.
    bool compose(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                 std::string* error = nullptr);

    // The target of the last composition (its texture holds the picture upside down: the
    // first row in memory is the top, so reading it back needs no row flip).
    eng::RenderTarget* target() const { return target_.get(); }

private:
    eng::RefPtr<eng::RenderTarget> target_;
    eng::RefPtr<eng::Sprite> borderSprite_;
};

// A composition without keeping anything: for single pictures such as the screen's save.
bool composePicture(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                    std::string* error = nullptr);
