/*
 * Keeps the current pictures in three reference-counted slots. A taken picture is uploaded and
 * then scaled by drawing it off screen, so loading one needs a working renderer; the cut slot is
 * filled by a separate call. The setters that load pixels build their textures in locals and
 * assign them last, so a failed load leaves the slots as they were.
 */
#include "fx/render/ImageManager.h"

#include "engine/files/FileUtils.h"
#include "fx/render/PictureCuts.h"

namespace {
eng::RefPtr<eng::Texture2D> keptTexture(const eng::Image& image) {
    // A short buffer is refused before the upload: 4 x 2 RGBA8888 pixels need 16 x 2 = 32 bytes,
    // so 31 give null.
    if (image.empty() || image.pixels.size() < image.rowBytes() * size_t(image.height)) return nullptr;
    auto texture = eng::Texture2D::create();
    texture->setKeepDataForRecreate(true);
    if (!texture->initWithImage(image)) return nullptr;
    return texture;
}
} // namespace

ImageManager& ImageManager::getInstance() {
    // Kept to process exit: its textures must not be deleted after the GL context is gone.
    static ImageManager* instance = new ImageManager();
    return *instance;
}

bool ImageManager::setRenderTexture(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return false;
    auto render = eng::Texture2D::create();
    if (!render->initWithData(pixels, eng::PixelFormat::RGBA8888, width, height)) return false;
    auto working = scaleToWorkingWidth(render.get());
    if (!working) return false;
    // cut_ is not touched here, so it still holds the earlier cut until it is set again.
    render_ = render;
    working_ = working;
    return true;
}

bool ImageManager::setRenderTexture(const eng::Image& image) {
    // The pointer overload takes 4 bytes a pixel and cannot know the buffer's length, so format
    // and size are checked here.
    if (image.format != eng::PixelFormat::RGBA8888 || image.pixels.size() < image.rowBytes() * size_t(image.height))
        return false;
    return setRenderTexture(image.pixels.data(), image.width, image.height);
}

bool ImageManager::setWorkingTexture(const eng::Image& image) {
    auto texture = keptTexture(image);
    if (!texture) return false;
    working_ = texture;
    return true;
}

bool ImageManager::setCuttedRenderTexture(const eng::Image& image) {
    auto texture = keptTexture(image);
    if (!texture) return false;
    cut_ = texture;
    return true;
}

void ImageManager::setCuttedRenderTexture(eng::Texture2D* texture) { cut_ = texture; }

bool ImageManager::resetTextures() {
    eng::Bytes bytes = eng::FileUtils::getInstance().getDataFromFile("render_dummy.png");
    if (bytes.empty()) return false;
    eng::DecodeResult decoded = eng::decodeImage(bytes);
    if (!decoded.image) return false;
    auto placeholder = keptTexture(*decoded.image);
    if (!placeholder) return false;
    render_ = working_ = cut_ = placeholder;
    return true;
}
