#pragma once
// Draws textured quads in batches. Consecutive quads with the same texture, program state
// (and its values) and blending go out in one draw call; anything else, a change of target
// or an explicit flush() ends the batch. Vertices are in world coordinates (points).
#include <array>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/GLObject.h"
#include "engine/gl/ProgramState.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"

namespace eng {

struct Vertex {
    float x, y;
    Color4B color;
    float u, v;
};

struct Quad {
    Vertex bl, br, tl, tr;
};

enum class BlendMode { Alpha, Opaque, Additive };

class RenderTarget;

class Renderer : public GLObject {
public:
    static Renderer& getInstance();

    // Starts a frame on the screen frame buffer: viewport of `framePixels`, projection of the
    // design size in points.
    void beginFrame(Size framePixels, Size designPoints);
    void clear(Color4F color);

    void drawQuad(const Quad& quad, Texture2D* texture, ProgramState* state, BlendMode blend = BlendMode::Alpha);
    // Executes everything queued so far.
    void flush();

    // Off-screen drawing: flushes, binds the target and a projection of its size in points.
    void pushTarget(RenderTarget* target);
    void popTarget();

    // Clipping: until the matching popScissor, drawing on the current target is limited to
    // the rectangle (points of that target, axis-aligned), intersected with the enclosing
    // clip. Each target keeps its own clips, so drawing off-screen inside a clip is whole.
    void pushScissor(const Rect& points);
    void popScissor();

    // Pixels of the current target per point across (1 outside a frame).
    float pixelsPerPoint() const {
        if (targets_.empty() || targets_.back().points.width <= 0) return 1.f;
        return float(targets_.back().pixelsW) / targets_.back().points.width;
    }

    // Reads pixels of the bound frame buffer; rows of the result run top to bottom.
    Image readPixels(int x, int y, int width, int height);

    // The engine's sprite program state (textured, tinted).
    ProgramState* spriteState();
    // A 1x1 white texture for untextured fills.
    Texture2D* whiteTexture();

    int drawCallsThisFrame() const { return drawCalls_; }
    // Installs the screen binder (the view's); called once by the director.
    void setScreenBinder(void (*bind)(void*), void* context) { screenBind_ = bind, screenContext_ = context; }

    void onContextRecreated() override;

private:
    Renderer();
    void ensureBuffers();
    void bindScreen();
    struct Target {
        RenderTarget* target; // null: the screen
        int pixelsW, pixelsH;
        std::array<float, 16> projection;
        Size points;                // what the projection covers
        std::vector<Rect> scissors; // in pixels, each already inside the one before
    };
    void applyTarget(const Target& t);

    std::vector<Vertex> vertices_;
    Texture2D* batchTexture_ = nullptr;
    ProgramState* batchState_ = nullptr;
    unsigned batchVersion_ = 0;
    BlendMode batchBlend_ = BlendMode::Alpha;
    GLuint vbo_ = 0, ibo_ = 0;
    int indexCapacityQuads_ = 0;
    std::vector<Target> targets_;
    int drawCalls_ = 0;
    RefPtr<ProgramState> spriteState_;
    RefPtr<Texture2D> white_;
    void (*screenBind_)(void*) = nullptr;
    void* screenContext_ = nullptr;
};

// An off-screen frame buffer with a colour texture (RGBA8888) and, optionally, depth and
// stencil. The texture's first row is the bottom of what was drawn, as GL renders.
class RenderTarget : public Ref, public GLObject {
public:
    static RefPtr<RenderTarget> create(int pixelsWide, int pixelsHigh, bool depthStencil = false);
    ~RenderTarget() override;
    Texture2D* getTexture() const { return texture_.get(); }
    GLuint getFramebuffer() const { return fbo_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // The size in points that the projection of this target covers.
    Size getPointSize() const { return pointSize_; }
    void setPointSize(Size s) { pointSize_ = s; }
    void onContextRecreated() override;

private:
    RenderTarget();
    bool build();
    RefPtr<Texture2D> texture_;
    GLuint fbo_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool depthStencil_ = false;
    Size pointSize_;
};

} // namespace eng
