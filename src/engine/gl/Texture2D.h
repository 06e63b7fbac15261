#pragma once
// A GL texture: RGBA8888, luminance or luminance-alpha, full and partial uploads, and the
// release of its GPU storage. Linear filtering, clamped edges (any size works on GLES2).
#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLObject.h"
#include "engine/image/Image.h"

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
    // Replaces a rectangle (rows top to bottom, tightly packed, the texture's format).
    bool updateSubData(const void* data, int x, int y, int width, int height);
    // Frees the GPU storage; the size is kept, the texture draws nothing until filled again.
    void releaseGLTexture();

    // Keep a copy of the pixels so the texture survives a lost GL context. Pictures loaded
    // by name keep theirs; large working pictures are re-filled by their owners instead.
    void setKeepDataForRecreate(bool keep);

    GLuint getName() const { return name_; }
    PixelFormat getFormat() const { return format_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // In points: pixels divided by the content scale factor.
    Size getContentSize() const;
    void setNearestFilter(bool nearest);

    void onContextRecreated() override;

private:
    Texture2D();
    void applyParameters();
    GLuint name_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    int width_ = 0, height_ = 0;
    bool nearest_ = false;
    bool keepData_ = false;
    bool hasStorage_ = false;
    std::unique_ptr<Image> kept_;
};

} // namespace eng
