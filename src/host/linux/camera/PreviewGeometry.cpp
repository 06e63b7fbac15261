#include "host/linux/camera/PreviewGeometry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace linuxhost {

namespace {
int evenUp(int64_t v) { return int((v + 1) & ~int64_t(1)); }
int ceilDiv(int64_t a, int64_t b) { return int((a + b - 1) / b); }
// The part of `side` that a zoom shows, even and at least 2.
int zoomedSide(int side, double zoom) { return std::max(2, int(side / std::max(zoom, 1.0)) & ~1); }

// Which source index each of `count` output indices samples from a window of `window` indices
// starting at `start`: the window stretched over the output, nearest sample.
std::vector<int> sampleIndices(int count, int window, int start) {
    std::vector<int> at(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) at[size_t(i)] = start + int(int64_t(i) * window / count);
    return at;
}
} // namespace

PreviewCrop previewCrop(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight, double zoom, bool mirror) {
    const int64_t sw = sourceWidth, sh = sourceHeight;
    const int viewW = frameHeight, viewH = frameWidth; // the quarter turn
    PreviewCrop c;
    if (sw * viewH >= sh * viewW) { // at least as wide as the window: the heights match
        c.scaledHeight = viewH;
        c.scaledWidth = evenUp(ceilDiv(sw * viewH, sh));
    } else {
        c.scaledWidth = viewW;
        c.scaledHeight = evenUp(ceilDiv(sh * viewW, sw));
    }
    c.windowWidth = zoom > 1 ? zoomedSide(viewW, zoom) : viewW;
    c.windowHeight = zoom > 1 ? zoomedSide(viewH, zoom) : viewH;
    c.cropX = ((c.scaledWidth - c.windowWidth) / 2) & ~1;
    c.cropY = ((c.scaledHeight - c.windowHeight) / 2) & ~1;
    c.mirror = mirror;
    return c;
}

eng::Image zoomCrop(const eng::Image& picture, double zoom) {
    if (zoom <= 1 || picture.empty()) return picture;
    const int w = std::max(1, int(picture.width / zoom)), h = std::max(1, int(picture.height / zoom));
    const int x0 = (picture.width - w) / 2, y0 = (picture.height - h) / 2;
    const size_t bpp = size_t(eng::bytesPerPixel(picture.format));
    eng::Image cut;
    cut.format = picture.format;
    cut.width = w, cut.height = h;
    cut.pixels.resize(size_t(w) * h * bpp);
    for (int y = 0; y < h; ++y) std::memcpy(cut.row(y), picture.row(y0 + y) + size_t(x0) * bpp, size_t(w) * bpp);
    return cut;
}

void cropTurnNv21(const uint8_t* y, int yStride, const uint8_t* vu, int vuStride, const PreviewCrop& crop,
                  int frameWidth, int frameHeight, uint8_t* out) {
    // Frame pixel (x, r) shows the stretched window's pixel (frameHeight - 1 - r, x): the
    // window's left column becomes the frame's bottom row. Mirrored, it shows (r, x).
    const auto columnOf = [&](int r, int rows) { return crop.mirror ? r : rows - 1 - r; };
    const std::vector<int> columns = sampleIndices(frameHeight, crop.windowWidth, crop.cropX);
    const std::vector<int> rows = sampleIndices(frameWidth, crop.windowHeight, crop.cropY);
    for (int r = 0; r < frameHeight; ++r) {
        const int column = columns[size_t(columnOf(r, frameHeight))];
        uint8_t* o = out + size_t(r) * frameWidth;
        for (int x = 0; x < frameWidth; ++x) o[x] = y[size_t(rows[size_t(x)]) * yStride + column];
    }
    uint8_t* o = out + size_t(frameWidth) * frameHeight;
    const int cw = frameWidth / 2, ch = frameHeight / 2;
    const std::vector<int> chromaColumns = sampleIndices(ch, crop.windowWidth / 2, crop.cropX / 2);
    const std::vector<int> chromaRows = sampleIndices(cw, crop.windowHeight / 2, crop.cropY / 2);
    for (int r = 0; r < ch; ++r) {
        const int column = chromaColumns[size_t(columnOf(r, ch))];
        for (int x = 0; x < cw; ++x, o += 2) {
            const uint8_t* s = vu + size_t(chromaRows[size_t(x)]) * vuStride + 2 * column;
            o[0] = s[0], o[1] = s[1];
        }
    }
}

} // namespace linuxhost
