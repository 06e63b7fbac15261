/*
 * Finds font files, opens them at a pixel size through SDL_ttf and serves metrics, kerning and
 * cropped glyph bitmaps. FontCache resolves a name to a path and owns one Font for each path and
 * size, so the pointers it hands out stay valid. Each Font owns its open face and remembers
 * metrics and kerning on first use, whereas bitmaps are rendered at each call.
 */
#include "engine/text/Font.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <cctype>

#include "engine/files/FileUtils.h"

namespace eng {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kRegular = "DejaVuSans.ttf";
constexpr const char* kBold = "DejaVuSans-Bold.ttf";

bool fileExists(const std::string& path) { return FileUtils::getInstance().isFileExist(path); }

// Reduces spellings of a family to one form: "DejaVu Sans Bold" and "DejaVuSans-Bold" both give
// "dejavusansbold". The casts matter because the ctype functions are undefined for negative char
// values.
std::string lowerAlnum(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c))) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Owns the SDL_ttf handle and keeps that library's types out of the header.
struct Font::Face {
    TTF_Font* font = nullptr;
    ~Face() {
        if (font) TTF_CloseFont(font);
    }
};

Font::Font(std::unique_ptr<Face> face, std::string path, int pixelSize, int id)
    : face_(std::move(face)), path_(std::move(path)), pixelSize_(pixelSize), id_(id) {
    // The face must already be open, which getFont checks. It is read through face_ because the
    // parameter has been moved from.
    TTF_Font* f = face_->font;
    ascent_ = TTF_FontAscent(f);
    descent_ = TTF_FontDescent(f);
    height_ = TTF_FontHeight(f);
    lineSkip_ = TTF_FontLineSkip(f);
}

// Defined here because deleting the face needs the complete Face type, which the header only
// declares.
Font::~Font() = default;

const GlyphMetrics& Font::getMetrics(char32_t cp) {
    auto it = metrics_.find(cp);
    if (it != metrics_.end()) return it->second;
    GlyphMetrics m;
    m.provided = TTF_GlyphIsProvided32(face_->font, cp) != 0;
    // On failure everything goes back to zero and provided to false, and that result is remembered
    // too. The returned reference survives later insertions.
    if (TTF_GlyphMetrics32(face_->font, cp, &m.minX, &m.maxX, &m.minY, &m.maxY, &m.advance) != 0) m = GlyphMetrics{};
    return metrics_.emplace(cp, m).first->second;
}

int Font::getKerning(char32_t previous, char32_t cp) {
    // The pair is packed in order, so A then V (0x4100000056) differs from V then A. Widening
    // comes first, since a 32-bit value cannot be shifted by 32.
    uint64_t key = (uint64_t(previous) << 32) | cp;
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    int k = TTF_GetFontKerningSizeGlyphs32(face_->font, previous, cp);
    return kerning_.emplace(key, k).first->second;
}

GlyphBitmap Font::rasterize(char32_t cp) {
    GlyphBitmap out;
    const GlyphMetrics& m = getMetrics(cp);
    // White text leaves the alpha channel as the only thing that varies, so alpha serves as
    // coverage.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(face_->font, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return out;
    // May be the same surface as s or a new one; the cleanup below frees the second only if it is
    // separate.
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        SDL_FreeSurface(s);
        return out;
    }
    SDL_LockSurface(argb);
    auto alphaAt = [&](int x, int y) {
        // Pitch is the row length in bytes and can include padding, so rows are stepped in bytes,
        // not pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch);
        return uint8_t(row[x] >> 24);
    };
    // The box starts inside out and the first inked pixel sets all four sides. If there is none, r
    // stays -1 and the bitmap stays empty, as for a space.
    int l = argb->w, r = -1, t = argb->h, b = -1;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            if (alphaAt(x, y)) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    if (r >= 0) {
        // The rasteriser puts the pen at column max(0, -minX) and the baseline at row
        // max(ascent, maxY): a glyph that reaches left of the pen or above the ascent grows
        // the picture on that side.
        int penX = std::max(0, -m.minX);
        int baseline = std::max(ascent_, m.maxY);
        // With ink in columns 2 to 9 and rows 5 to 18, the pen at column 0 and the baseline at row
        // 20, the bitmap is 8 x 14 with left 2 and top 15. If minX is -3 the pen is at column 3,
        // and ink from column 0 gives left -3.
        out.width = r - l + 1;
        out.height = b - t + 1;
        out.left = l - penX;
        out.top = baseline - t;
        out.coverage.resize(size_t(out.width) * out.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) out.coverage[size_t(y) * out.width + x] = alphaAt(l + x, t + y);
    }
    SDL_UnlockSurface(argb);
    if (argb != s) SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
    return out;
}

// --- FontCache ---

FontCache& FontCache::getInstance() {
    static FontCache* cache = new FontCache(); // faces stay open until the process ends
    return *cache;
}

FontCache::FontCache() {
    // SDL_ttf may already have been started elsewhere in the process.
    if (!TTF_WasInit()) TTF_Init();
}

const char* FontCache::systemFontDirectory() { return kFontDir; }

std::string FontCache::resolveFontPath(const std::string& name) {
    FileUtils& files = FileUtils::getInstance();
    if (!name.empty()) {
        // The search paths come first, so a font file found there wins over an installed one of
        // the same name.
        std::string found = files.fullPathForFilename(name);
        if (!found.empty()) return found;
        // "fonts/Some.otf" gives the base "Some.otf" and the stem "Some". Without a dot the stem
        // is the whole base.
        std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
        std::string stem = base.substr(0, base.find_last_of('.'));
        std::string family = lowerAlnum(stem);
        if (family == "dejavusans" || family == "dejavusansbook") return std::string(kFontDir) + kRegular;
        if (family == "dejavusansbold") return std::string(kFontDir) + kBold;
        if (!base.empty() && fileExists(kFontDir + base)) return kFontDir + base;
        // Finds a font named without its extension, or with a different one.
        if (!stem.empty() && fileExists(kFontDir + stem + ".ttf")) return kFontDir + stem + ".ttf";
    }
    std::string fallback = std::string(kFontDir) + kRegular;
    return fileExists(fallback) ? fallback : std::string();
}

Font* FontCache::getFont(const std::string& name, int pixelSize) {
    if (pixelSize <= 0) return nullptr;
    // Resolved every time: search paths change as screens add their folders.
    std::string path = resolveFontPath(name);
    if (path.empty()) return nullptr;
    // Keyed by the resolved path, so different names that lead to one file share a Font, while
    // each size gets its own.
    auto key = std::make_pair(path, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    auto face = std::make_unique<Font::Face>();
    // 72 dpi: the point size SDL_ttf takes is then the size in pixels.
    face->font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!face->font) {
        // Remembers the failure: later requests find the null entry and do not try to open the
        // file again.
        fonts_.emplace(key, nullptr);
        return nullptr;
    }
    // The constructor is private and FontCache is a friend, so make_unique could not call it. An
    // id is used up only by a font that opened.
    auto font = std::unique_ptr<Font>(new Font(std::move(face), path, pixelSize, nextId_++));
    return fonts_.emplace(key, std::move(font)).first->second.get();
}

} // namespace eng
