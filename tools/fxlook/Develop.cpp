/*
 * Runs a picture through the fx effects off screen and reads the result back as an image, along
 * two paths. A photograph goes through the image manager and the render host, and the cut texture
 * they produce is drawn at its own pixel size. A camera frame goes through a stage that keeps its
 * textures, effect and target between draws: build it, check that it is ready, load the effect,
 * then draw. Failures come back as an empty image.
 */
#include "fxlook/Develop.h"

#include "engine/scene/Scene.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderFX.h"
#include "fx/render/RenderManager.h"
#include "fx/render/RenderPipe.h"

namespace fxlook {

namespace {

eng::Image drawInto(eng::Node* node, int width, int height) {
    auto target = eng::RenderTexture::createWithPixels(width, height);
    if (!target) return {};
    target->beginWithClear({0, 0, 0, 0});
    target->drawNode(node);
    target->end();
    return target->newImage();
}

} // namespace

eng::Image developFullSize(const eng::Image& photo, const std::string& size, Tone tone) {
    ImageManager& images = ImageManager::getInstance();
    if (!images.setRenderTexture(photo)) return {};
    RenderManager pipe;
    auto sprite = pipe.createRenderSprite(images.getWorkingTexture());
    if (!sprite) return {};
    FXManager& host = FXManager::getInstance();
    // Setup is always done at "lo"; another size is switched to afterwards, and the tone is
    // applied last, before the cut is fetched.
    host.initRenderer(pipe, "lo");
    if (size != "lo") host.changeRenderSize(pipe, size);
    host.onBrightnessChanged(pipe, tone.brightness);
    host.onContrastChanged(pipe, tone.contrast);
    eng::Texture2D* cut = images.getCuttedRenderTexture();
    if (!cut) return {};
    // The sprite's quad takes the cut's size, so every pixel of the cut is drawn once.
    sprite->setTexture(cut);
    // Anchor and position at zero put the quad's corner on the target's origin, so it fills the
    // target exactly.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(0, 0);
    return drawInto(sprite.get(), cut->getPixelsWide(), cut->getPixelsHigh());
}

struct PreviewStage::Parts {
    eng::RefPtr<eng::Texture2D> luminance, chroma;
    eng::RefPtr<RenderPipeFX> pipe;
    eng::RefPtr<RenderFX> sprite;
    eng::RefPtr<eng::RenderTexture> target;
    eng::Size spriteSize;
    int width = 0, height = 0;
};

PreviewStage::PreviewStage(int frameWidth, int frameHeight, int shortSide) : parts_(new Parts) {
    Parts& p = *parts_;
    p.width = frameWidth, p.height = frameHeight;
    p.luminance = eng::Texture2D::create();
    p.chroma = eng::Texture2D::create();
    // Chroma has half the width and height with two bytes a pixel: a 640 × 480 frame takes 320 ×
    // 240.
    if (!p.luminance->initWithData(nullptr, eng::PixelFormat::L8, frameWidth, frameHeight) ||
        !p.chroma->initWithData(nullptr, eng::PixelFormat::LA88, frameWidth / 2, frameHeight / 2))
        return;
    p.pipe = RenderPipeFX::create();
    p.sprite = RenderFX::createWithTexture(p.luminance.get());
    if (!p.pipe || !p.sprite) return;
    // The frame's height becomes the short side. For 640 × 480 and a short side of 240, the scale
    // is 0.5 and the long side 320; the 320 × 240 sprite, turned about (120, 160), fills a 240 ×
    // 320 target.
    const float scale = float(shortSide) / float(frameHeight);
    const int longSide = int(float(frameWidth) * scale + 0.5f);
    p.spriteSize = {float(frameWidth) * scale, float(shortSide)};
    p.sprite->setScale(scale);
    p.sprite->setEffect(p.pipe.get());
    // As the camera screen shows the back camera's frames: turned a quarter to the right
    // about the sprite's middle.
    p.sprite->setAnchorPoint({0.5f, 0.5f});
    p.sprite->setRotation(90);
    p.sprite->setPosition(float(shortSide) / 2, float(longSide) / 2);
    p.target = eng::RenderTexture::createWithPixels(shortSide, longSide);
}

PreviewStage::~PreviewStage() { delete parts_; }

// The target is created last in the constructor, so having one means every earlier step succeeded.
bool PreviewStage::ready() const { return parts_->target != nullptr; }

// Call only when ready() holds, since the pipe and sprite are dereferenced unchecked.
void PreviewStage::load() {
    FXManager::getInstance().loadPreview(*parts_->pipe, parts_->spriteSize);
    parts_->sprite->updateEffect();
}

eng::Image PreviewStage::draw(const Frame& frame) {
    Parts& p = *parts_;
    // The textures were allocated for one frame size, so a frame of another size is refused.
    if (!ready() || frame.width != p.width || frame.height != p.height) return {};
    if (!p.luminance->updateSubData(frame.luminance.data(), 0, 0, frame.width, frame.height) ||
        !p.chroma->updateSubData(frame.chroma.data(), 0, 0, frame.width / 2, frame.height / 2))
        return {};
    p.pipe->setTextureYUV(p.luminance.get(), p.chroma.get());
    p.target->beginWithClear({0, 0, 0, 0});
    p.target->drawNode(p.sprite.get());
    p.target->end();
    return p.target->newImage();
}

eng::Image developPreview(const Frame& frame, int shortSide) {
    PreviewStage stage(frame.width, frame.height, shortSide);
    if (!stage.ready()) return {};
    stage.load();
    return stage.draw(frame);
}

} // namespace fxlook
