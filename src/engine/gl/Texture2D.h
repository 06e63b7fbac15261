#pragma once
// A GL texture: RGBA8888, luminance or luminance-alpha, full and partial uploads, and the
// release of its GPU storage. Linear filtering, clamped edges (any size works on GLES2).
#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLObject.h"
#include "engine/image/Image.h"
#include "engine/image/PendingImage.h"

namespace eng {

class Texture2D : public Ref, public GLObject {
public:
    static RefPtr<Texture2D> create();
    static RefPtr<Texture2D> createWithImage(const Image& image);
    ~Texture2D() override;

    // Allocates and fills the texture; data may be null for uninitialised storage.
    bool initWithData(const void* data, PixelFormat format, int width, int height);
    bool initWithImage(const Image& image) {
        return initWithData(image.pixels.data(), image.format, image.width, image.height);
    }
    // The same, keeping the picture's own pixels (instead of a copy) when it keeps data.
    bool initWithImage(Image&& image);
    // A picture still being decoded, whose header says it is `width` x `height` (RGBA): the
    // texture has its size at once and its pixels when they have arrived, at the latest when
    // it is first bound. A picture that then fails to decode, or decodes to another size,
    // leaves the texture transparent and is reported to the log.
    // Without a size (0 x 0) the picture brings its own: asking for the size waits for it, and
    // a picture that fails leaves the texture empty (0 x 0, nothing to draw).
    bool initWithPendingImage(std::shared_ptr<PendingImage> pending, int width = 0, int height = 0);
    bool isPending() const { return pending_ != nullptr; }
    // Never waits: true once the texture has its pixels (or has given a failed picture up),
    // uploading a pending picture whose decode has finished. A frame that must not stall on a
    // decode asks this before it shows the texture.
    bool completeIfDecoded();
    // The pixels the texture was filled from where it keeps them (setKeepDataForRecreate), or
    // those of a picture still being decoded: waited for, not uploaded. RGBA rows top to
    // bottom, valid until the texture is next bound or changed; null when it has none.
    const Image* keptPixels();
    // Whether keptPixels() will have something to give (unless a pending picture fails).
    bool keepsPixels() const { return pending_ || (kept_ && !kept_->pixels.empty()); }
    // Replaces a rectangle (rows top to bottom, tightly packed, the texture's format).
    bool updateSubData(const void* data, int x, int y, int width, int height);
    // Frees the GPU storage; the size is kept, the texture draws nothing until filled again.
    void releaseGLTexture();

    // Keep a copy of the pixels so the texture survives a lost GL context. Pictures loaded
    // by name keep theirs; large working pictures are re-filled by their owners instead.
    void setKeepDataForRecreate(bool keep);

    // Completes a pending picture first.
    GLuint getName() const {
        if (pending_) const_cast<Texture2D*>(this)->completePending();
        return name_;
    }
    PixelFormat getFormat() const { return format_; }
    // A pending picture of unknown size is waited for first.
    int getPixelsWide() const {
        if (pending_ && sizeUnknown_) const_cast<Texture2D*>(this)->completePending();
        return width_;
    }
    int getPixelsHigh() const {
        if (pending_ && sizeUnknown_) const_cast<Texture2D*>(this)->completePending();
        return height_;
    }
    // In points: pixels divided by the content scale factor.
    Size getContentSize() const;
    void setNearestFilter(bool nearest);

    void onContextRecreated() override;

private:
    Texture2D();
    void applyParameters();
    void completePending();
    // The pending picture once decoded, if it is what its header announced.
    Image* waitForPendingPicture();
    GLuint name_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    int width_ = 0, height_ = 0;
    bool nearest_ = false;
    bool keepData_ = false;
    bool hasStorage_ = false;
    bool sizeUnknown_ = false; // the pending picture brings its size
    std::unique_ptr<Image> kept_;
    std::shared_ptr<PendingImage> pending_;
};

} // namespace eng
