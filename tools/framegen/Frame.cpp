// Sections: sizes and geometry · descriptions · the border script · WebP · files.
#include "framegen/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <rapidjson/document.h>
#include <webp/encode.h>

#include "engine/files/Json.h"

namespace framegen {

// ---------------------------------------------------------------------------------------------
// Sizes and geometry

const std::vector<SizeKey>& sizeKeys() {
    // Built on the first call and kept for the whole run, so callers may hold the returned
    // reference.
    static const std::vector<SizeKey> keys(std::begin(fxnames::kRenderSizes), std::end(fxnames::kRenderSizes));
    return keys;
}

int longSideFor(const std::string& sizeName) { return fxnames::frameLongSide(sizeName); }

Geometry geometryFor(const FrameSpec& spec, int longSide) {
    Geometry g;
    // The card's longer side becomes longSide. A card of 88 x 107 mm at 1070 pixels has 10 pixels
    // per mm and a picture of 880 x 1070.
    g.pixelsPerMm = longSide / std::max(spec.cardWidth, spec.cardHeight);
    g.width = int(std::lround(spec.cardWidth * g.pixelsPerMm));
    g.height = int(std::lround(spec.cardHeight * g.pixelsPerMm));
    // The border script computes the same quotients from the same millimetres (borderScript).
    g.windowX = spec.windowLeft / spec.cardWidth;
    // Turns the distance from the card's top into one from its bottom: a window 79 mm high and 6
    // mm down a 107 mm card starts 22 mm up, at 22 / 107.
    g.windowY = (spec.cardHeight - spec.windowTop - spec.windowHeight) / spec.cardHeight;
    g.windowWidth = spec.windowWidth / spec.cardWidth;
    g.windowHeight = spec.windowHeight / spec.cardHeight;
    if (spec.borderless) {
        // Returning early matters here: photoPlacement would take a pixel off each side, since a
        // fraction of 1 gives a whole-number product, and the hole would no longer fill the
        // picture.
        g.windowX = g.windowY = 0;
        g.windowWidth = g.windowHeight = 1;
        g.holeWidth = g.width;
        g.holeHeight = g.height;
        return g;
    }
    // The hole is every pixel whose centre the photograph covers (a drawn quad fills exactly
    // the pixels whose centres it covers), less a hundredth of a pixel for rounding.
    PhotoPlacement p = photoPlacement(g);
    constexpr double kMargin = 0.01;
    // Pixel i has its centre at i + 0.5, so the first one covered is the left edge less a half,
    // rounded up. An edge at 40.3 starts the hole at 40, one at 40.6 starts it at 41. The margin
    // moves each edge inwards, so a centre lying almost on the edge counts as uncovered.
    int left = int(std::ceil(p.left - 0.5 + kMargin));
    int right = int(std::floor(p.left + p.width + 0.5 - kMargin)); // exclusive
    int top = int(std::ceil(p.top - 0.5 + kMargin));
    int bottom = int(std::floor(p.top + p.height + 0.5 - kMargin));
    // The start is clamped first because the size is measured from it. A photograph that covers no
    // pixel centre gives a size of 0, not a negative one.
    g.holeLeft = std::max(0, left);
    g.holeTop = std::max(0, top);
    g.holeWidth = std::max(0, std::min(g.width, right) - g.holeLeft);
    g.holeHeight = std::max(0, std::min(g.height, bottom) - g.holeTop);
    return g;
}

PhotoPlacement photoPlacement(const Geometry& g) {
    // A product of 790 gives 789, and 790.4 gives 790. Only values at or just above a whole number
    // lose a pixel.
    auto whole = [](double v) { return int(std::floor(v - 1e-3)); };
    PhotoPlacement p;
    p.left = g.width * g.windowX;
    p.width = whole(g.width * g.windowWidth);
    p.height = whole(g.height * g.windowHeight);
    // The bottom edge stays fixed and the lost fraction comes off the top. With the 88 x 107 mm
    // card at 1070 pixels and its window 79 mm high, 22 mm up, the height is 789 and the top is
    // 1070 - (220 + 789) = 61, not 60.
    p.top = g.height - (g.height * g.windowY + p.height);
    return p;
}

std::string frameFileName(const std::string& sizeName) { return "frame_" + sizeName + ".webp"; }

std::string iconFileName(const FrameSpec& spec) { return spec.icon.empty() ? "border_" + spec.key + ".png" : spec.icon; }

// ---------------------------------------------------------------------------------------------
// Descriptions

namespace {

bool readNumber(const rapidjson::Value& obj, const char* name, double& out, std::string& error,
                const std::string& key) {
    // A missing member counts as success and leaves out alone, so the default already in the
    // FrameSpec stays in force.
    if (!obj.HasMember(name)) return true;
    if (!obj[name].IsNumber()) {
        error = key + ": \"" + name + "\" must be a number";
        return false;
    }
    out = obj[name].GetDouble();
    return true;
}

// Reads an array of exactly count numbers, two for a card and four for a window. A wrong element
// may leave out partly filled, so callers must not use it after false.
bool readPair(const rapidjson::Value& v, int count, double* out) {
    if (!v.IsArray() || int(v.Size()) != count) return false;
    for (int i = 0; i < count; ++i) {
        if (!v[i].IsNumber()) return false;
        out[i] = v[i].GetDouble();
    }
    return true;
}

bool parseColour(const std::string& text, Rgb& out) {
    // The length test rules out short forms such as "#fff". "#f3f1ea" becomes 243, 241, 234, and
    // out is assigned only when all three parts were read.
    if (text.size() != 7 || text[0] != '#') return false;
    unsigned r, g, b;
    if (std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3) return false;
    out = {double(r), double(g), double(b)};
    return true;
}

// Fills one spec from its JSON object and stops at the first problem, with the border's key at the
// front of the message. The card and window are required; the other members keep their FrameSpec
// defaults when absent. On false the spec may be half filled.
bool parseSpec(const std::string& key, const rapidjson::Value& v, FrameSpec& spec, std::string& error) {
    spec.key = key;
    if (!v.IsObject()) {
        error = key + ": not an object";
        return false;
    }
    double card[2], window[4];
    if (!v.HasMember("card") || !readPair(v["card"], 2, card)) {
        error = key + ": \"card\" must be [width, height] in millimetres";
        return false;
    }
    if (!v.HasMember("window") || !readPair(v["window"], 4, window)) {
        error = key + ": \"window\" must be [left, top, width, height] in millimetres";
        return false;
    }
    spec.cardWidth = card[0];
    spec.cardHeight = card[1];
    spec.windowLeft = window[0];
    spec.windowTop = window[1];
    spec.windowWidth = window[2];
    spec.windowHeight = window[3];
    // Positive card sizes keep the divisions in geometryFor from meeting zero. The window may
    // touch the card's edges but not cross them.
    if (!(spec.cardWidth > 0 && spec.cardHeight > 0 && spec.windowWidth > 0 && spec.windowHeight > 0 &&
          spec.windowLeft >= 0 && spec.windowTop >= 0 && spec.windowLeft + spec.windowWidth <= spec.cardWidth &&
          spec.windowTop + spec.windowHeight <= spec.cardHeight)) {
        error = key + ": the window must lie inside the card";
        return false;
    }
    if (v.HasMember("paper")) {
        if (!v["paper"].IsString() || !parseColour(v["paper"].GetString(), spec.paper)) {
            error = key + ": \"paper\" must be a colour \"#rrggbb\"";
            return false;
        }
    }
    if (v.HasMember("borderless")) {
        if (!v["borderless"].IsBool()) {
            error = key + ": \"borderless\" must be true or false";
            return false;
        }
        spec.borderless = v["borderless"].GetBool();
    }
    if (v.HasMember("icon")) {
        // A slash is refused because iconFileName returns this text unchanged as a file name.
        if (!v["icon"].IsString() || std::string(v["icon"].GetString()).find('/') != std::string::npos) {
            error = key + ": \"icon\" must be a file name";
            return false;
        }
        spec.icon = v["icon"].GetString();
    }
    if (v.HasMember("comment")) {
        if (!v["comment"].IsString()) {
            error = key + ": \"comment\" must be a text";
            return false;
        }
        spec.comment = v["comment"].GetString();
    }
    // The seed goes through a double because readNumber writes one, and a double holds each 32-bit
    // integer exactly. It starts from the default, so a missing seed survives the round trip; a
    // fraction is cut off below, 7.9 becoming 7.
    double seed = spec.seed;
    if (!readNumber(v, "mottle", spec.mottle, error, key) || !readNumber(v, "tooth", spec.tooth, error, key) ||
        !readNumber(v, "fibres", spec.fibres, error, key) || !readNumber(v, "emboss", spec.emboss, error, key) ||
        !readNumber(v, "seed", seed, error, key))
        return false;
    spec.seed = uint32_t(seed);
    return true;
}

} // namespace

// Appends to specs in document order without clearing it, so several descriptions can be gathered
// in one list. After a failure the borders read before the bad one are still there, and error
// tells what stopped the reading.
bool parseDescriptions(const std::string& json, std::vector<FrameSpec>& specs, std::string& error) {
    rapidjson::Document doc;
    if (!eng::parseJson(json, doc, &error)) return false;
    if (!doc.IsObject() || !doc.HasMember("borders") || !doc["borders"].IsObject()) {
        error = "not a frame description: expected {\"borders\": {...}}";
        return false;
    }
    for (auto& m : doc["borders"].GetObject()) {
        FrameSpec spec;
        if (!parseSpec(m.name.GetString(), m.value, spec, error)) return false;
        specs.push_back(spec);
    }
    return true;
}

bool readDescriptions(const std::string& path, std::vector<FrameSpec>& specs, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseDescriptions(text, specs, error);
}

const FrameSpec* findSpec(const std::vector<FrameSpec>& specs, const std::string& key) {
    // The first match wins when a key occurs twice. The pointer leads into the caller's vector and
    // is valid only until that vector reallocates or is destroyed; an unknown key gives null.
    for (const FrameSpec& s : specs)
        if (s.key == key) return &s;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The border script

namespace {

std::string number(double v) {
    char buf[32];
    // Ten significant digits without trailing zeros: 88 is written as 88 and 79.5 as 79.5.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

} // namespace

// Joins fixed Lua text with the card's values. The script receives millimetres and divides them
// itself, so its window fractions follow the same formulas as geometryFor, while the picture sizes
// are worked out here and written as whole pixels.
std::string borderScript(const FrameSpec& spec) {
    std::ostringstream s;
    if (!spec.comment.empty()) s << "-- " << spec.comment << "\n";
    s << "-- Written by `framegen script frames.json " << spec.key << "` from the description that the\n"
      << "-- frame pictures are generated from at build time: regenerate it when the description changes.\n"
      << "\n"
      << "-- The card and its window in millimetres, the window measured from the card's top left.\n"
      << "local CARD_W, CARD_H = " << number(spec.cardWidth) << ", " << number(spec.cardHeight) << "\n"
      << "local WINDOW_LEFT, WINDOW_TOP, WINDOW_W, WINDOW_H = " << number(spec.windowLeft) << ", "
      << number(spec.windowTop) << ", " << number(spec.windowWidth) << ", " << number(spec.windowHeight) << "\n"
      << "\n"
      << "-- The frame picture of each render size and its size in pixels.\n"
      << "local FRAMES = {\n";
    for (const SizeKey& k : sizeKeys()) {
        Geometry g = geometryFor(spec, k.longSide);
        // The table keys end in a slash because the script looks them up by rendersize, whose
        // values carry one, as in its fallback "lo/". Only the picture's width and height are
        // taken from the geometry.
        s << "  [\"" << k.name << "/\"] = { file = \"" << frameFileName(k.name) << "\", w = " << g.width
          << ", h = " << g.height << " },\n";
    }
    // The script's wrapper reads borderkey when it is called, not when it is made, so one wrapper
    // can serve several borders. A border with no entry in BORDER_FRAMES just gets the previous
    // function.
    s << "}\n"
      << "\n"
      << "-- Frame pictures of the borders that ran this script, by border key.\n"
      << "BORDER_FRAMES = BORDER_FRAMES or {}\n"
      << "BORDER_FRAMES[borderkey] = FRAMES\n"
      << "\n"
      << "local function loadFrame(frames)\n"
      << "  local frame = frames[rendersize] or frames[\"lo/\"]\n"
      << "  fx:removeTextureFromCache(\"border\")\n"
      << "  if not fx:addTextureToCache(frame.file .. \"$\" .. fx:encryptString(borderkey), \"border\") then\n"
      << "    error(\"border \" .. borderkey .. \": the archive has no readable \" .. frame.file)\n"
      << "  end\n"
      << "  return frame\n"
      << "end\n"
      << "\n"
      << "-- Saving switches the render size through changeRenderSize() without running this script\n"
      << "-- again, so that function must load the frame picture of the new size. It is wrapped once:\n"
      << "-- what was there before still runs, and then a border of this kind loads its frame.\n"
      << "if changeRenderSize ~= borderFrameSizeChange then\n"
      << "  local previous = changeRenderSize\n"
      << "  borderFrameSizeChange = function()\n"
      << "    if previous then\n"
      << "      previous()\n"
      << "    end\n"
      << "    local frames = BORDER_FRAMES[borderkey]\n"
      << "    if frames then\n"
      << "      loadFrame(frames)\n"
      << "    end\n"
      << "  end\n"
      << "  changeRenderSize = borderFrameSizeChange\n"
      << "end\n"
      << "\n"
      << "local frame = loadFrame(FRAMES)\n"
      << "-- The window as fractions of the picture, y from the bottom: the same at every size.\n"
      << "fx:setBorderRect(WINDOW_LEFT / CARD_W, (CARD_H - WINDOW_TOP - WINDOW_H) / CARD_H,\n"
      << "                 WINDOW_W / CARD_W, WINDOW_H / CARD_H)\n"
      << "fx:setBorderSize(frame.w, frame.h)\n";
    return s.str();
}

// ---------------------------------------------------------------------------------------------
// WebP

namespace {

int writeToBytes(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* out = static_cast<eng::Bytes*>(picture->custom_ptr);
    // The encoder may deliver its output in several pieces, so each is appended. Returning 1 tells
    // it to go on; 0 would abort the encoding.
    out->insert(out->end(), data, data + size);
    return 1;
}

} // namespace

// Each failure path returns an empty result, so callers need only test for that. The pixels must
// be RGBA, as the import below reads four bytes per pixel.
eng::Bytes encodeWebP(const eng::Image& image, int quality) {
    eng::Bytes out;
    if (image.empty() || image.format != eng::PixelFormat::RGBA8888) return out;
    WebPConfig config;
    // The preset fills the whole configuration, so it has to come before the single settings
    // below, which it would otherwise overwrite.
    if (!WebPConfigPreset(&config, WEBP_PRESET_PHOTO, float(quality))) return out;
    config.method = 5;
    config.alpha_compression = 1; // lossless alpha: the window stays exactly 0 and the paper 255
    config.alpha_filtering = 2;
    config.alpha_quality = 100;
    config.use_sharp_yuv = 1; // keeps the colour of the paper true right up to the window edge
    // No loop filter: the paper is smooth enough at this quality not to show blocks, and a
    // frame at print size decodes a third faster without it (it is decoded on every print).
    config.filter_strength = 0;
    config.thread_level = 0;  // one thread: identical bytes on every run
    if (!WebPValidateConfig(&config)) return out;

    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return out;
    // The import allocates its buffer from these dimensions, so they must be set before it.
    picture.width = image.width;
    picture.height = image.height;
    // Keeps the imported pixels as ARGB, leaving the conversion to YUV to the encoder, where
    // use_sharp_yuv takes effect. Importing straight to YUV would bypass that setting.
    picture.use_argb = 1;
    if (!WebPPictureImportRGBA(&picture, image.pixels.data(), int(image.rowBytes()))) {
        WebPPictureFree(&picture);
        return out;
    }
    picture.writer = writeToBytes;
    // The writer finds out through this pointer. It is used only during WebPEncode, while the
    // local is still alive.
    picture.custom_ptr = &out;
    bool ok = WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    // The writer may already have appended part of a file when encoding fails; clearing it keeps
    // an empty result the sign of failure.
    if (!ok) out.clear();
    return out;
}

} // namespace framegen
