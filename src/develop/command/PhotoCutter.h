#pragma once
// The photo cut to the shape of the border's window, upright, as the texture the effect
// program samples ("uTexture"). The window and the placement are the full-size pipe's
// (planCut): the picture centred, cut off where it overhangs, transparent where it falls short.
// Its first row is the picture's top row, like an uploaded picture's.
//
// An upright photo goes straight into the cut texture, only its window's pixels uploaded. A
// photo stored turned or mirrored is uploaded whole and drawn into the cut with its EXIF
// orientation in the quad's corners, so its pixels are turned exactly once, on the GPU.
// Textures and targets are kept for the next photo of the same size.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"

// Texture coordinates (s, t: t = 0 is the stored top row) of the upright picture's point
// (u, v: u to the right, v down from the top, both 0..1) for an EXIF orientation 1..8.
// Other values count as 1.
eng::Vec2 storedCoordinate(int orientation, float u, float v);

class PhotoCutter {
public:
    // `photo`: RGBA rows as stored; `window` and `borderSize` as the border script reported
    // them. False with `error` set when a texture or target cannot be made.
    bool cut(const eng::Image& photo, int orientation, eng::Rect window, eng::Size borderSize, std::string& error);
    // The cut of the last photo; it stays the same texture while photos keep their size.
    eng::Texture2D* texture() const { return target_ ? target_->getTexture() : nullptr; }
    void release();

private:
    bool upload(const eng::Image& photo, float x, float y, std::string& error);
    bool draw(const eng::Image& photo, int orientation, int w, int h, float x, float y, std::string& error);

    eng::RefPtr<eng::RenderTarget> target_;
    eng::RefPtr<eng::Texture2D> photo_; // photos stored turned, whole
};
