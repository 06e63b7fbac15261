#pragma once
// The GPU half of developing a photo: the photo cut to the border's window (PhotoCutter),
// drawn through the full-size pipe's effect program under the border, and read back as the
// saved picture (Compositor). Textures and render targets are kept for the next photo.
//
// Runs on the thread that owns the GL context, after the effect host has set the pipe up.
#include <string>

#include "develop/command/PhotoCutter.h"
#include "develop/compose/Composition.h"
#include "engine/image/Image.h"

class RenderManager;

class PhotoDeveloper {
public:
    explicit PhotoDeveloper(RenderManager& pipe) : pipe_(pipe) {}

    // `photo` as decoded (RGBA, rows as stored), `orientation` its EXIF orientation. `out`
    // receives the saved picture, rows top to bottom, reusing its buffer. The photo's pixels
    // are released once they are on the GPU. The border window and size come from the effect
    // host, the frame picture from the texture cache ("border").
    bool develop(eng::Image& photo, int orientation, eng::Image& out, std::string& error);

    // Lets go of the GL objects (before the context goes).
    void release();

private:
    RenderManager& pipe_;
    PhotoCutter cutter_;
    Compositor compositor_;
};
