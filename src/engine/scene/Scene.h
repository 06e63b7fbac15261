#pragma once
// Scenes, layers, colour layers and sprites: the drawable nodes the screens are made of.
#include <string>

#include "engine/gl/Renderer.h"
#include "engine/gl/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    const char* getTypeName() const override { return "Scene"; }

    // What the frame is cleared to while the scene runs (black unless set): a screen whose
    // background is one colour gets it for free instead of drawing it over the whole window.
    void setBackgroundColor(Color3B color) { background_ = color; }
    Color3B getBackgroundColor() const { return background_; }

protected:
    Scene();

private:
    Color3B background_ = Color3B::black();
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    const char* getTypeName() const override { return "Layer"; }

protected:
    Layer();
};

// A filled rectangle of its content size.
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);
    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "LayerColor"; }

protected:
    explicit LayerColor(Color4B color);
};

// A region of a texture in an atlas: the rectangle in points of the texture.
struct SpriteFrame {
    RefPtr<Texture2D> texture;
    Rect rect; // in texture pixels, origin top-left
};

class Sprite : public Node {
public:
    static RefPtr<Sprite> create();
    // A picture by file name (through the texture cache) or by sprite-frame name; null when
    // neither exists.
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture, const Rect& pixelRect);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frame);

    // Replaces the picture; the content size becomes the picture's size in points.
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    void setTextureRect(const Rect& pixelRect);
    bool setSpriteFrame(const std::string& frame);
    void setSpriteFrame(const SpriteFrame& frame);
    Texture2D* getTexture() const { return texture_.get(); }
    Rect getTextureRect() const { return rect_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    // Draw through another program; null returns to the engine's sprite shader.
    void setProgramState(ProgramState* state) { state_ = state; }
    ProgramState* getProgramState() const { return state_.get(); }
    void setBlendMode(BlendMode b) { blend_ = b; }

    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "Sprite"; }
    bool getShownFrame(SpriteFrame& out) const override {
        out = {texture_, rect_};
        return texture_ != nullptr;
    }

protected:
    Sprite();
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    RefPtr<ProgramState> state_;
    BlendMode blend_ = BlendMode::Alpha;
};

// Off-screen drawing into a texture of a size in points (pixels = points x content scale
// factor), with read-back and PNG saving. As a node it shows what was drawn.
class RenderTexture : public Node {
public:
    static RefPtr<RenderTexture> create(float widthPoints, float heightPoints);
    // With a size in pixels, whatever the content scale factor.
    static RefPtr<RenderTexture> createWithPixels(int width, int height);

    void setClearColor(Color4F c) { clearColor_ = c; }
    void begin();
    void beginWithClear(Color4F c);
    void end();
    // Draws a node (and its children) into the target at the node's own transform.
    void drawNode(Node* node);
    // The pixels, rows top to bottom.
    Image newImage();
    bool saveToFile(const std::string& path);

    Texture2D* getTexture() const;
    Sprite* getSprite() const { return sprite_.get(); }
    void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) override;
    const char* getTypeName() const override { return "RenderTexture"; }

protected:
    RenderTexture() = default;
    bool init(int pixelsW, int pixelsH);
    RefPtr<RenderTarget> target_;
    RefPtr<Sprite> sprite_;
    Color4F clearColor_{0, 0, 0, 0};
    bool drawing_ = false;
};

} // namespace eng
