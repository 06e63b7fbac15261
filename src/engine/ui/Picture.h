#pragma once
// How widgets draw their pictures: a region of a texture (a whole file or a sprite frame),
// stretched over a rectangle, either whole or in nine slices so that corners keep their size
// and only edges and middle stretch. A partial fill shows the first (or last) part of it, as
// progress bars do.
#include <functional>
#include <string>

#include "engine/scene/Scene.h"

namespace eng::ui {

// Where a picture name is looked up: a picture file (through the texture cache and the search
// paths) or a frame of a loaded sprite sheet.
enum class PictureSource { File, SpriteFrame };

// Widths of the fixed borders of a sliced picture, in the picture's pixels. All zero means a
// third of each side.
struct Insets {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool operator==(const Insets&) const = default;
    constexpr bool isZero() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

// Which side a partial fill grows from.
enum class FillFrom { Left, Right };

class Picture {
public:
    // False, leaving the picture as it was, when the name is empty or nothing of that name exists.
    bool load(const std::string& name, PictureSource source);
    void setFrame(const SpriteFrame& frame);
    void setTexture(Texture2D* texture);
    void clear() { frame_ = {}; }
    bool empty() const { return !frame_.texture; }
    const SpriteFrame& getFrame() const { return frame_; }
    // The picture's own size in points.
    Size getSize() const;

    void setSliced(bool sliced) { sliced_ = sliced; }
    bool isSliced() const { return sliced_; }
    void setInsets(const Insets& insets) { insets_ = insets; }
    const Insets& getInsets() const { return insets_; }

    // Draws over `dest` (points, in the space `transform` maps to the target); `fraction` below
    // 1 shows only that part of the width, anchored at the side `from`.
    void draw(Renderer& renderer, const Affine& transform, const Rect& dest, Color4B color, float fraction = 1,
              FillFrom from = FillFrom::Left) const;

private:
    SpriteFrame frame_;
    bool sliced_ = false;
    Insets insets_;
};

// Fills a rectangle with a colour that may vary over it (a gradient) through a texture drawn in
// nine slices (the caps in points); with a null texture, one plain quad.
void drawFilledRect(Renderer& renderer, const Affine& transform, const Rect& dest, Texture2D* texture,
                    const Insets& texturePixels, float capPoints, const std::function<Color4B(Vec2)>& colorAt);

// A white, anti-aliased rounded square mask of `radius` pixels per corner (a texture of
// 2 * radius + 2 pixels a side, kept in the texture cache), for rounded panel backgrounds.
Texture2D* roundedMask(int radiusPixels);

} // namespace eng::ui
