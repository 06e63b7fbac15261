#include "engine/text/GlyphAtlas.h"

#include <algorithm>

namespace eng {
namespace {
// Transparent texels between glyphs, so linear filtering never reaches a neighbour.
constexpr int kGap = 1;
} // namespace

GlyphAtlas& GlyphAtlas::getInstance() {
    static GlyphAtlas* atlas = new GlyphAtlas(); // its textures may outlive the GL context
    return *atlas;
}

Texture2D* GlyphAtlas::getPageTexture(int page) const {
    return page >= 0 && page < int(pages_.size()) ? pages_[size_t(page)].texture.get() : nullptr;
}

GlyphAtlas::Page* GlyphAtlas::newPage(int minWidth, int minHeight) {
    Page p;
    p.width = std::max(pageSize_, minWidth + 2 * kGap);
    p.height = std::max(pageSize_, minHeight + 2 * kGap);
    p.shelfX = p.shelfY = kGap;
    p.texture = Texture2D::create();
    p.texture->setKeepDataForRecreate(true);
    // White with zero alpha: filtered edges then blend towards white, not towards black.
    std::vector<uint8_t> blank(size_t(p.width) * p.height * 2);
    for (size_t i = 0; i < blank.size(); i += 2) blank[i] = 255, blank[i + 1] = 0;
    if (!p.texture->initWithData(blank.data(), PixelFormat::LA88, p.width, p.height)) return nullptr;
    pages_.push_back(std::move(p));
    return &pages_.back();
}

bool GlyphAtlas::place(Page& p, int w, int h, int& x, int& y) {
    if (p.shelfX + w + kGap > p.width) { // next shelf
        p.shelfY += p.shelfHeight + kGap;
        p.shelfX = kGap;
        p.shelfHeight = 0;
    }
    if (p.shelfX + w + kGap > p.width || p.shelfY + h + kGap > p.height) return false;
    x = p.shelfX, y = p.shelfY;
    p.shelfX += w + kGap;
    p.shelfHeight = std::max(p.shelfHeight, h);
    return true;
}

const AtlasGlyph& GlyphAtlas::getGlyph(Font& font, char32_t cp) {
    uint64_t key = (uint64_t(uint32_t(font.getId())) << 32) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    GlyphBitmap bmp = font.rasterize(cp);
    ++renders_;
    AtlasGlyph g;
    g.width = bmp.width, g.height = bmp.height, g.left = bmp.left, g.top = bmp.top;
    if (bmp.width > 0 && bmp.height > 0) {
        int x = 0, y = 0, page = int(pages_.size()) - 1;
        // Only the newest page takes new glyphs: older ones are full enough.
        if (page < 0 || !place(pages_[size_t(page)], bmp.width, bmp.height, x, y)) {
            Page* p = newPage(bmp.width, bmp.height);
            if (!p || !place(*p, bmp.width, bmp.height, x, y)) {
                // No texture (no GL context, or a glyph beyond the texture limit): draw
                // nothing now and try again next time rather than remember the failure.
                static const AtlasGlyph none;
                return none;
            }
            page = int(pages_.size()) - 1;
        }
        {
            Page& p = pages_[size_t(page)];
            std::vector<uint8_t> la(bmp.coverage.size() * 2);
            for (size_t i = 0; i < bmp.coverage.size(); ++i) la[2 * i] = 255, la[2 * i + 1] = bmp.coverage[i];
            p.texture->updateSubData(la.data(), x, y, bmp.width, bmp.height);
            g.page = page;
            g.u0 = float(x) / float(p.width);
            g.v0 = float(y) / float(p.height);
            g.u1 = float(x + bmp.width) / float(p.width);
            g.v1 = float(y + bmp.height) / float(p.height);
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

} // namespace eng
