#pragma once
// Decoded pictures and the codecs: PNG, JPEG and WebP in (chosen by content, never by
// file name), PNG and JPEG out. Every decoder checks the declared dimensions against the
// pixel limit before it allocates, so a hostile header cannot exhaust memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Bytes.h"

namespace eng {

enum class PixelFormat { RGBA8888, L8, LA88 };

int bytesPerPixel(PixelFormat f);

struct Image {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA8888;
    Bytes pixels; // rows top to bottom, tightly packed (width * bytesPerPixel per row)

    bool empty() const { return width <= 0 || height <= 0; }
    size_t rowBytes() const { return size_t(width) * bytesPerPixel(format); }
    uint8_t* row(int y) { return pixels.data() + size_t(y) * rowBytes(); }
    const uint8_t* row(int y) const { return pixels.data() + size_t(y) * rowBytes(); }
};

enum class ImageType { Unknown, PNG, JPEG, WebP };

// Sniffs the container from the first bytes.
ImageType detectImageType(const uint8_t* data, size_t size);

struct DecodeOptions {
    // Pictures with more pixels than this are refused before any pixel memory is taken.
    uint64_t maxPixels = 0; // 0: use the process-wide limit
};

// The process-wide limit (default 100 megapixels); configuration may lower or raise it.
void setImagePixelLimit(uint64_t pixels);
uint64_t imagePixelLimit();

struct DecodeResult {
    std::optional<Image> image;
    std::string error; // set when image is empty: "unknown image format", "image too large: WxH", ...
    // The EXIF orientation tag (1..8) when present (JPEG's APP1 segment, PNG's eXIf chunk,
    // WebP's EXIF chunk), otherwise 1. The pixels are NOT rotated; callers that want upright
    // pictures apply applyOrientation() or draw with it.
    int exifOrientation = 1;
};

// Decodes to RGBA8888 (grey and palette pictures are expanded).
DecodeResult decodeImage(const uint8_t* data, size_t size, const DecodeOptions& options = {});
inline DecodeResult decodeImage(const Bytes& bytes, const DecodeOptions& options = {}) {
    return decodeImage(bytes.data(), bytes.size(), options);
}

// Reads only the header: width and height, without decoding pixels.
bool readImageSize(const uint8_t* data, size_t size, int& width, int& height);

// Rotates/flips an RGBA picture so that an EXIF orientation of `orientation` becomes 1.
Image applyOrientation(const Image& image, int orientation);

// An RGBA picture (straight alpha) at width x height by area averaging: every source pixel
// counts with the share of it that falls into a target pixel, weighted by its alpha, so a
// transparent ground does not darken an edge. Meant for making pictures smaller; larger
// targets repeat pixels.
Image resample(const Image& source, int width, int height);

// An RGBA picture shrunk so that its longer side is at most `longSide` pixels, the aspect
// kept (each side at least one pixel); a copy when it already fits; resampled as above.
Image shrinkToFit(const Image& image, int longSide);

// Encoders. Both take RGBA8888 (JPEG drops alpha); an empty result means failure.
Bytes encodePNG(const Image& image);
Bytes encodeJPEG(const Image& image, int quality = 92);

} // namespace eng
