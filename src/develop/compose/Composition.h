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

// Keeps its render target and buffers between pictures of one size, so a batch allocates
// them once.
//
// The picture is drawn through its program on the GPU and read back at the window's size.
// The border goes over it on the CPU when the frame picture's pixels are at hand (a frame
// loaded by the scripts keeps them, or is still being decoded): a frame at print size is
// mostly window, and uploading and blending all of it on the GPU would cost more than
// blending the rows that are not transparent. A border texture without pixels is drawn over
// the picture on the GPU instead. Both give the same pixels, but for GL's rounding of a blend.
class Compositor {
public:
    // Draws `picture` (the render sprite, through the program its pipe gave it) sized to the
    // window, then `border` over it, on transparent blue-black (0, 0, 1, 0) as saving has
    // always cleared, and puts the result into `out` as RGBA rows top to bottom. `out`'s
    // buffer is reused when it already has the size. The sprite's geometry and visibility are
    // as they were afterwards. False with `error` set when the layout is empty or a target
    // cannot be made.
    bool compose(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                 std::string* error = nullptr);

    // The target of the last composition: the window's size when the border went over on the
    // CPU, the border's otherwise. Its texture holds the picture upside down (the first row
    // in memory is the top, so reading it back needs no row flip).
    eng::RenderTarget* target() const { return target_.get(); }

private:
    bool useTarget(int width, int height, std::string* error);
    bool composeOnGPU(eng::Sprite& picture, eng::Texture2D& border, const CompositionLayout& layout,
                      eng::Image& out);

    eng::RefPtr<eng::RenderTarget> target_;
    eng::RefPtr<eng::Sprite> borderSprite_;
    eng::Image window_; // the picture read back at the window's size
};

// `frame` (RGBA, the saved picture's size) over `picture` placed with its top-left corner at
// (left, top), both in rows from the top, over the clear (0, 0, 1, 0), into `out` (same size
// as `frame`), as GL blends: colour by the frame's alpha, alpha as a + (1 - a) * below.
// Rows are shared out over `threads` threads.
void composeOver(const eng::Image& frame, const eng::Image& picture, int left, int top, eng::Image& out,
                 int threads);

// A composition without keeping anything: for single pictures such as the screen's save.
bool composePicture(eng::Sprite& picture, eng::Texture2D& border, eng::Rect window, eng::Image& out,
                    std::string* error = nullptr);
