/*
 * Lays out prints in a grid on an opaque ground and sets two centred lines of text under each. The
 * two fonts are fetched first, since their line heights determine the cell height and so the size
 * of the sheet. The ground is then painted, and each tile gets its print, title and caption at
 * positions computed from its index. Text is measured and drawn with the same kerning and
 * advances, which is what keeps it centred.
 */
#include "presetgen/Sheet.h"

#include <algorithm>

#include "engine/text/Font.h"
#include "engine/text/Utf8.h"
#include "presetgen/Pictures.h"

namespace presetgen {

namespace {

// The interface's palette: screen background, primary and secondary text.
constexpr uint8_t kGround[3] = {0x23, 0x23, 0x23};
constexpr uint8_t kPrimary[3] = {0xF2, 0xF2, 0xF2};
constexpr uint8_t kSecondary[3] = {0xA6, 0xA6, 0xA6};
constexpr int kTitlePixels = 26;
constexpr int kCaptionPixels = 15;

int textWidth(eng::Font& font, const std::u32string& text) {
    int width = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        // Zero stands for "no character yet", so the first one gets no kerning.
        if (previous) width += font.getKerning(previous, c);
        width += font.getMetrics(c).advance;
        previous = c;
    }
    return width;
}

// One line centred on centreX with its baseline at baselineY; a line wider than maxWidth is
// shortened with an ellipsis.
void drawLine(eng::Image& target, eng::Font& font, std::string text, int centreX, int baselineY, int maxWidth,
              const uint8_t colour[3]) {
    // Decoding first lets the shortening drop whole code points, not single bytes of a UTF-8
    // sequence.
    std::u32string line = eng::utf8::decode(text);
    while (line.size() > 1 && textWidth(font, line + U"\u2026") > maxWidth) line.pop_back();
    if (eng::utf8::decode(text) != line) line += U"\u2026";
    int pen = centreX - textWidth(font, line) / 2;
    char32_t previous = 0;
    for (char32_t c : line) {
        if (previous) pen += font.getKerning(previous, c);
        const eng::GlyphBitmap glyph = font.rasterize(c);
        // The glyph's top is a height above the baseline while rows count downwards, hence the
        // subtraction.
        const int left = pen + glyph.left, top = baselineY - glyph.top;
        for (int gy = 0; gy < glyph.height; ++gy) {
            const int y = top + gy;
            if (y < 0 || y >= target.height) continue;
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int x = left + gx;
                if (x < 0 || x >= target.width) continue;
                const int cover = glyph.coverage[size_t(gy) * size_t(glyph.width) + size_t(gx)];
                uint8_t* d = target.row(y) + size_t(x) * 4;
                // Coverage mixes text and ground, with 127 added for rounding: 255 gives exactly
                // the text colour, 0 leaves the pixel alone. Alpha is not written, so the target
                // should already be opaque.
                for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t((colour[ch] * cover + d[ch] * (255 - cover) + 127) / 255);
            }
        }
        pen += font.getMetrics(c).advance;
        previous = c;
    }
}

} // namespace

eng::Image contactSheet(const std::vector<SheetTile>& tiles, const SheetLayout& layout) {
    if (tiles.empty() || layout.columns <= 0) return {};
    eng::Font* title = eng::FontCache::getInstance().getFont("DejaVuSans-Bold.ttf", kTitlePixels);
    eng::Font* caption = eng::FontCache::getInstance().getFont("DejaVuSans.ttf", kCaptionPixels);
    if (!title || !caption) return {};

    // Fewer tiles than columns make a narrower sheet: three tiles with five columns allowed give
    // three.
    const int columns = std::min(layout.columns, int(tiles.size()));
    const int rows = int((tiles.size() + size_t(columns) - 1) / size_t(columns));
    const int textHeight = title->getLineSkip() + caption->getLineSkip() + layout.margin / 2;
    const int cellHeight = layout.printHeight + textHeight + layout.margin;
    // A cell already includes one margin after its print, so only the leading margin is added: by
    // default five columns give 24 + 5 * 340 = 1724 pixels.
    eng::Image sheet = clearPicture(layout.margin + columns * layout.cellWidth,
                                    layout.margin + rows * cellHeight);
    for (size_t i = 0; i < sheet.pixels.size(); i += 4) {
        std::copy(kGround, kGround + 3, sheet.pixels.data() + i);
        sheet.pixels[i + 3] = 255;
    }

    const int printWidth = layout.cellWidth - layout.margin;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int column = int(i) % columns, row = int(i) / columns;
        const int cellX = layout.margin + column * layout.cellWidth;
        const int cellY = layout.margin + row * cellHeight;
        const SheetTile& tile = tiles[i];
        if (!tile.print.empty()) {
            int w = 0, h = 0;
            // With the default 316 x 400 space, a 3000 x 2000 print becomes 316 x 211 and starts
            // 189 pixels below the cell's top.
            fitSize(tile.print.width, tile.print.height, printWidth, layout.printHeight, w, h);
            // Prints stand on one line, as on a table, whatever their shape.
            drawOver(sheet, eng::resample(tile.print, w, h), cellX + (printWidth - w) / 2,
                     cellY + layout.printHeight - h);
        }
        const int centre = cellX + printWidth / 2;
        const int titleBaseline = cellY + layout.printHeight + layout.margin / 2 + title->getAscent();
        drawLine(sheet, *title, tile.title, centre, titleBaseline, printWidth, kPrimary);
        // The descent is subtracted as a signed value, negative below the baseline, so it moves
        // the caption down clear of the title.
        const int captionBaseline = titleBaseline - title->getDescent() + layout.margin / 4 + caption->getAscent();
        drawLine(sheet, *caption, tile.caption, centre, captionBaseline, printWidth, kSecondary);
    }
    return sheet;
}

} // namespace presetgen
