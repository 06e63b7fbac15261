#include "develop/command/PhotoDeveloper.h"

#include "engine/gl/Caches.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/PictureCuts.h"
#include "fx/render/RenderManager.h"

namespace {
constexpr const char* kBorderKey = "border";
}

eng::Vec2 storedCoordinate(int orientation, float u, float v) {
    switch (orientation) {
    case 2: return {1 - u, v};     // mirrored left-right
    case 3: return {1 - u, 1 - v}; // upside down
    case 4: return {u, 1 - v};     // mirrored top-bottom
    case 5: return {v, u};         // transposed
    case 6: return {v, 1 - u};     // stored turned a quarter to the left
    case 7: return {1 - v, 1 - u}; // transversed
    case 8: return {1 - v, u};     // stored turned a quarter to the right
    default: return {u, v};
    }
}

PhotoDeveloper::PhotoDeveloper(RenderManager& pipe) : pipe_(pipe) {}

PhotoDeveloper::~PhotoDeveloper() = default;

void PhotoDeveloper::release() {
    photo_ = nullptr;
    cut_ = nullptr;
    compositor_ = Compositor();
}

bool PhotoDeveloper::upload(const eng::Image& photo, std::string& error) {
    const bool ok = photo_ && photo_->getPixelsWide() == photo.width && photo_->getPixelsHigh() == photo.height
                        ? photo_->updateSubData(photo.pixels.data(), 0, 0, photo.width, photo.height)
                        : (photo_ = eng::Texture2D::create())->initWithImage(photo);
    // The cut copies the photo pixel for pixel: the nearest texel is the exact one, and the
    // rasteriser fetches one texel instead of four.
    if (ok) photo_->setNearestFilter(true);
    if (!ok) {
        photo_ = nullptr;
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        error = "cannot load a " + std::to_string(photo.width) + "x" + std::to_string(photo.height) +
                " picture into the GPU (at most " + std::to_string(largest) + " pixels a side)";
    }
    return ok;
}

bool PhotoDeveloper::cut(int orientation, std::string& error) {
    FXManager& host = FXManager::getInstance();
    const bool turned = orientation >= 5 && orientation <= 8;
    const int w = turned ? photo_->getPixelsHigh() : photo_->getPixelsWide();
    const int h = turned ? photo_->getPixelsWide() : photo_->getPixelsHigh();
    const CutPlan plan = planCut(w, h, host.getBorderRect(), host.getBorderSize());
    if (!cut_ || cut_->getPixelsWide() != plan.width || cut_->getPixelsHigh() != plan.height) {
        cut_ = nullptr;
        cut_ = eng::RenderTarget::create(plan.width, plan.height);
        if (!cut_) {
            error = "cannot make a " + std::to_string(plan.width) + "x" + std::to_string(plan.height) +
                    " render target for the cut picture";
            return false;
        }
        pipe_.getRenderSprite()->setTexture(cut_->getTexture());
    }
    cut_->setPointSize({float(plan.width), float(plan.height)});

    // The cut's first row must be the picture's top row, as an uploaded picture's is: the top
    // goes to GL's row 0. One quad, whose corners carry the orientation.
    const eng::Color4B white{255, 255, 255, 255};
    auto corner = [&](float u, float v) {
        const eng::Vec2 st = storedCoordinate(orientation, u, v);
        return eng::Vertex{plan.x + u * float(w), plan.y + v * float(h), white, st.x, st.y};
    };
    const eng::Quad quad{corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)};
    eng::Renderer& renderer = eng::Renderer::getInstance();
    renderer.pushTarget(cut_.get());
    // Where the window is wider or taller than the picture, the rest stays transparent.
    if (plan.width > w || plan.height > h) renderer.clear({0, 0, 0, 0});
    renderer.drawQuad(quad, photo_.get(), nullptr, eng::BlendMode::Opaque);
    renderer.popTarget();

    eng::Texture2D* cutTexture = cut_->getTexture();
    ImageManager::getInstance().setCuttedRenderTexture(cutTexture);
    pipe_.setUniformTextureTex("uTexture", cutTexture);
    pipe_.setUniformVec2("uResolution", {float(plan.width), float(plan.height)});
    return true;
}

bool PhotoDeveloper::prepare(eng::Image& photo, int orientation, std::string& error) {
    if (!pipe_.getRenderSprite()) {
        error = "the render pipe has no sprite";
        return false;
    }
    if (!upload(photo, error)) return false;
    eng::Bytes().swap(photo.pixels);
    if (!cut(orientation, error)) return false;
    // Sent to the rasteriser now, so the cut is drawn while this thread goes on.
    glFlush();
    return true;
}

bool PhotoDeveloper::compose(eng::Image& out, std::string& error) {
    eng::Texture2D* border = eng::TextureCache::getInstance().getTextureForKey(kBorderKey);
    if (!border) {
        error = "the border loaded no frame picture";
        return false;
    }
    if (!cut_) {
        error = "no photo was prepared";
        return false;
    }
    return compositor_.compose(*pipe_.getRenderSprite(), *border, FXManager::getInstance().getBorderRect(), out,
                               &error);
}
