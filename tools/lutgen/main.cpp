// lutgen: the films' lookup pictures and the pictures made from them.
//
//   lutgen LOOK OUT.png                     the look's 512 x 512 lookup picture
//   lutgen --picture WxH LOOK OUT.png|.jpg  the painted scene through the look (icons, banners)
//   lutgen --picture WxH LOOK OUT --left X  W x H of the scene painted wider, from column X:
//                                           a side of the scene, other subjects than its
//                                           middle (the preset editor's sample photos)
//   lutgen --apply LUT.png PHOTO OUT.png    a photo through a lookup picture, on the CPU
//   lutgen --preview OUT.png PHOTO LOOK...  the photo through several looks side by side,
//                                           three to a row, for judging them by eye; PHOTO
//                                           "@scene" is the painted scene, "@chart" patches
//   lutgen --list                           the looks
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/AtomicWrite.h"
#include "engine/image/Image.h"
#include "engine/image/PaintedScene.h"
#include "lutgen/Lookup.h"

using namespace lutgen;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: lutgen LOOK OUT.png\n"
                 "       lutgen --picture WxH LOOK OUT.png|OUT.jpg [--left X]\n"
                 "       lutgen --apply LUT.png PHOTO OUT.png\n"
                 "       lutgen --preview OUT.png PHOTO LOOK...\n"
                 "       lutgen --list\n");
    return 2;
}

const Look* lookNamed(const std::string& name) {
    const Look* look = findLook(name);
    if (!look) std::fprintf(stderr, "lutgen: no look \"%s\" (see lutgen --list)\n", name.c_str());
    return look;
}

// The stream is not tested after opening: a file that cannot be opened yields no bytes, and the
// empty buffer then picks the message. On failure `image` keeps what it held.
bool readPicture(const std::string& path, eng::Image& image) {
    std::ifstream in(path, std::ios::binary);
    const eng::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodeResult decoded = eng::decodeImage(bytes);
    if (!decoded.image) {
        std::fprintf(stderr, "lutgen: cannot read %s: %s\n", path.c_str(),
                     bytes.empty() ? "no such file" : decoded.error.c_str());
        return false;
    }
    // The orientation is worked into the pixels here because the code after this places pictures
    // by width and height alone.
    image = eng::applyOrientation(*decoded.image, decoded.exifOrientation);
    return true;
}

bool writePicture(const eng::Image& image, const std::string& path) {
    // The match is exact and in lower case, with at least one character before it; "a.JPG" and
    // "a.jpeg" are written as PNG.
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    const eng::Bytes bytes = jpeg ? eng::encodeJPEG(image, 90) : eng::encodePNG(image);
    // An empty buffer counts as a failed encoding and stops before the file is touched.
    if (bytes.empty() || !eng::writeFileAtomically(path, bytes.data(), bytes.size(), eng::Durable::Later)) {
        std::fprintf(stderr, "lutgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Box-filtered reduction to the given width, for previews.
eng::Image shrink(const eng::Image& in, int width) {
    // A picture that is already narrow enough comes back as it is, alpha included; nothing is
    // enlarged.
    if (in.width <= width) return in;
    // 4000 x 3000 at width 480 gives 3000 * 480 / 4000 = 360. The product is taken in 64 bits so
    // that a tall picture cannot overflow it, and the minimum of 1 keeps a very wide strip from
    // vanishing.
    const int height = std::max(1, int(int64_t(in.height) * width / in.width));
    eng::Image out;
    out.width = width;
    out.height = height;
    // The fill makes the result opaque: the loops below write three channels and leave the
    // source's alpha behind.
    out.pixels.assign(size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each box ends where the next begins, so no source pixel is skipped or counted twice.
            // From 1000 to 480 columns, x = 1 covers columns 2 and 3, and x = 12 covers 25 and 26.
            // The lower bound of one pixel keeps n above zero.
            const int x0 = x * in.width / width, x1 = std::max(x0 + 1, (x + 1) * in.width / width);
            const int y0 = y * in.height / height, y1 = std::max(y0 + 1, (y + 1) * in.height / height);
            uint64_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += in.row(sy)[size_t(sx) * 4 + c];
            const uint64_t n = uint64_t(x1 - x0) * (y1 - y0);
            // Adding n / 2 rounds to the nearest value: a sum of 7 over 4 pixels gives 9 / 4 = 2,
            // not 1.
            for (int c = 0; c < 3; ++c) out.row(y)[size_t(x) * 4 + c] = uint8_t((sum[c] + n / 2) / n);
        }
    return out;
}

// Patches for judging a look: a grey ramp, skin of six complexions, primaries and
// secondaries, sky and foliage.
eng::Image paintChart() {
    static const uint8_t patches[][3] = {
        {255, 224, 196}, {234, 192, 160}, {214, 160, 120}, {180, 120, 85}, {141, 85, 58}, {90, 56, 38},
        {200, 40, 40},   {40, 160, 60},   {40, 70, 190},   {60, 180, 200}, {190, 60, 170}, {230, 210, 50},
        {110, 160, 220}, {80, 120, 50},   {240, 240, 240}, {20, 20, 20},   {128, 128, 128}, {200, 150, 40}};
    eng::Image chart;
    chart.width = 480;
    chart.height = 360;
    chart.pixels.assign(size_t(480) * 360 * 4, 255);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 480; ++x) {
            uint8_t* p = chart.row(y) + size_t(x) * 4;
            if (y < 60) {
                // Dividing by 479, the last column, makes the ramp run from exactly 0 to exactly
                // 255.
                p[0] = p[1] = p[2] = uint8_t(x * 255 / 479);
                continue;
            }
            // Below the ramp lie three bands of 100 rows, each with six patches 80 wide. At x =
            // 170, y = 200 the index is 1 * 6 + 2 = 8. The largest is 2 * 6 + 5 = 17, so the table
            // must hold 18 entries for this picture size.
            const int i = ((y - 60) / 100) * 6 + x / 80;
            for (int c = 0; c < 3; ++c) p[c] = patches[i][c];
        }
    return chart;
}

// Needs at least one name, which main's argument count ensures; with none the sheet's width and
// height would come out negative.
int preview(const std::string& output, const std::string& photoPath, const std::vector<std::string>& names) {
    eng::Image photo;
    if (photoPath == "@scene")
        photo = eng::paintScene(480, 360);
    else if (photoPath == "@chart")
        photo = paintChart();
    else if (!readPicture(photoPath, photo))
        return 1;
    // Reducing first means each look is applied to a small picture, and the reduced size becomes
    // the tile size for the whole sheet.
    photo = shrink(photo, 480);
    constexpr int kColumns = 3, kGap = 6;
    const int count = int(names.size());
    // Rounded up, so four looks take (4 + 2) / 3 = 2 rows. Two looks take one row, and the sheet
    // is then only two columns wide.
    const int rows = (count + kColumns - 1) / kColumns;
    const int columns = std::min(count, kColumns);
    eng::Image sheet;
    sheet.width = columns * photo.width + (columns - 1) * kGap;
    sheet.height = rows * photo.height + (rows - 1) * kGap;
    // Opaque white remains visible in the gaps and in the unused cells of the last row.
    sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 255);
    for (int i = 0; i < count; ++i) {
        const Look* look = lookNamed(names[size_t(i)]);
        // One unknown name ends the run before anything is written.
        if (!look) return 1;
        const eng::Image tile = applyLookup(makeLookup(*look), photo);
        // With tiles of 480 x 360, the fifth look (i = 4) goes to column 1, row 1, at (486, 366).
        const int ox = (i % kColumns) * (photo.width + kGap), oy = (i / kColumns) * (photo.height + kGap);
        for (int y = 0; y < tile.height; ++y)
            std::copy(tile.row(y), tile.row(y) + tile.rowBytes(), sheet.row(oy + y) + size_t(ox) * 4);
    }
    return writePicture(sheet, output) ? 0 : 1;
}

// The trailing %c catches leftovers: "640x480" converts two items, "640x480px" three and is
// refused. The outputs may have changed even when the result is false.
bool parseSize(const std::string& text, int& width, int& height) {
    char extra = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0 &&
           width <= 8192 && height <= 8192;
}

} // namespace

// Columns [left, left + width) of the scene painted left + width wide: the scene's middle
// is where the wide picture's middle is, so the crop shows what stands to its side.
eng::Image sideOfScene(int width, int height, int left) {
    const eng::Image wide = eng::paintScene(left + width, height);
    eng::Image out;
    out.width = width;
    out.height = height;
    out.format = wide.format;
    out.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(wide.pixels.data() + (size_t(y) * size_t(wide.width) + size_t(left)) * 4, size_t(width) * 4,
                    out.pixels.data() + size_t(y) * size_t(width) * 4);
    return out;
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
        for (const Look& look : allLooks()) std::printf("%-12s %s\n", look.name.c_str(), look.summary.c_str());
        return 0;
    }
    if (args.size() == 4 && args[0] == "--picture") {
        int width = 0, height = 0;
        if (!parseSize(args[1], width, height)) return usage();
        const Look* look = lookNamed(args[2]);
        if (!look) return 1;
        return writePicture(applyLookup(makeLookup(*look), eng::paintScene(width, height)), args[3]) ? 0 : 1;
    }
    if (args.size() == 6 && args[0] == "--picture" && args[4] == "--left") {
        int width = 0, height = 0, left = -1;
        char extra = 0;
        if (!parseSize(args[1], width, height) || std::sscanf(args[5].c_str(), "%d%c", &left, &extra) != 1 || left < 0 ||
            left > 8192)
            return usage();
        const Look* look = lookNamed(args[2]);
        if (!look) return 1;
        return writePicture(applyLookup(makeLookup(*look), sideOfScene(width, height, left)), args[3]) ? 0 : 1;
    }
    if (args.size() == 4 && args[0] == "--apply") {
        eng::Image lut, photo;
        if (!readPicture(args[1], lut) || !readPicture(args[2], photo)) return 1;
        if (!isLookup(lut)) {
            std::fprintf(stderr, "lutgen: %s is not a 512 x 512 lookup picture\n", args[1].c_str());
            return 1;
        }
        return writePicture(applyLookup(lut, photo), args[3]) ? 0 : 1;
    }
    if (args.size() >= 4 && args[0] == "--preview")
        return preview(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    if (args.size() == 2 && args[0].rfind("--", 0) != 0) {
        const Look* look = lookNamed(args[0]);
        if (!look) return 1;
        return writePicture(makeLookup(*look), args[1]) ? 0 : 1;
    }
    return usage();
}
