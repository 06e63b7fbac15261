#pragma once
// The three pictures the full-size side works on: the taken picture at full resolution (the
// render texture), a copy kWorkingWidthPoints (900) points wide for the screens (the working
// texture) and the copy cut to the current border's window (the cut texture).
#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"

class ImageManager {
public:
    static ImageManager& getInstance();

    // Loads width x height RGBA8888 pixels (rows top to bottom, 4 x width bytes each) as the
    // render texture and derives the working texture from it. False, with both textures as
    // they were, when either cannot be made.
    bool setRenderTexture(const uint8_t* pixels, int width, int height);
    bool setRenderTexture(const eng::Image& image);
    bool setWorkingTexture(const eng::Image& image);
    bool setCuttedRenderTexture(const eng::Image& image);
    void setCuttedRenderTexture(eng::Texture2D* texture);

    eng::Texture2D* getRenderTexture() const { return render_.get(); }
    eng::Texture2D* getWorkingTexture() const { return working_.get(); }
    eng::Texture2D* getCuttedRenderTexture() const { return cut_.get(); }

    // Puts the placeholder "render_dummy.png" (found through the search paths) into all three
    // textures, releasing the pictures; false, with nothing changed, when it cannot be loaded.
    bool resetTextures();

    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

private:
    ImageManager() = default;
    eng::RefPtr<eng::Texture2D> render_, working_, cut_;
};
