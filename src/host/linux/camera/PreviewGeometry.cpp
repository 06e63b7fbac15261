#include "host/linux/camera/PreviewGeometry.h"

namespace linuxhost {

namespace {
int evenUp(int64_t v) { return int((v + 1) & ~int64_t(1)); }
int ceilDiv(int64_t a, int64_t b) { return int((a + b - 1) / b); }
} // namespace

PreviewCrop previewCrop(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight) {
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
    c.cropX = ((c.scaledWidth - viewW) / 2) & ~1;
    c.cropY = ((c.scaledHeight - viewH) / 2) & ~1;
    return c;
}

void cropTurnNv21(const uint8_t* y, int yStride, const uint8_t* vu, int vuStride, const PreviewCrop& crop,
                  int frameWidth, int frameHeight, uint8_t* out) {
    // Frame pixel (x, r) shows window pixel (frameHeight - 1 - r, x): the window's left column
    // becomes the frame's bottom row.
    for (int r = 0; r < frameHeight; ++r) {
        const int column = crop.cropX + frameHeight - 1 - r;
        uint8_t* o = out + size_t(r) * frameWidth;
        for (int x = 0; x < frameWidth; ++x) o[x] = y[size_t(crop.cropY + x) * yStride + column];
    }
    uint8_t* o = out + size_t(frameWidth) * frameHeight;
    const int cw = frameWidth / 2, ch = frameHeight / 2;
    for (int r = 0; r < ch; ++r) {
        const int column = crop.cropX / 2 + ch - 1 - r;
        for (int x = 0; x < cw; ++x, o += 2) {
            const uint8_t* s = vu + size_t(crop.cropY / 2 + x) * vuStride + 2 * column;
            o[0] = s[0], o[1] = s[1];
        }
    }
}

} // namespace linuxhost
