#include "engine/text/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/gl/GLObject.h"
#include "engine/gl/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/text/Utf8.h"

namespace eng {
namespace {
// Glyphs are rasterised at the pixels one point covers on the screen, so text is drawn
// one texel to one pixel whatever the window size (the content scale factor describes the
// pictures, which are made for other sizes).
float rasterScale() {
    GLView* view = Director::getInstance().getOpenGLView();
    float s = view ? view->getScale() : contentScaleFactor();
    // Layout divides by this value, so zero or less must not get through.
    return s > 0 ? s : 1.f;
}
} // namespace


// Laying out here gives an unset label its font, line count and content size before any setter
// runs.
Label::Label() {
    anchor_ = {0.5f, 0.5f};
    layout();
}

RefPtr<Label> Label::create() { return RefPtr<Label>::adopt(new Label()); }

// The fields are written directly so that one layout serves all three; the setters would each run
// their own.
RefPtr<Label> Label::create(const std::string& text, const std::string& font, float points) {
    auto l = create();
    l->text_ = text;
    l->fontName_ = font;
    l->fontSize_ = points;
    l->invalidate();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    invalidate();
}

void Label::setFontName(const std::string& font) {
    if (font == fontName_) return;
    fontName_ = font;
    invalidate();
}

void Label::setFontSize(float points) {
    if (points == fontSize_) return;
    fontSize_ = points;
    invalidate();
}

// No layout is needed: quads hold no colour, and draw receives it as an argument.
void Label::setTextColor(Color4B c) {
    setColor({c.r, c.g, c.b});
    setOpacity(c.a);
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    invalidate();
}

void Label::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    invalidate();
}

// Negative sizes become 0, which means that this axis follows the text. setContentSize also lands
// here, so a size given from outside stays fixed when the text changes.
void Label::setDimensions(float width, float height) {
    Size d{std::max(0.f, width), std::max(0.f, height)};
    if (d == dimensions_ && !layoutDirty_) return;
    dimensions_ = d;
    invalidate();
}

void Label::setLineHeight(float points) {
    if (points == lineHeight_) return;
    lineHeight_ = std::max(0.f, points);
    invalidate();
}

float Label::getLineHeight() const {
    if (lineHeight_ > 0) return lineHeight_;
    // The font's skip is in raster pixels, so it is divided by the scale the font was chosen for.
    float f = layoutScale_ > 0 ? layoutScale_ : rasterScale();
    return font_ ? float(font_->getLineSkip()) / f : 0;
}

// Shadow and outline share one effect and colour, so enabling either replaces the other. Both only
// repeat finished quads at an offset, so neither needs a layout nor changes the content size.
void Label::enableShadow(Color4B color, Vec2 offset) {
    effect_ = Effect::Shadow;
    effectColor_ = color;
    shadowOffset_ = offset;
}

void Label::enableOutline(Color4B color, float width) {
    // A width of zero or less switches off whatever effect was on, a shadow included.
    effect_ = width > 0 ? Effect::Outline : Effect::None;
    effectColor_ = color;
    outlineWidth_ = width;
}

void Label::disableEffects() { effect_ = Effect::None; }

int Label::getLineCount() {
    // The window scale may have changed since the last setter, and with it the pixel size and the
    // wrapping.
    if (layoutDirty_ || layoutScale_ != rasterScale()) layout();
    return lineCount_;
}

Font* Label::getFont() {
    if (layoutDirty_ || layoutScale_ != rasterScale()) layout();
    return font_;
}

void Label::invalidate() {
    layoutDirty_ = true;
    // The content size must follow at once: layouts and callers read it right after a change.
    layout();
}

// Lays the text out in whole pixels of the drawing size, then places it in node points.
void Label::layout() {
    float scale = rasterScale();
    layoutScale_ = scale;
    layoutDirty_ = false;
    quadsDirty_ = true;
    placed_.clear();
    // The font size is a whole number of pixels, at least 1: 12 points at scale 1.5 give 18, and
    // 0.2 points at scale 1 would round to 0.
    int pixelSize = std::max(1, int(std::lround(fontSize_ * scale)));
    font_ = FontCache::getInstance().getFont(fontName_, pixelSize);
    if (!font_) {
        lineCount_ = 0;
        // With no font the box keeps the requested dimensions, and placed_ stays empty so nothing
        // is drawn.
        Node::setContentSize(dimensions_);
        return;
    }
    Font& font = *font_;

    struct Glyph {
        char32_t cp;
        int x, advance;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        int width = 0;
    };
    std::vector<Line> lines;
    // 0 means no wrapping. The small addition keeps a product that falls just under a whole pixel
    // through float error from losing that pixel.
    int maxWidth = dimensions_.width > 0 ? int(std::floor(dimensions_.width * scale + 0.001f)) : 0;

    Line cur;
    int pen = 0;
    char32_t prev = 0;
    size_t breakAt = 0; // glyph index just after the last blank; 0: none on this line
    // A line that ends at a wrap drops its trailing blanks; one that ends its paragraph keeps
    // them (a text field's cursor goes after a typed blank).
    auto widthWithoutTrailingBlanks = [](Line& l) {
        while (!l.glyphs.empty() && l.glyphs.back().cp == U' ') l.glyphs.pop_back();
        l.width = l.glyphs.empty() ? 0 : l.glyphs.back().x + l.glyphs.back().advance;
    };
    for (char32_t cp : utf8::decode(text_)) {
        if (cp == U'\n') {
            cur.width = pen;
            lines.push_back(std::move(cur));
            cur = Line{}, pen = 0, prev = 0, breakAt = 0;
            continue;
        }
        if (cp == U'\t') cp = U' ';
        // Other control characters vanish, so "\r\n" counts as one line break.
        if (cp < 0x20 || cp == 0x7F) continue;
        const GlyphMetrics& m = font.getMetrics(cp);
        int x = pen + (prev ? font.getKerning(prev, cp) : 0);
        // Blanks never cause a wrap and may hang past the edge. The test for an empty line keeps a
        // glyph wider than the box from leaving an empty line above it.
        if (maxWidth > 0 && cp != U' ' && !cur.glyphs.empty() && x + m.advance > maxWidth) {
            Line next;
            // With advances of 10, no kerning and a limit of 50, "ab cdef" overflows at e (x =
            // 50). breakAt is 3 and shift is 30, so c and d move to 0 and 10, e lands at 20, and
            // the first line is trimmed to "ab", width 20.
            if (breakAt > 0 && breakAt < cur.glyphs.size()) { // the word moves down whole
                int shift = cur.glyphs[breakAt].x;
                for (size_t i = breakAt; i < cur.glyphs.size(); ++i)
                    next.glyphs.push_back({cur.glyphs[i].cp, cur.glyphs[i].x - shift, cur.glyphs[i].advance});
                cur.glyphs.resize(breakAt);
                x -= shift;
            } else { // a new word starts the line, or one word is wider than the line
                x = 0;
                prev = 0;
            }
            // breakAt still describes the finished line here, so it is reset only afterwards. A
            // break inside a word has no blank to trim and ends at the pen.
            if (breakAt > 0) widthWithoutTrailingBlanks(cur);
            else cur.width = pen;
            lines.push_back(std::move(cur));
            cur = std::move(next);
            breakAt = 0;
        }
        cur.glyphs.push_back({cp, x, m.advance});
        pen = x + m.advance;
        prev = cp;
        if (cp == U' ') breakAt = cur.glyphs.size();
    }
    // The last line is added even when empty, so empty text has one line and a height, and a final
    // newline opens another line.
    cur.width = pen;
    lines.push_back(std::move(cur));

    int linePixels = lineHeight_ > 0 ? int(std::lround(lineHeight_ * scale)) : font.getLineSkip();
    int widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    int blockHeight = int(lines.size()) * linePixels;
    Size content{dimensions_.width > 0 ? dimensions_.width : float(widest) / scale,
                 dimensions_.height > 0 ? dimensions_.height : float(blockHeight) / scale};
    // The qualified call matters: Label's own override would store the measured size as fixed
    // dimensions and start layout again.
    Node::setContentSize(content);
    lineCount_ = int(lines.size());

    // Alignment uses the final content size, so without a set width shorter lines align against
    // the widest: 60 pixels centred in 100 start at 20. Rounding keeps centred glyphs on whole
    // pixels.
    float boxWidth = content.width * scale, boxHeight = content.height * scale;
    float top = 0;
    if (vAlign_ == TextVAlignment::Center) top = std::round((boxHeight - float(blockHeight)) / 2);
    else if (vAlign_ == TextVAlignment::Bottom) top = boxHeight - float(blockHeight);
    // Half the leading above the glyphs, half below, as in a line box.
    int baselineInLine = (linePixels - font.getHeight()) / 2 + font.getAscent();
    for (size_t i = 0; i < lines.size(); ++i) {
        float left = 0;
        if (hAlign_ == TextHAlignment::Center) left = std::round((boxWidth - float(lines[i].width)) / 2);
        else if (hAlign_ == TextHAlignment::Right) left = boxWidth - float(lines[i].width);
        float baseline = top + float(i) * float(linePixels) + float(baselineInLine);
        // Blanks need no quad, as their advance is already in the x of the glyphs after them.
        // Layout counts down from the top but node y grows upwards, hence the subtraction from the
        // height.
        for (auto& g : lines[i].glyphs)
            if (g.cp != U' ') placed_.push_back({g.cp, (left + float(g.x)) / scale, content.height - baseline / scale});
    }
}

void Label::buildQuads() {
    quads_.clear();
    if (!font_) return;
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    float scale = layoutScale_;
    bool complete = true;
    for (auto& p : placed_) {
        const AtlasGlyph& g = atlas.getGlyph(*font_, p.codePoint);
        if (g.page < 0) {
            complete = complete && g.width == 0; // a blank is complete; a failed upload is not
            continue;
        }
        float x0 = p.x + float(g.left) / scale, y1 = p.y + float(g.top) / scale;
        quads_.push_back({g.page, x0, y1 - float(g.height) / scale, x0 + float(g.width) / scale, y1, g.u0, g.v0, g.u1, g.v1});
    }
    // One batch per page: the renderer joins consecutive quads of one texture.
    std::stable_sort(quads_.begin(), quads_.end(), [](auto& a, auto& b) { return a.page < b.page; });
    // A failed glyph leaves the quads dirty, so the next draw asks the atlas again.
    quadsDirty_ = !complete;
}

// The offset is added before the transform, so a shadow or outline turns and scales with the node.
void Label::emit(Renderer& r, const Affine& t, Color4B c, Vec2 d) {
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    for (auto& q : quads_) {
        auto vert = [&](float x, float y, float u, float v) {
            Vec2 p = t.apply({x + d.x, y + d.y});
            return Vertex{p.x, p.y, c, u, v};
        };
        // The v values are swapped against y: v0 is the glyph's top edge in the page, and y1 is
        // its top in the node.
        Quad quad{vert(q.x0, q.y0, q.u0, q.v1), vert(q.x1, q.y0, q.u1, q.v1), vert(q.x0, q.y1, q.u0, q.v0),
                  vert(q.x1, q.y1, q.u1, q.v0)};
        r.drawQuad(quad, atlas.getPageTexture(q.page), nullptr, BlendMode::Alpha);
    }
}

void Label::draw(Renderer& r, const Affine& drawn, Color4B c) {
    if (c.a == 0 || text_.empty()) return;
    if (layoutDirty_ || layoutScale_ != rasterScale()) layout();
    if (quadsDirty_) buildQuads();
    if (quads_.empty()) return;
    // Glyphs are rasterised for whole pixels: a label centred on an odd width, or placed at a
    // design point that falls between pixels, would be filtered soft. An unscaled, unturned
    // label is moved to the nearest pixel; one being scaled or turned is drawn where it is.
    Affine t = drawn;
    if (t.a == 1 && t.d == 1 && t.b == 0 && t.c == 0) {
        const float s = r.pixelsPerPoint();
        t.tx = std::round(t.tx * s) / s;
        t.ty = std::round(t.ty * s) / s;
    }
    if (effect_ != Effect::None && effectColor_.a > 0) {
        Color4B ec{effectColor_.r, effectColor_.g, effectColor_.b, uint8_t(unsigned(effectColor_.a) * c.a / 255)};
        if (effect_ == Effect::Shadow) {
            emit(r, t, ec, shadowOffset_);
        } else {
            float w = outlineWidth_, k = w * 0.7071f;
            const Vec2 around[] = {{-w, 0}, {w, 0}, {0, -w}, {0, w}, {-k, -k}, {k, -k}, {-k, k}, {k, k}};
            for (Vec2 o : around) emit(r, t, ec, o);
        }
    }
    emit(r, t, c, {0, 0});
}

} // namespace eng
