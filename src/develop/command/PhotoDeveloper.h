#pragma once
// The GPU half of developing a photo: the decoded photo into a texture, cut to the shape of the
// border's window (turned upright on the way, so the pixels are turned exactly once), drawn
// through the full-size pipe's effect program under the border, and read back as the saved
// picture. Textures and render targets are kept for the next photo of the same size.
//
// Runs on the thread that owns the GL context, after the effect host has set the pipe up.
#include <string>

#include "develop/compose/Composition.h"
#include "engine/base/Ref.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"

class RenderManager;

// Texture coordinates (s, t: t = 0 is the stored top row) of the upright picture's point
// (u, v: u to the right, v down from the top, both 0..1) for an EXIF orientation 1..8.
// Other values count as 1.
eng::Vec2 storedCoordinate(int orientation, float u, float v);

class PhotoDeveloper {
public:
    explicit PhotoDeveloper(RenderManager& pipe);
    ~PhotoDeveloper();

    // `photo` as decoded (RGBA, rows as stored), `orientation` its EXIF orientation: loads it
    // and cuts it to the border window the effect host holds. The photo's pixels are released
    // once loaded. The GPU goes on with the cut while the caller does other work, such as
    // switching the scripts to the saving size.
    bool prepare(eng::Image& photo, int orientation, std::string& error);
    // The prepared photo through the pipe and under the cached frame picture ("border") into
    // `out`, rows top to bottom, reusing its buffer.
    bool compose(eng::Image& out, std::string& error);
    bool develop(eng::Image& photo, int orientation, eng::Image& out, std::string& error) {
        return prepare(photo, orientation, error) && compose(out, error);
    }

    // Lets go of the GL objects (before the context goes).
    void release();

private:
    bool upload(const eng::Image& photo, std::string& error);
    bool cut(int orientation, std::string& error);

    RenderManager& pipe_;
    eng::RefPtr<eng::Texture2D> photo_;
    eng::RefPtr<eng::RenderTarget> cut_;
    Compositor compositor_;
};
