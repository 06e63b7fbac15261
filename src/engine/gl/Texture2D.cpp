/*
 * Turns decoded pixels into a GL texture, at once or when a background decode arrives, and can
 * fill it again after the context is lost. Full uploads end in initWithData, which creates the GL
 * name, sets the sampling parameters and fills kept_ when data is to be kept. A picture still
 * decoding waits in pending_ until completePending moves it through that same path. GL calls are
 * made directly, so a context must be current wherever an upload, a size check or a release
 * happens.
 */
#include "engine/gl/Texture2D.h"

#include <cstring>

#include "engine/base/Log.h"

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

// The driver is asked for its limit at every call. Zero and negative sizes are refused before that
// query.
bool fitsTheGPU(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return width <= maxSize && height <= maxSize;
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
    // A picture still waiting is dropped first, or the next getName() would complete it over these
    // pixels.
    pending_.reset();
    sizeUnknown_ = false;
    if (!fitsTheGPU(width, height)) return false;
    // An existing name is filled again, so the texture keeps its GL name across refills.
    if (!name_) glGenTextures(1, &name_);
    format_ = format;
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, name_);
    // Rows are tightly packed, while GL assumes rows aligned to 4 bytes: an L8 picture 5 pixels
    // wide would be read with 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum f = glFormat(format);
    // Errors left by earlier GL calls are drained, so the check after the upload speaks for this
    // upload alone.
    while (glGetError() != GL_NO_ERROR) {}
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(f), width, height, 0, f, GL_UNSIGNED_BYTE, data);
    if (glGetError() != GL_NO_ERROR) {
        releaseGLTexture();
        return false;
    }
    applyParameters();
    hasStorage_ = true;
    // With null data the kept picture has a size but no pixels, which keptPixels() reports as
    // nothing kept.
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

bool Texture2D::initWithImage(Image&& image) {
    const bool keep = keepData_;
    keepData_ = false; // no copy: the picture itself is kept
    const bool ok = initWithData(image.pixels.data(), image.format, image.width, image.height);
    keepData_ = keep;
    // The picture is moved only after the upload has read its pixels; after a failed upload the
    // caller still has it whole.
    if (ok && keep) kept_ = std::make_unique<Image>(std::move(image));
    return ok;
}

bool Texture2D::initWithPendingImage(std::shared_ptr<PendingImage> pending, int width, int height) {
    // Only 0 x 0 means an unknown size; 0 x 5 counts as announced and is refused by the size
    // check.
    const bool unknown = width == 0 && height == 0;
    if (!pending || (!unknown && !fitsTheGPU(width, height))) return false;
    // This also clears pending_ and sizeUnknown_, so the new values have to be set after it.
    releaseGLTexture();
    format_ = PixelFormat::RGBA8888;
    width_ = width;
    height_ = height;
    sizeUnknown_ = unknown;
    pending_ = std::move(pending);
    return true;
}

bool Texture2D::completeIfDecoded() {
    if (!pending_) return true;
    if (!pending_->isReady()) return false;
    completePending();
    return true;
}

// Needs pending_ to be set. The result points into the pending picture, which must stay alive
// while it is used. A picture announced as 64 x 32 that decodes to 64 x 30 gives null, and so does
// one that is not RGBA8888.
Image* Texture2D::waitForPendingPicture() {
    DecodeResult& result = pending_->wait();
    const bool announced = result.image && result.image->format == PixelFormat::RGBA8888 &&
                           (sizeUnknown_ || (result.image->width == width_ && result.image->height == height_));
    return announced ? &*result.image : nullptr;
}

const Image* Texture2D::keptPixels() {
    if (pending_) return waitForPendingPicture();
    return kept_ && !kept_->pixels.empty() ? kept_.get() : nullptr;
}

void Texture2D::completePending() {
    Image* picture = waitForPendingPicture();
    // Taken out of the member because initWithData resets pending_, which could free the very
    // pixels it is about to upload.
    const std::shared_ptr<PendingImage> pending = std::move(pending_); // holds the picture until it is moved
    const bool unknown = sizeUnknown_;
    sizeUnknown_ = false;
    if (picture) {
        const std::string size = std::to_string(picture->width) + "x" + std::to_string(picture->height);
        if (initWithImage(std::move(*picture))) return;
        log::error("a " + size + " picture did not fit the GPU");
    } else {
        const DecodeResult& result = pending->wait();
        log::error((unknown ? std::string("a picture")
                            : "a picture announced as " + std::to_string(width_) + "x" + std::to_string(height_)) +
                   " did not decode: " + (result.image ? "its size differs" : result.error));
    }
    if (unknown) { // nothing announced, nothing to stand in for
        width_ = height_ = 0;
        return;
    }
    Image blank;
    blank.width = width_;
    blank.height = height_;
    blank.pixels.assign(blank.rowBytes() * size_t(height_), 0);
    initWithImage(std::move(blank));
}

bool Texture2D::updateSubData(const void* data, int x, int y, int width, int height) {
    // The whole picture has to be in place before a part of it is replaced; a later upload would
    // cover the change.
    if (pending_) completePending();
    // The rectangle must lie inside the texture: in one 100 wide, x = 90 with width 10 fits and
    // width 11 is refused.
    if (!name_ || !data || x < 0 || y < 0 || x + width > width_ || y + height > height_) return false;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum f = glFormat(format_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, f, GL_UNSIGNED_BYTE, data);
    // The kept copy gets the same change, so a rebuild after a lost context shows it too. For RGBA
    // with x = 3 and width = 2, each row copies 8 bytes to byte offset 12.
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
    pending_.reset();
    sizeUnknown_ = false;
}

// Turning this on does not fetch pixels already uploaded; it takes effect at the next fill.
void Texture2D::setKeepDataForRecreate(bool keep) {
    keepData_ = keep;
    if (!keep) kept_.reset();
}

// With a factor of 2, a texture 300 pixels wide is 150 points wide.
Size Texture2D::getContentSize() const {
    float f = contentScaleFactor();
    return {float(getPixelsWide()) / f, float(getPixelsHigh()) / f};
}

void Texture2D::setNearestFilter(bool nearest) {
    nearest_ = nearest;
    if (name_) {
        glBindTexture(GL_TEXTURE_2D, name_);
        applyParameters();
    }
}

// Works on the texture bound at the moment. GL's default minifying filter expects mipmaps, which
// are not made here, so a texture without these settings would be incomplete and sample as black.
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
    // Released textures and those still pending have no storage to rebuild; a pending one uploads
    // into the new context when it completes.
    if (!hasStorage_) return;
    // Moved out first, because initWithData replaces kept_ and would free the pixels it is
    // reading.
    std::unique_ptr<Image> kept = std::move(kept_);
    const void* data = kept && !kept->pixels.empty() ? kept->pixels.data() : nullptr;
    initWithData(data, format_, width_, height_);
    // The original picture goes back in place of the copy that initWithData just made.
    if (keepData_ && kept) kept_ = std::move(kept);
}

} // namespace eng
