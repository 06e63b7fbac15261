/*
 * Packs small pictures into one sheet and writes it with a JSON index. Control starts in run,
 * which parses the arguments, decodes the inputs, hands them to pack, and writes the encoded sheet
 * and then the index. Inside pack the frames are checked and sorted, shelfLayout is tried at
 * several widths, and blitWithBleed copies the pixels into the best layout. Cell sizes, cell
 * positions and placements share the input index; only `order` holds the sorted sequence. Failures
 * in packing travel as text in Sheet::error to run, which returns 2 for a bad command line and 1
 * for failed work.
 */
#include "atlas/Atlas.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <set>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/files/AtomicWrite.h"

namespace atlas {

namespace {

// The outcome of one trial width. The size is the extent the cells really use, which can be less
// than the width tried.
struct Layout {
    int width = 0, height = 0;
    std::vector<int> cellX, cellY; // top-left of each frame's padded cell, by input index
};

// Shelves of a fixed width, filled left to right with cells sorted tallest first.
bool shelfLayout(const std::vector<int>& order, const std::vector<int>& cw, const std::vector<int>& ch, int width,
                 int maxSize, Layout& out) {
    out = Layout{};
    out.cellX.assign(cw.size(), 0);
    out.cellY.assign(cw.size(), 0);
    // x and y are the next free corner, shelf the height of the current row. Cells 30x20, 30x10
    // and 30x10 at width 64 land at (0,0), (30,0) and, since 60 + 30 > 64, (0,20), which gives a
    // sheet of 60 x 30.
    int x = 0, y = 0, shelf = 0;
    for (int i : order) {
        if (x > 0 && x + cw[i] > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        out.cellX[i] = x;
        out.cellY[i] = y;
        x += cw[i];
        shelf = std::max(shelf, ch[i]);
        out.width = std::max(out.width, x);
    }
    // y is still the top of the last shelf, so that shelf's height has yet to be added.
    out.height = y + shelf;
    return out.width <= maxSize && out.height <= maxSize;
}

// Fills the whole padded cell whose top-left is (cellX, cellY). Nothing is bounds-checked here:
// the layout must keep the cell inside the sheet, and both pictures must have four bytes a pixel.
// With padding 2 a row ABC becomes AAABCCC.
void blitWithBleed(eng::Image& sheet, const eng::Image& frame, int cellX, int cellY, int pad) {
    const int w = frame.width, h = frame.height;
    const int cw = w + 2 * pad;
    for (int r = 0; r < h; ++r) {
        uint8_t* dst = sheet.row(cellY + pad + r) + size_t(cellX) * 4;
        const uint8_t* src = frame.row(r);
        for (int i = 0; i < pad; ++i) std::memcpy(dst + size_t(i) * 4, src, 4);
        std::memcpy(dst + size_t(pad) * 4, src, size_t(w) * 4);
        for (int i = 0; i < pad; ++i) std::memcpy(dst + size_t(pad + w + i) * 4, src + size_t(w - 1) * 4, 4);
    }
    // The rows above and below repeat the first and last padded rows, corners included.
    const uint8_t* top = sheet.row(cellY + pad) + size_t(cellX) * 4;
    const uint8_t* bottom = sheet.row(cellY + pad + h - 1) + size_t(cellX) * 4;
    // This must follow the loop above, because it copies rows that are already padded at the
    // sides. With padding 2, rows 0 and 1 of the cell copy row 2, and rows h + 2 and h + 3 copy
    // row h + 1.
    for (int i = 0; i < pad; ++i) {
        std::memcpy(sheet.row(cellY + i) + size_t(cellX) * 4, top, size_t(cw) * 4);
        std::memcpy(sheet.row(cellY + pad + h + i) + size_t(cellX) * 4, bottom, size_t(cw) * 4);
    }
}

// An empty file counts as read and leaves `out` empty, so judging it is left to the decoder.
bool readFile(const std::string& path, eng::Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Takes digits only, so a sign or a space is refused. Six characters at most keep the value within
// 999999, which cannot overflow an int. `out` is untouched on failure.
bool parseInt(const std::string& text, int& out) {
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

// Every failure returns before the image or placements are filled, so a sheet with an error holds
// neither.
Sheet pack(const std::vector<Frame>& frames, const Options& options) {
    Sheet sheet;
    if (frames.empty()) {
        sheet.error = "no pictures to pack";
        return sheet;
    }
    if (options.padding < 0 || options.maxSize <= 0) {
        sheet.error = "bad padding or size limit";
        return sheet;
    }
    const int pad = options.padding;
    const size_t n = frames.size();
    std::vector<int> cw(n), ch(n);
    std::set<std::string> names;
    int widest = 0;
    for (size_t i = 0; i < n; ++i) {
        const Frame& f = frames[i];
        // blitWithBleed reads whole rows unchecked, so a buffer shorter than its stated size has
        // to be stopped here.
        if (f.image.empty() || f.image.format != eng::PixelFormat::RGBA8888 ||
            f.image.pixels.size() < f.image.rowBytes() * size_t(f.image.height)) {
            sheet.error = f.name + ": not an RGBA picture";
            return sheet;
        }
        // Names are the keys of the index, and they also break ties in the sort below, so both
        // rely on their being unique.
        if (!names.insert(f.name).second) {
            sheet.error = f.name + ": two pictures of the same name";
            return sheet;
        }
        cw[i] = f.image.width + 2 * pad;
        ch[i] = f.image.height + 2 * pad;
        // Ensures that each trial width below can hold any single cell.
        if (cw[i] > options.maxSize || ch[i] > options.maxSize) {
            sheet.error = f.name + ": larger than a sheet of " + std::to_string(options.maxSize) + " pixels";
            return sheet;
        }
        widest = std::max(widest, cw[i]);
    }

    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // std::sort is not stable, so the final comparison by name is what makes equal-sized frames
    // independent of input order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (ch[a] != ch[b]) return ch[a] > ch[b];
        if (cw[a] != cw[b]) return cw[a] > cw[b];
        return frames[a].name < frames[b].name;
    });

    // Shelf widths to try: the widest cell, every power of two above it, and the limit. The
    // smallest sheet wins; among equal areas the squarer one.
    std::vector<int> widths{widest};
    // With a widest cell of 100 and a limit of 2048 the trials are 100, 128, 256, 512, 1024 and
    // 2048.
    for (int w = 64; w < options.maxSize; w *= 2)
        if (w > widest) widths.push_back(w);
    widths.push_back(options.maxSize);

    Layout best;
    bool found = false;
    for (int w : widths) {
        Layout layout;
        if (!shelfLayout(order, cw, ch, w, options.maxSize, layout)) continue;
        // Widened before multiplying, since a large size limit allows areas beyond an int. At
        // equal area 64 x 64 beats 128 x 32, as its longer side is shorter; a full tie keeps the
        // earlier trial.
        const long long area = 1LL * layout.width * layout.height;
        const long long bestArea = 1LL * best.width * best.height;
        const int side = std::max(layout.width, layout.height), bestSide = std::max(best.width, best.height);
        if (!found || area < bestArea || (area == bestArea && side < bestSide)) {
            best = layout;
            found = true;
        }
    }
    if (!found) {
        sheet.error = "the pictures do not fit in a sheet of " + std::to_string(options.maxSize) + " x " +
                      std::to_string(options.maxSize) + " pixels; split them over several sheets";
        return sheet;
    }

    sheet.image.width = best.width;
    sheet.image.height = best.height;
    sheet.image.format = eng::PixelFormat::RGBA8888;
    // Zero bytes leave the space outside the cells fully transparent. Width and format are set
    // first because rowBytes is asked of this same image.
    sheet.image.pixels.assign(sheet.image.rowBytes() * size_t(best.height), 0);
    sheet.placements.resize(n);
    for (size_t i = 0; i < n; ++i) {
        blitWithBleed(sheet.image, frames[i].image, best.cellX[i], best.cellY[i], pad);
        // The placement skips the padding: a cell at (40, 0) with padding 2 is recorded at (42,
        // 2).
        sheet.placements[i] = {frames[i].name, best.cellX[i] + pad, best.cellY[i] + pad, frames[i].image.width,
                               frames[i].image.height};
    }
    return sheet;
}

std::string indexJSON(const std::string& textureName, const std::vector<Placement>& placements) {
    // Holds pointers into `placements`, valid for this call only. A repeated name would keep just
    // its last placement; pack refuses such input.
    std::map<std::string, const Placement*> sorted;
    for (const Placement& p : placements) sorted[p.name] = &p;
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    w.Key("texture");
    w.String(textureName.c_str(), rapidjson::SizeType(textureName.size()));
    w.Key("frames");
    w.StartObject();
    for (const auto& [name, p] : sorted) {
        w.Key(name.c_str(), rapidjson::SizeType(name.size()));
        w.StartObject();
        w.Key("x");
        w.Int(p->x);
        w.Key("y");
        w.Int(p->y);
        w.Key("w");
        w.Int(p->w);
        w.Key("h");
        w.Int(p->h);
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

int run(const std::vector<std::string>& args, std::ostream& err) {
    const char* usage = "usage: atlas --output DIR/NAME.json [--texture FILE] [--max-size N] [--padding N] PICTURE...\n";
    std::string output, texture;
    Options options;
    std::vector<std::string> inputs;
    auto badUsage = [&] {
        err << usage;
        return 2;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the value is not seen again as a picture. It fails
        // when the option is the last argument, and otherwise takes the next one whatever it looks
        // like.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--output") {
            if (!value(output)) return badUsage();
        } else if (a == "--texture") {
            if (!value(texture)) return badUsage();
        } else if (a == "--max-size" || a == "--padding") {
            int n = 0;
            if (!value(v) || !parseInt(v, n)) return badUsage();
            (a == "--padding" ? options.padding : options.maxSize) = n;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            err << "atlas: unknown option " << a << "\n";
            return badUsage();
        } else {
            // A single leading dash does not mark an option, so "-x.png" is a picture.
            inputs.push_back(a);
        }
    }
    if (output.empty() || inputs.empty()) return badUsage();

    const std::filesystem::path jsonPath(output);
    // "out/ui.json" gives "ui.png".
    if (texture.empty()) texture = jsonPath.stem().string() + ".png";
    if (texture.find('/') != std::string::npos) {
        err << "atlas: --texture is a file name beside the index, not a path\n";
        return 2;
    }

    std::vector<Frame> frames;
    frames.reserve(inputs.size());
    for (const std::string& path : inputs) {
        eng::Bytes bytes;
        if (!readFile(path, bytes)) {
            err << "atlas: cannot read " << path << "\n";
            return 1;
        }
        eng::DecodeResult decoded = eng::decodeImage(bytes);
        if (!decoded.image) {
            err << "atlas: " << path << ": " << decoded.error << "\n";
            return 1;
        }
        // Only the file name is kept, so "a/x.png" and "b/x.png" clash and pack reports them.
        frames.push_back({std::filesystem::path(path).filename().string(), std::move(*decoded.image)});
    }

    Sheet sheet = pack(frames, options);
    if (!sheet.ok()) {
        err << "atlas: " << sheet.error << "\n";
        return 1;
    }
    eng::Bytes png = eng::encodePNG(sheet.image);
    if (png.empty()) {
        err << "atlas: cannot encode the sheet\n";
        return 1;
    }
    const std::filesystem::path texturePath = jsonPath.parent_path() / texture;
    const std::string json = indexJSON(texture, sheet.placements);
    // The picture first: an index must never name a sheet that is not there. Whole files
    // renamed into place, so that a failed run never leaves a truncated sheet that a later
    // build would take for finished.
    std::string error;
    // The || stops at the first failure, so the index is not written when the picture could not
    // be.
    if (!eng::writeFileAtomically(texturePath.string(), png, eng::Durable::Later, &error) ||
        !eng::writeFileAtomically(jsonPath.string(), json, eng::Durable::Later, &error)) {
        err << "atlas: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace atlas
