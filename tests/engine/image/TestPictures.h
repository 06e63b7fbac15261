#pragma once
// Pictures made in the tests: deterministic patterns, encoders for the colour types our own
// encoder does not write, and the byte surgery that crafts hostile headers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace test_pictures {

// RGBA with a pattern that is unique per pixel; `noise` adds a seeded texture so that
// compressed data is large enough to cut in the middle.
eng::Image makePattern(int width, int height, bool noise = false);

struct PngSpec {
    int width = 0, height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;    // packed as libpng expects for colorType/bitDepth
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> trns;    // palette alphas
};
eng::Bytes writePng(const PngSpec& spec);

// A CMYK JPEG written by libjpeg (which adds the Adobe marker), every pixel the same.
eng::Bytes writeCmykJpeg(int width, int height, const uint8_t cmyk[4]);

// The signature and an IHDR chunk (with a correct CRC) declaring width x height, and nothing else.
eng::Bytes pngHeaderOnly(uint32_t width, uint32_t height);
// Rewrites the frame size in the SOF marker of an encoded JPEG.
void patchJpegSize(eng::Bytes& jpeg, uint16_t width, uint16_t height);
// Inserts an APP1 segment right after SOI.
void insertApp1(eng::Bytes& jpeg, const std::vector<uint8_t>& payload);
// An "Exif\0\0" payload whose IFD0 holds an unrelated tag and then the orientation tag.
std::vector<uint8_t> exifPayload(bool bigEndian, uint16_t orientation);

uint32_t crc32(const uint8_t* data, size_t size);

} // namespace test_pictures
