#include "develop/command/PhotoCutter.h"

#include <algorithm>
#include <cstring>

#include "fx/render/PictureCuts.h"

namespace {

bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t n = std::strlen(name);
    for (const char* at = std::strstr(all, name); at; at = std::strstr(at + n, name))
        if ((at == all || at[-1] == ' ') && (at[n] == ' ' || at[n] == 0)) return true;
    return false;
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

} // namespace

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

void PhotoCutter::release() {
    target_ = nullptr;
    photo_ = nullptr;
}

bool PhotoCutter::cut(const eng::Image& photo, int orientation, eng::Rect window, eng::Size borderSize,
                      std::string& error) {
    if (orientation < 1 || orientation > 8) orientation = 1;
    const bool turned = orientation >= 5;
    const int w = turned ? photo.height : photo.width;
    const int h = turned ? photo.width : photo.height;
    const CutPlan plan = planCut(w, h, window, borderSize);
    if (!target_ || target_->getPixelsWide() != plan.width || target_->getPixelsHigh() != plan.height) {
        target_ = nullptr; // its memory goes before the next is taken
        target_ = eng::RenderTarget::create(plan.width, plan.height);
        if (!target_) {
            error = "cannot make a " + sizeText(plan.width, plan.height) + " texture for the cut photo";
            return false;
        }
    }
    target_->setPointSize({float(plan.width), float(plan.height)});
    eng::Renderer& renderer = eng::Renderer::getInstance();
    // Where the window is wider or taller than the picture, the rest stays transparent.
    if (plan.width > w || plan.height > h) {
        renderer.pushTarget(target_.get());
        renderer.clear({0, 0, 0, 0});
        renderer.popTarget();
    }
    if (orientation == 1 && upload(photo, plan.x, plan.y, error)) return true;
    return draw(photo, orientation, w, h, plan.x, plan.y, error);
}

// The picture's row r lands on the cut's row r + y, its column c on column c + x.
bool PhotoCutter::upload(const eng::Image& photo, float x, float y, std::string& error) {
    const int dx = std::max(0, int(x)), dy = std::max(0, int(y));
    const int sx = std::max(0, -int(x)), sy = std::max(0, -int(y));
    const int cw = std::min(photo.width - sx, target_->getPixelsWide() - dx);
    const int ch = std::min(photo.height - sy, target_->getPixelsHigh() - dy);
    if (cw <= 0 || ch <= 0) return true;
    // Whole rows are one block in memory; a part of each row needs GL to skip the rest.
    const bool wholeRows = cw == photo.width;
    static const bool rowLength = hasExtension("GL_EXT_unpack_subimage");
    if (!wholeRows && !rowLength) return false;
    glBindTexture(GL_TEXTURE_2D, target_->getTexture()->getName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!wholeRows) glPixelStorei(GL_UNPACK_ROW_LENGTH_EXT, photo.width);
    while (glGetError() != GL_NO_ERROR) {}
    glTexSubImage2D(GL_TEXTURE_2D, 0, dx, dy, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, photo.row(sy) + size_t(sx) * 4);
    const bool ok = glGetError() == GL_NO_ERROR;
    if (!wholeRows) glPixelStorei(GL_UNPACK_ROW_LENGTH_EXT, 0);
    if (!ok) error = "cannot load the photo into the cut texture";
    return ok;
}

bool PhotoCutter::draw(const eng::Image& photo, int orientation, int w, int h, float x, float y, std::string& error) {
    const bool ok = photo_ && photo_->getPixelsWide() == photo.width && photo_->getPixelsHigh() == photo.height
                        ? photo_->updateSubData(photo.pixels.data(), 0, 0, photo.width, photo.height)
                        : (photo_ = eng::Texture2D::create())->initWithImage(photo);
    if (!ok) {
        photo_ = nullptr;
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        error = "cannot load a " + sizeText(photo.width, photo.height) + " picture into the GPU (at most " +
                std::to_string(largest) + " pixels a side)";
        return false;
    }
    // The cut copies the photo pixel for pixel: the nearest texel is the exact one, and the
    // rasteriser fetches one texel instead of four.
    photo_->setNearestFilter(true);
    // The top of the picture goes to GL's row 0, the cut's first row. One quad, whose corners
    // carry the orientation.
    const eng::Color4B white{255, 255, 255, 255};
    auto corner = [&](float u, float v) {
        const eng::Vec2 st = storedCoordinate(orientation, u, v);
        return eng::Vertex{x + u * float(w), y + v * float(h), white, st.x, st.y};
    };
    const eng::Quad quad{corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)};
    eng::Renderer& renderer = eng::Renderer::getInstance();
    renderer.pushTarget(target_.get());
    renderer.drawQuad(quad, photo_.get(), nullptr, eng::BlendMode::Opaque);
    renderer.popTarget();
    return true;
}
