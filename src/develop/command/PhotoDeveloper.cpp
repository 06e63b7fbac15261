/*
 * Develops one photo in a fixed order: the cutter makes the window-shaped texture, the pipe's
 * sprite and uniforms are pointed at it, and the compositor draws that sprite under the border and
 * reads the result back. A missing sprite or border ends it before the photo is touched.
 */
#include "develop/command/PhotoDeveloper.h"

#include "engine/base/PhaseTimes.h"

#include "engine/gl/Caches.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"

void PhotoDeveloper::release() {
    cutter_.release();
    compositor_ = Compositor();
}

bool PhotoDeveloper::develop(eng::Image& photo, int orientation, eng::Image& out, std::string& error) {
    eng::Sprite* sprite = pipe_.getRenderSprite();
    eng::Texture2D* border = eng::TextureCache::getInstance().getTextureForKey("border");
    if (!sprite || !border) {
        error = sprite ? "the border loaded no frame picture" : "the render pipe has no sprite";
        return false;
    }
    FXManager& host = FXManager::getInstance();
    const bool cut = cutter_.cut(photo, orientation, host.getBorderRect(), host.getBorderSize(), error);
    // Swapping with an empty temporary frees the buffer, which clear() would not. It happens even
    // when the cut failed, so the caller's photo has no pixels left either way.
    eng::Bytes().swap(photo.pixels); // its memory serves what follows
    if (!cut) return false;
    phases::mark("cut");

    // The pipe samples the cut as "uTexture", as after the screen's own cut.
    eng::Texture2D* cutTexture = cutter_.texture();
    ImageManager::getInstance().setCuttedRenderTexture(cutTexture);
    pipe_.setUniformTextureTex("uTexture", cutTexture);
    pipe_.setUniformVec2("uResolution",
                         {float(cutTexture->getPixelsWide()), float(cutTexture->getPixelsHigh())});
    if (sprite->getTexture() != cutTexture) sprite->setTexture(cutTexture);
    return compositor_.compose(*sprite, *border, host.getBorderRect(), out, &error);
}
