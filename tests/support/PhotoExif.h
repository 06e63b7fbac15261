#pragma once
// EXIF blocks put into photos the tests make, where each format keeps them: a JPEG's APP1
// segment, a PNG's eXIf chunk, a WebP's EXIF chunk (which needs the extended file layout).
// Header only, like MakePicture.h.
#include <cstdint>
#include <string>

#include "engine/base/Bytes.h"

namespace testing_support {

// A little-endian TIFF block whose first IFD holds the camera's make (when given) and the
// orientation; `exifHeader` puts JPEG's "Exif\0\0" before it, as some writers also do in WebP.
inline eng::Bytes exifBlock(int orientation, const std::string& make = "", bool exifHeader = false) {
    eng::Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](unsigned v) { tiff.push_back(uint8_t(v)), tiff.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
    const unsigned entries = make.empty() ? 1 : 2;
    put16(entries);
    const unsigned makeLength = unsigned(make.size() + 1), makeOffset = 8 + 2 + entries * 12 + 4;
    if (!make.empty()) put16(0x010F), put16(2), put32(makeLength), put32(makeOffset); // ASCII, beyond the IFD
    put16(0x0112), put16(3), put32(1), put16(unsigned(orientation)), put16(0);
    put32(0); // no next IFD
    if (!make.empty()) {
        tiff.insert(tiff.end(), make.begin(), make.end());
        tiff.push_back(0);
    }
    if (exifHeader) tiff.insert(tiff.begin(), {'E', 'x', 'i', 'f', 0, 0});
    return tiff;
}

// The JPEG with an APP1 segment holding `tiff` right after its SOI.
inline eng::Bytes jpegWithExif(const eng::Bytes& jpeg, const eng::Bytes& tiff) {
    eng::Bytes app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    app1[2] = uint8_t((app1.size() - 2) >> 8), app1[3] = uint8_t((app1.size() - 2) & 0xFF);
    // Reserved first: GCC 12 sees the growth from two bytes as out of bounds when inlined.
    eng::Bytes out;
    out.reserve(jpeg.size() + app1.size());
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline uint32_t pngCrc(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The PNG with an eXIf chunk holding `block`, after IHDR or (as older writers put it) just
// before IEND.
inline eng::Bytes pngWithExif(const eng::Bytes& png, const eng::Bytes& block, bool afterImageData = false) {
    auto put32 = [](eng::Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    };
    eng::Bytes chunk;
    put32(chunk, uint32_t(block.size()));
    chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
    chunk.insert(chunk.end(), block.begin(), block.end());
    put32(chunk, pngCrc(chunk.data() + 4, chunk.size() - 4));
    const size_t at = afterImageData ? png.size() - 12 : 8 + 25; // IEND is 12 bytes, IHDR 25
    eng::Bytes out(png.begin(), png.begin() + ptrdiff_t(at));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + ptrdiff_t(at), png.end());
    return out;
}

// A simple WebP file (one VP8 or VP8L chunk) of width x height rewritten in the extended
// layout: a VP8X chunk announcing EXIF, the picture's chunk, then an EXIF chunk with `block`.
inline eng::Bytes webpWithExif(const eng::Bytes& webp, int width, int height, const eng::Bytes& block) {
    auto put24 = [](eng::Bytes& b, uint32_t v) {
        for (int s = 0; s < 24; s += 8) b.push_back(uint8_t(v >> s));
    };
    auto put32 = [](eng::Bytes& b, uint32_t v) {
        for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
    };
    eng::Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    put32(out, 10);
    out.insert(out.end(), {0x08, 0, 0, 0}); // flags: EXIF
    put24(out, uint32_t(width - 1));
    put24(out, uint32_t(height - 1));
    out.insert(out.end(), webp.begin() + 12, webp.end());
    out.insert(out.end(), {'E', 'X', 'I', 'F'});
    put32(out, uint32_t(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    if (block.size() % 2) out.push_back(0);
    const uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    return out;
}

} // namespace testing_support
