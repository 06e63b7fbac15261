#pragma once
// The glyph atlas shared by every text: each glyph of each (font, pixel size) is rendered
// once into a page texture and drawn from there ever after. Pages are luminance-alpha
// textures, white everywhere with the glyph coverage as alpha, so the engine's sprite shader
// tints them by the vertex colour. A full page starts another one. Pages keep a CPU copy, so
// a lost GL context is survived without rendering anything again.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/gl/Texture2D.h"
#include "engine/text/Font.h"

namespace eng {

struct AtlasGlyph {
    int page = -1; // -1: nothing to draw (a blank)
    int width = 0, height = 0; // pixels
    int left = 0, top = 0;     // as GlyphBitmap
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class GlyphAtlas {
public:
    static GlyphAtlas& getInstance();

    // The glyph, rendered into a page on first use. Needs a current GL context then.
    const AtlasGlyph& getGlyph(Font& font, char32_t codePoint);
    Texture2D* getPageTexture(int page) const;
    int getPageCount() const { return int(pages_.size()); }

    // Side of the pages made from now on (a larger glyph gets a page of its own size).
    void setPageSize(int pixels) { pageSize_ = pixels; }
    int getPageSize() const { return pageSize_; }
    // How many glyphs have been rendered so far (the cost a cache miss pays).
    uint64_t getRenderCount() const { return renders_; }

private:
    GlyphAtlas() = default;
    struct Page {
        RefPtr<Texture2D> texture;
        int width = 0, height = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    bool place(Page& page, int w, int h, int& x, int& y);
    Page* newPage(int minWidth, int minHeight);

    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
    std::vector<Page> pages_;
    int pageSize_ = 1024;
    uint64_t renders_ = 0;
};

} // namespace eng
