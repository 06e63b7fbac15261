/*
 * Builds test input in memory: patterned RGBA pictures, PNG and JPEG files written through libpng
 * and libjpeg, and headers or segments assembled byte by byte. For a bare PNG header, put32 and
 * crc32 supply the fields of a chunk that passes its checksum; for EXIF, exifPayload makes the
 * bytes that insertApp1 wraps in a segment. No state is kept between calls.
 */
#include "TestPictures.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace test_pictures {

eng::Image makePattern(int width, int height, bool noise) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    uint32_t state = 12345; // fixed seed: the same picture in every run
    for (int y = 0; y < height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            // The generator steps once per pixel even without noise. The texture comes from its
            // top byte because the low bits of such a generator repeat after short cycles.
            state = state * 1103515245u + 12345u;
            const uint8_t n = noise ? uint8_t(state >> 24) : 0;
            // Red and green run from 0 to 255 along the sides, and a side of 1 divides by 1
            // instead of 0. The noise flips only the low six bits, so the gradient's top two bits
            // survive.
            p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1)) ^ (n & 0x3F);
            p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1)) ^ (n & 0x3F);
            p[2] = uint8_t((x + y) * 7);
            p[3] = uint8_t(255 - ((x * 3 + y) & 0x7F));
        }
    }
    return image;
}

namespace {

void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<eng::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A libpng error jumps back to the setjmp and yields false. The jump runs no destructors, so the
// vectors live in the caller and this function holds only plain data.
bool writePngRows(png_structp png, png_infop info, const PngSpec* spec, eng::Bytes* out, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, nullptr);
    png_set_IHDR(png, info, uint32_t(spec->width), uint32_t(spec->height), spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty()) {
        png_color palette[256];
        const size_t count = spec->palette.size() / 3;
        for (size_t i = 0; i < count && i < 256; ++i)
            palette[i] = {spec->palette[i * 3], spec->palette[i * 3 + 1], spec->palette[i * 3 + 2]};
        png_set_PLTE(png, info, palette, int(count));
    }
    if (!spec->trns.empty()) png_set_tRNS(png, info, spec->trns.data(), int(spec->trns.size()), nullptr);
    // Writes out the chunks set so far, so the palette and its alphas must come before it. The
    // image call after it makes the interlace passes itself, which is why it needs every row at
    // once.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

eng::Bytes writePng(const PngSpec& spec) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Rows carry no padding, so the stride follows from the total: height must not be zero. Ten
    // pixels at 1 bit take 2 bytes.
    const size_t rowBytes = spec.rows.size() / size_t(spec.height);
    std::vector<png_bytep> rows(size_t(spec.height));
    for (int y = 0; y < spec.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(spec.rows.data()) + y * rowBytes;
    eng::Bytes out;
    const bool ok = writePngRows(png, info, &spec, &out, rows.data());
    // Released before the throw, so that a failed write frees them too.
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("test PNG could not be written");
    return out;
}

eng::Bytes writeCmykJpeg(int width, int height, const uint8_t cmyk[4]) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors); // valid input only: libjpeg's default exits on error
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // Picks its defaults from in_color_space, so the input fields must be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) std::memcpy(&row[size_t(x) * 4], cmyk, 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocates the buffer and leaves freeing it to the caller; size is final only
    // after jpeg_finish_compress.
    eng::Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

namespace {
void put32(eng::Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
} // namespace

eng::Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
    eng::Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put32(out, 13);
    const size_t typeAt = out.size();
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    put32(out, width);
    put32(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    // The CRC covers the type and the 13 data bytes, 17 in all, but not the length field before
    // them.
    put32(out, crc32(out.data() + typeAt, out.size() - typeAt));
    return out;
}

void patchJpegSize(eng::Bytes& jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // Takes the first baseline or progressive frame marker. A side of 60000 is 0xEA60, stored
        // as EA then 60; the compressed data stays as it was.
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // FFCx, length (2), precision (1), height (2), width (2)
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return;
        }
    }
    throw std::runtime_error("no SOF marker");
}

void insertApp1(eng::Bytes& jpeg, const std::vector<uint8_t>& payload) {
    // The length field counts its own two bytes but not the marker: 44 payload bytes give 46. It
    // has 16 bits, so a payload may hold at most 65533.
    const size_t length = payload.size() + 2;
    eng::Bytes segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
}

std::vector<uint8_t> exifPayload(bool bigEndian, uint16_t orientation) {
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](uint16_t v) {
        if (bigEndian) out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
        else out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto put32v = [&](uint32_t v) {
        put16(bigEndian ? uint16_t(v >> 16) : uint16_t(v));
        put16(bigEndian ? uint16_t(v) : uint16_t(v >> 16));
    };
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    // The offset counts from the byte-order letters at payload byte 6, so IFD0 begins at payload
    // byte 14.
    put32v(8); // IFD0 right after the header
    put16(2);
    // ImageWidth (LONG) first, so the reader has to walk past an entry.
    put16(0x0100); put16(4); put32v(1); put32v(640);
    // A SHORT fills only half of the four-byte value field, so a zero pads the entry to 12 bytes.
    put16(0x0112); put16(3); put32v(1); put16(orientation); put16(0);
    put32v(0);
    return out;
}

} // namespace test_pictures
