#pragma once
// A text node: UTF-8 text in a font at a size in points, drawn from the shared glyph atlas.
// Colour and opacity are the node's own and cascade like every node's. Without dimensions
// the text is one line per paragraph and the content size follows it; with a width the
// words wrap in that width, and a zero height then follows the text. Lines are aligned
// left, centre or right, the block top, centre or bottom in the content size.
//
// Glyphs are rendered at points x content scale factor pixels, so a text is as sharp as a
// picture made for that factor; the layout is redone when the factor changes.
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/text/GlyphAtlas.h"

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    static RefPtr<Label> create();
    static RefPtr<Label> create(const std::string& text, const std::string& font, float points);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // A file ("fonts/DejaVuSans.ttf") or a family ("DejaVu Sans"); see FontCache.
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float points);
    float getFontSize() const { return fontSize_; }
    // The node's colour and opacity in one call.
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return {color_.r, color_.g, color_.b, opacity_}; }

    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // (0, 0): single lines, size from the text. A width: wrapping; a zero height follows.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    // A content size set from outside (a layout's box) is the text's area.
    void setContentSize(Size size) override { setDimensions(size.width, size.height); }

    // Distance between baselines in points; 0 takes the font's own.
    void setLineHeight(float points);
    float getLineHeight() const;

    // Drawn under the text, in the given colour (its alpha times the text's opacity).
    void enableShadow(Color4B color, Vec2 offsetPoints);
    void enableOutline(Color4B color, float widthPoints);
    void disableEffects();

    int getLineCount();
    // The font at the size the text is drawn with; null when no font could be opened.
    Font* getFont();

    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "Text"; }
    std::string getDescriptionText() const override { return text_; }

protected:
    Label();

private:
    struct PlacedGlyph {
        char32_t codePoint;
        float x, y; // the glyph's pen position and baseline in node points
    };
    struct GlyphQuad {
        int page;
        float x0, y0, x1, y1; // node points
        float u0, v0, u1, v1;
    };
    void invalidate();
    void layout();
    void buildQuads();
    void emit(Renderer& renderer, const Affine& t, Color4B color, Vec2 offset);

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size dimensions_;
    float lineHeight_ = 0;

    enum class Effect { None, Shadow, Outline };
    Effect effect_ = Effect::None;
    Color4B effectColor_{0, 0, 0, 255};
    Vec2 shadowOffset_;
    float outlineWidth_ = 0;

    bool layoutDirty_ = true, quadsDirty_ = true;
    float layoutScale_ = 0; // content scale factor of the last layout
    Font* font_ = nullptr;
    int lineCount_ = 0;
    std::vector<PlacedGlyph> placed_;
    std::vector<GlyphQuad> quads_; // sorted by page
};

} // namespace eng
