#include "engine/gl/Texture2D.h"

#include <cstring>

namespace eng {
namespace {
GLenum glFormat(PixelFormat f) {
    switch (f) {
    case PixelFormat::L8: return GL_LUMINANCE;
    case PixelFormat::LA88: return GL_LUMINANCE_ALPHA;
    case PixelFormat::RGBA8888: break;
    }
    return GL_RGBA;
}
} // namespace

Texture2D::Texture2D() : GLObject(Kind::Texture) {}

Texture2D::~Texture2D() { releaseGLTexture(); }

RefPtr<Texture2D> Texture2D::create() { return RefPtr<Texture2D>::adopt(new Texture2D()); }

RefPtr<Texture2D> Texture2D::createWithImage(const Image& image) {
    auto t = create();
    if (!t->initWithImage(image)) return nullptr;
    return t;
}

bool Texture2D::initWithData(const void* data, PixelFormat format, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return false;
    if (!name_) glGenTextures(1, &name_);
    format_ = format;
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum f = glFormat(format);
    while (glGetError() != GL_NO_ERROR) {}
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(f), width, height, 0, f, GL_UNSIGNED_BYTE, data);
    if (glGetError() != GL_NO_ERROR) {
        releaseGLTexture();
        return false;
    }
    applyParameters();
    hasStorage_ = true;
    if (keepData_) {
        kept_ = std::make_unique<Image>();
        kept_->width = width;
        kept_->height = height;
        kept_->format = format;
        if (data) {
            size_t n = size_t(width) * height * bytesPerPixel(format);
            kept_->pixels.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
        }
    }
    return true;
}

bool Texture2D::updateSubData(const void* data, int x, int y, int width, int height) {
    if (!name_ || !data || x < 0 || y < 0 || x + width > width_ || y + height > height_) return false;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum f = glFormat(format_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, f, GL_UNSIGNED_BYTE, data);
    if (kept_ && !kept_->pixels.empty()) {
        int bpp = bytesPerPixel(format_);
        for (int row = 0; row < height; ++row)
            std::memcpy(kept_->row(y + row) + size_t(x) * bpp,
                        static_cast<const uint8_t*>(data) + size_t(row) * width * bpp, size_t(width) * bpp);
    }
    return true;
}

void Texture2D::releaseGLTexture() {
    if (name_) glDeleteTextures(1, &name_);
    name_ = 0;
    hasStorage_ = false;
    kept_.reset();
}

void Texture2D::setKeepDataForRecreate(bool keep) {
    keepData_ = keep;
    if (!keep) kept_.reset();
}

Size Texture2D::getContentSize() const {
    float f = contentScaleFactor();
    return {float(width_) / f, float(height_) / f};
}

void Texture2D::setNearestFilter(bool nearest) {
    nearest_ = nearest;
    if (name_) {
        glBindTexture(GL_TEXTURE_2D, name_);
        applyParameters();
    }
}

void Texture2D::applyParameters() {
    GLint filter = nearest_ ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Texture2D::onContextRecreated() {
    // The old name died with the old context.
    name_ = 0;
    if (!hasStorage_) return;
    std::unique_ptr<Image> kept = std::move(kept_);
    const void* data = kept && !kept->pixels.empty() ? kept->pixels.data() : nullptr;
    initWithData(data, format_, width_, height_);
    if (keepData_ && kept) kept_ = std::move(kept);
}

} // namespace eng
