#pragma once
// GL objects that must be rebuilt when the context is lost and created again. Each one
// registers itself on construction; after a new context exists the director asks the
// registry to rebuild programs first, then textures, then frame buffers.
namespace eng {

class GLObject {
public:
    enum class Kind { Program = 0, Texture = 1, Framebuffer = 2, Other = 3 };
    explicit GLObject(Kind kind);
    virtual ~GLObject();
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;

    // The old context is gone: forget GL names without deleting them, then rebuild.
    virtual void onContextRecreated() = 0;

    static void recreateAll();

private:
    Kind kind_;
};

// Content scale factor chosen at start: a texture of p pixels is p / factor points wide,
// a render target n points wide has n * factor pixels.
float contentScaleFactor();
void setContentScaleFactor(float factor);

} // namespace eng
