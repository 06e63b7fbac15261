#pragma once
// Inside the image module: the one libjpeg compressor behind encodeJPEG and the banded
// encoder, so that both write the same stream for the same rows.
#include <cstddef>
#include <cstdint>

#include "engine/base/Bytes.h"
#include "engine/image/Image.h"

namespace eng::jpeg {

// libjpeg's JPEG_MAX_DIMENSION, without its header (Image.cpp checks that they agree).
inline constexpr int kMaxDimension = 65500;

// `height` rows of `width` pixels, `rowBytes` apart, as one baseline JPEG: 4:2:0, the standard
// Huffman tables. RGBA8888 (alpha ignored) or L8; empty on failure.
Bytes encodeRows(const uint8_t* pixels, size_t rowBytes, int width, int height, PixelFormat format, int quality);

} // namespace eng::jpeg
