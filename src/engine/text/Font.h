#pragma once
// Fonts through SDL2_ttf. A font is a file name (looked up through the search paths, then
// among the installed DejaVu fonts) at a size in whole pixels; FontCache keeps one open face
// per (file, pixel size) for the life of the process. Metrics are in pixels, y up from the
// baseline, as the rasteriser reports them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

struct GlyphMetrics {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    int advance = 0;
    bool provided = false; // false: the font draws its "missing glyph" box for it
};

// One glyph's coverage, cropped to its ink: rows top to bottom, one byte a pixel.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0; // from the pen position to the first column
    int top = 0;  // from the baseline up to the first row
    std::vector<uint8_t> coverage;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Unique per face and size; the glyph atlas keys its glyphs by it.
    int getId() const { return id_; }
    const std::string& getPath() const { return path_; }
    int getPixelSize() const { return pixelSize_; }
    int getAscent() const { return ascent_; }
    int getDescent() const { return descent_; } // negative: below the baseline
    int getHeight() const { return height_; }
    int getLineSkip() const { return lineSkip_; }

    const GlyphMetrics& getMetrics(char32_t codePoint);
    int getKerning(char32_t previous, char32_t codePoint);
    // Renders the glyph; an empty bitmap for blanks. Every call renders anew: callers cache.
    GlyphBitmap rasterize(char32_t codePoint);

private:
    friend class FontCache;
    struct Face;
    Font(std::unique_ptr<Face> face, std::string path, int pixelSize, int id);

    std::unique_ptr<Face> face_;
    std::string path_;
    int pixelSize_, id_;
    int ascent_ = 0, descent_ = 0, height_ = 0, lineSkip_ = 0;
    std::unordered_map<char32_t, GlyphMetrics> metrics_;
    std::unordered_map<uint64_t, int> kerning_;
};

class FontCache {
public:
    static FontCache& getInstance();

    // Null when neither the named file nor the fallback font can be opened.
    Font* getFont(const std::string& name, int pixelSize);

    // Where a font name leads: a file found through the search paths; else an installed
    // DejaVu font of that file name or family ("DejaVu Sans", "DejaVuSans-Bold"); else the
    // regular DejaVu Sans, so that a layout naming a font we lack still shows its text.
    // Empty when not even that exists.
    static std::string resolveFontPath(const std::string& name);
    static const char* systemFontDirectory();

private:
    FontCache();
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
    int nextId_ = 1;
};

} // namespace eng
