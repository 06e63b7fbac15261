/*
 * Collects quads in a CPU vertex list and draws them with one GL call per batch. drawQuad()
 * appends, and flush() uploads the vertices, sets blending, applies the program state and draws.
 * Whatever changes where or how pixels land, such as a target, a clip or a clear, flushes first,
 * so queued quads are drawn under the settings they were queued with. The target stack holds the
 * screen or off-screen buffers, each with its projection and clips, and its top is what flush()
 * draws to. RenderTarget supplies the off-screen buffers.
 */
#include "engine/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Affine.h"

namespace eng {

Renderer& Renderer::getInstance() {
    static Renderer* r = new Renderer(); // lives to process exit; GL may be gone by then
    return *r;
}

Renderer::Renderer() : GLObject(Kind::Other) {}

ProgramState* Renderer::spriteState() {
    if (!spriteState_) {
        auto program = GLProgram::create(shaders::spriteVertex, shaders::spriteFragment);
        // The state takes its own reference to the program, so the local one may go at the end of
        // the block.
        spriteState_ = ProgramState::getOrCreate(program);
    }
    return spriteState_.get();
}

Texture2D* Renderer::whiteTexture() {
    if (!white_) {
        const uint8_t px[4] = {255, 255, 255, 255};
        white_ = Texture2D::create();
        // Set before the upload because px is a local array and nothing in this class fills the
        // texture again after a lost context.
        white_->setKeepDataForRecreate(true);
        white_->initWithData(px, PixelFormat::RGBA8888, 1, 1);
    }
    return white_.get();
}

void Renderer::ensureBuffers() {
    if (!vbo_) glGenBuffers(1, &vbo_);
    if (!ibo_) glGenBuffers(1, &ibo_);
    int quads = int(vertices_.size() / 4);
    if (quads > indexCapacityQuads_) {
        // Capacity doubles from 256, so 300 quads get room for 512. The indices never depend on
        // the vertices, so the buffer is refilled only when it has to grow.
        int cap = indexCapacityQuads_ ? indexCapacityQuads_ : 256;
        while (cap < quads) cap *= 2;
        // GLES2 has 16-bit indices only: one batch holds at most 16384 quads.
        if (cap > 16384) cap = 16384;
        std::vector<uint16_t> idx(size_t(cap) * 6);
        for (int q = 0; q < cap; ++q) {
            // Corners arrive as bl, br, tl, tr. Quad 2 starts at vertex 8 and gives triangles
            // 8,9,10 and 9,11,10, both wound the same way. The last quad allowed, 16383, ends at
            // vertex 65535, the largest 16-bit index.
            uint16_t b = uint16_t(q * 4);
            uint16_t* o = &idx[size_t(q) * 6];
            o[0] = b, o[1] = uint16_t(b + 1), o[2] = uint16_t(b + 2);
            o[3] = uint16_t(b + 1), o[4] = uint16_t(b + 3), o[5] = uint16_t(b + 2);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
        indexCapacityQuads_ = cap;
    }
}

void Renderer::bindScreen() {
    if (screenBind_) screenBind_(screenContext_);
    else glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::applyTarget(const Target& t) {
    if (t.target) glBindFramebuffer(GL_FRAMEBUFFER, t.target->getFramebuffer());
    else bindScreen();
    glViewport(0, 0, t.pixelsW, t.pixelsH);
    if (t.scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        // The top clip already lies inside the ones below it, so it alone is enough.
        const Rect& r = t.scissors.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(r.minX()), GLint(r.minY()), GLsizei(r.size.width), GLsizei(r.size.height));
    }
}

void Renderer::beginFrame(Size framePixels, Size designPoints) {
    // Quads left over from earlier go to the old target, and must do so before the stack is
    // emptied. The counter is reset afterwards, so their draw call does not count for the new
    // frame.
    flush();
    drawCalls_ = 0;
    targets_.clear();
    targets_.push_back({nullptr, int(framePixels.width), int(framePixels.height),
                        orthoProjection(designPoints.width, designPoints.height), designPoints, {}});
    applyTarget(targets_.back());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void Renderer::clear(Color4F c) {
    // Queued quads come before the clear in drawing order. glClear respects the scissor test, so
    // inside a clip only the clipped area is cleared.
    flush();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::drawQuad(const Quad& quad, Texture2D* texture, ProgramState* state, BlendMode blend) {
    // A plain fill that hides what is below gives the same pixels without blending, and llvmpipe
    // then spares reading every pixel below it (the camera screen's bars, a dialog's box).
    if (blend == BlendMode::Alpha && !texture && !state && quad.bl.color.a == 255 && quad.br.color.a == 255 &&
        quad.tl.color.a == 255 && quad.tr.color.a == 255)
        blend = BlendMode::Opaque;
    if (!state) state = spriteState();
    if (!texture) texture = whiteTexture();
    if (!vertices_.empty() && (texture != batchTexture_ || state != batchState_ ||
                               state->getVersion() != batchVersion_ || blend != batchBlend_ ||
                               vertices_.size() >= 16384 * 4))
        flush();
    // The first quad of a batch fixes its settings. Texture and state are held as plain pointers,
    // so they must stay alive until the batch is flushed.
    if (vertices_.empty()) {
        batchTexture_ = texture;
        batchState_ = state;
        batchVersion_ = state->getVersion();
        batchBlend_ = blend;
    }
    // This order must match the index pattern written in ensureBuffers().
    vertices_.push_back(quad.bl);
    vertices_.push_back(quad.br);
    vertices_.push_back(quad.tl);
    vertices_.push_back(quad.tr);
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    if (targets_.empty()) { // drawing outside a frame: use the screen with a pixel projection
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        targets_.push_back({nullptr, vp[2], vp[3], orthoProjection(float(vp[2]), float(vp[3])),
                            Size(float(vp[2]), float(vp[3])), {}});
    }
    ensureBuffers();
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(GLProgram::Position);
    glEnableVertexAttribArray(GLProgram::TexCoord);
    glEnableVertexAttribArray(GLProgram::Color);
    // With a buffer bound to GL_ARRAY_BUFFER the last argument is an offset into it, so vbo_ has
    // to be bound first. Two floats are enough for a vec4 attribute: GL fills in z = 0 and w = 1.
    glVertexAttribPointer(GLProgram::Position, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
    // Normalised: byte 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    glVertexAttribPointer(GLProgram::TexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));

    switch (batchBlend_) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha has its own factors so that a target's alpha adds up as coverage. Source alpha 0.5
        // over an empty pixel gives 0.5; with GL_SRC_ALPHA for alpha as well it would give 0.25.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE);
        break;
    }
    batchState_->apply(targets_.back().projection.data());
    glActiveTexture(GL_TEXTURE0);
    // Bound after apply(), which points u_texture at unit 0 and may have bound other textures to
    // the higher units.
    glBindTexture(GL_TEXTURE_2D, batchTexture_->getName());
    // Four vertices become six indices: 12 queued vertices draw 18 indices. The null pointer means
    // offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    vertices_.clear();
}

void Renderer::pushTarget(RenderTarget* target) {
    // What is queued belongs to the target below and has to be drawn before the binding changes.
    // The stack keeps a plain pointer, so the target must live until the matching popTarget().
    flush();
    Size pts = target->getPointSize();
    targets_.push_back({target, target->getPixelsWide(), target->getPixelsHigh(),
                        orthoProjection(pts.width, pts.height), pts, {}});
    applyTarget(targets_.back());
}

void Renderer::popTarget() {
    flush();
    // Only off-screen targets come off the stack; the screen stays at its bottom. Targets pushed
    // outside a frame (batch work before anything was drawn) have no screen below them.
    if (!targets_.empty() && targets_.back().target) targets_.pop_back();
    // Applying the target below restores its viewport and its clip as well as its frame buffer.
    if (!targets_.empty()) applyTarget(targets_.back());
    else bindScreen();
}

void Renderer::pushScissor(const Rect& points) {
    flush();
    if (targets_.empty()) { // outside a frame: the bound frame buffer at one point per pixel
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        targets_.push_back({nullptr, vp[2], vp[3], orthoProjection(float(vp[2]), float(vp[3])),
                            Size(float(vp[2]), float(vp[3])), {}});
    }
    // The reference is valid until targets_ next grows, which is why the fallback entry is pushed
    // first.
    Target& t = targets_.back();
    float sx = t.points.width > 0 ? float(t.pixelsW) / t.points.width : 1;
    float sy = t.points.height > 0 ? float(t.pixelsH) / t.points.height : 1;
    // Whole pixels whose centres lie inside the rectangle, as the rasteriser fills a quad.
    float x0 = std::round(points.minX() * sx), x1 = std::round(points.maxX() * sx);
    // With 540 pixels for 720 points the scale is 0.75: x from 10 to 50 becomes 7.5 to 37.5,
    // rounded to 8 and 38, so 30 pixels wide.
    float y0 = std::round(points.minY() * sy), y1 = std::round(points.maxY() * sy);
    float limitX0 = 0, limitY0 = 0, limitX1 = float(t.pixelsW), limitY1 = float(t.pixelsH);
    if (!t.scissors.empty()) {
        const Rect& o = t.scissors.back();
        limitX0 = o.minX(), limitY0 = o.minY(), limitX1 = o.maxX(), limitY1 = o.maxY();
    }
    // x0 is clamped first and then serves as the lower bound for x1, so the width cannot go
    // negative. A clip wholly outside the enclosing one becomes empty, yet is still pushed so that
    // each popScissor() has its entry.
    x0 = std::clamp(x0, limitX0, limitX1), x1 = std::clamp(x1, x0, limitX1);
    y0 = std::clamp(y0, limitY0, limitY1), y1 = std::clamp(y1, y0, limitY1);
    t.scissors.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
    applyTarget(t);
}

void Renderer::popScissor() {
    flush();
    // An unmatched pop does nothing beyond the flush.
    if (targets_.empty() || targets_.back().scissors.empty()) return;
    targets_.back().scissors.pop_back();
    applyTarget(targets_.back());
}

Image Renderer::readPixels(int x, int y, int width, int height) {
    // Queued quads are not in the frame buffer yet and would be missing from the result.
    flush();
    Image img;
    img.width = width;
    img.height = height;
    img.format = PixelFormat::RGBA8888;
    img.pixels.resize(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL returns the bottom row first.
    size_t stride = size_t(width) * 4;
    std::vector<uint8_t> tmp(stride);
    // Swaps rows from the outside in. With height 5 it swaps 0 with 4 and 1 with 3, and row 2
    // stays in place.
    for (int r = 0; r < height / 2; ++r) {
        uint8_t* a = img.row(r);
        uint8_t* b = img.row(height - 1 - r);
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
    return img;
}

void Renderer::onContextRecreated() {
    vbo_ = ibo_ = 0;
    // Must be reset with the buffer names; otherwise ensureBuffers() would find the capacity
    // sufficient and leave the new index buffer empty.
    indexCapacityQuads_ = 0;
    // Unflushed quads are dropped, and the target stack stays empty until a frame or an off-screen
    // target starts. The sprite program is rebuilt through its own registration.
    vertices_.clear();
    targets_.clear();
}

// --- RenderTarget ---

RenderTarget::RenderTarget() : GLObject(Kind::Framebuffer) {}

RenderTarget::~RenderTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

RefPtr<RenderTarget> RenderTarget::create(int w, int h, bool depthStencil) {
    if (w <= 0 || h <= 0) return nullptr;
    auto t = RefPtr<RenderTarget>::adopt(new RenderTarget());
    t->width_ = w;
    t->height_ = h;
    t->depthStencil_ = depthStencil;
    float f = contentScaleFactor();
    // 512 pixels at a content scale factor of 2 cover 256 points.
    t->pointSize_ = {float(w) / f, float(h) / f};
    // On failure the reference drops the half-built target, and its destructor deletes the GL
    // names made so far.
    if (!t->build()) return nullptr;
    return t;
}

bool RenderTarget::build() {
    // Only the first build creates the texture. After a lost context the same texture object is
    // attached again, so pointers handed out by getTexture() stay valid.
    if (!texture_) {
        texture_ = Texture2D::create();
        if (!texture_->initWithData(nullptr, PixelFormat::RGBA8888, width_, height_)) return false;
    }
    // The caller's frame buffer is remembered and bound again below, so a target can be created in
    // the middle of drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    if (depthStencil_) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
        // One packed buffer serves both purposes; OpenGL ES 2.0 has no combined attachment point,
        // so it is attached twice.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return ok;
}

void RenderTarget::onContextRecreated() {
    // The texture was rebuilt (kind Texture comes first) with fresh, undefined storage.
    fbo_ = depth_ = 0;
    build();
}

} // namespace eng
