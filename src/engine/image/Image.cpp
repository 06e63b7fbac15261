// Sections: limits and sniffing · EXIF orientation · PNG · JPEG · WebP · sizes · resampling · orientation.
//
// libpng and libjpeg report errors by longjmp. Every function that calls setjmp below keeps
// only plain values and pointers in its frame; the buffers it fills (pixels, row pointers,
// output bytes) are owned by its caller, so no destructor is ever skipped by a jump.
#include "engine/image/Image.h"

#include "engine/image/JpegRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <webp/decode.h>

namespace eng {

// ---------------------------------------------------------------------------------------------
// Limits and sniffing

namespace {

std::atomic<uint64_t> gPixelLimit{uint64_t(100) * 1000 * 1000};

// PNG allows 2^31-1 per side, but nothing we show or save comes near 65535; beyond that a
// header is hostile or broken.
constexpr uint32_t kMaxPngSide = 65535;

uint32_t readBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::string dimensionsText(uint64_t w, uint64_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// Empty when a picture of w x h may be decoded under `limit`.
std::string checkDimensions(uint64_t w, uint64_t h, uint64_t limit, uint64_t maxSide) {
    if (w == 0 || h == 0) return "invalid image dimensions: " + dimensionsText(w, h);
    if (w > maxSide || h > maxSide || w * h > limit) return "image too large: " + dimensionsText(w, h);
    return {};
}

uint64_t effectiveLimit(const DecodeOptions& options) {
    return options.maxPixels ? options.maxPixels : gPixelLimit.load();
}

// Sizes the pixel buffer of a fresh RGBA picture; false when memory is short.
bool allocateRGBA(Image& image, uint32_t w, uint32_t h) {
    image.width = int(w);
    image.height = int(h);
    image.format = PixelFormat::RGBA8888;
    try {
        image.pixels.resize(size_t(w) * h * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

int bytesPerPixel(PixelFormat f) {
    switch (f) {
    case PixelFormat::RGBA8888: return 4;
    case PixelFormat::L8: return 1;
    case PixelFormat::LA88: return 2;
    }
    return 4;
}

void setImagePixelLimit(uint64_t pixels) { gPixelLimit.store(pixels); }
uint64_t imagePixelLimit() { return gPixelLimit.load(); }

ImageType detectImageType(const uint8_t* data, size_t size) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data) return ImageType::Unknown;
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return ImageType::PNG;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageType::JPEG;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return ImageType::WebP;
    return ImageType::Unknown;
}

// ---------------------------------------------------------------------------------------------
// EXIF orientation, the same in every container

namespace {

uint16_t read16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t read32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The orientation tag (0x0112) of IFD0 in a TIFF block, the form EXIF takes in every
// container; 0 when absent or broken.
int tiffOrientation(const uint8_t* tiff, size_t tiffSize) {
    if (tiffSize < 8) return 0;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I') bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M') bigEndian = true;
    else return 0;
    if (read16(tiff + 2, bigEndian) != 42) return 0;
    const uint32_t ifd = read32(tiff + 4, bigEndian);
    if (ifd > tiffSize || tiffSize - ifd < 2) return 0;
    const uint16_t count = read16(tiff + ifd, bigEndian);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = size_t(ifd) + 2 + size_t(i) * 12;
        if (at + 12 > tiffSize) return 0;
        const uint8_t* entry = tiff + at;
        if (read16(entry, bigEndian) != 0x0112) continue;
        const uint16_t type = read16(entry + 2, bigEndian);
        if (type != 3 || read32(entry + 4, bigEndian) < 1) return 0; // SHORT, inline in the value field
        const int value = read16(entry + 8, bigEndian);
        return value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}

// JPEG's APP1 payload, and WebP's EXIF chunk as some writers make it, put "Exif\0\0" before
// the TIFF block; PNG's eXIf chunk holds the block alone.
int exifOrientation(const uint8_t* data, size_t size) {
    if (size < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) return 0;
    return tiffOrientation(data + 6, size - 6);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PNG

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    char message[256];
};

void pngError(png_structp png, png_const_charp text) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", text ? text : "error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->size - src->pos < length) png_error(png, "truncated file");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

bool pngReadHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// Expands every colour type to 8-bit RGBA and reads all rows (interlaced too).
bool pngReadPixels(png_structp png, png_infop info, png_bytepp rows, size_t expectedRowBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != expectedRowBytes) png_error(png, "unexpected row layout");
    png_read_image(png, rows);
    return true;
}

// The eXIf chunk may come before or after the image data, and libpng hands it over only
// after reading both; walking the chunk lengths finds it without decoding anything.
int pngOrientation(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = readBigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) return 1;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            const int value = tiffOrientation(type + 4, length);
            return value ? value : 1;
        }
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    return 1;
}

DecodeResult decodePNG(const uint8_t* data, size_t size, uint64_t limit) {
    DecodeResult result;
    // IHDR must come first; judging its size here refuses a hostile header even when the
    // file ends right after it, before libpng reads on towards the image data.
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        result.error = checkDimensions(readBigEndian32(data + 16), readBigEndian32(data + 20), limit, kMaxPngSide);
        if (!result.error.empty()) return result;
    }
    PngSource src{data, size, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result.error = "out of memory";
        return result;
    }
    png_set_read_fn(png, &src, pngRead);
    // We judge the dimensions ourselves, with the pixel limit, so libpng's own caps stay out of the way.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);

    if (!pngReadHeader(png, info)) {
        result.error = std::string("invalid PNG: ") + src.message;
        png_destroy_read_struct(&png, &info, nullptr);
        return result;
    }
    const uint32_t w = png_get_image_width(png, info);
    const uint32_t h = png_get_image_height(png, info);
    result.error = checkDimensions(w, h, limit, kMaxPngSide);
    if (!result.error.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return result;
    }

    Image image;
    std::vector<png_bytep> rows;
    bool ok = allocateRGBA(image, w, h);
    if (ok) {
        try {
            rows.resize(h);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        result.error = "out of memory";
        png_destroy_read_struct(&png, &info, nullptr);
        return result;
    }
    for (uint32_t y = 0; y < h; ++y) rows[y] = image.row(int(y));
    ok = pngReadPixels(png, info, rows.data(), image.rowBytes());
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        result.error = std::string("invalid PNG: ") + src.message;
        return result;
    }
    result.error.clear();
    result.image = std::move(image);
    result.exifOrientation = pngOrientation(data, size);
    return result;
}

void pngWrite(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) png_error(png, "out of memory");
}

void pngFlush(png_structp) {}

bool pngWriteImage(png_structp png, png_infop info, Bytes* out, uint32_t w, uint32_t h, int colorType, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

Bytes encodePNG(const Image& image) {
    if (image.empty() || image.pixels.size() < image.rowBytes() * size_t(image.height)) return {};
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    if (image.format == PixelFormat::L8) colorType = PNG_COLOR_TYPE_GRAY;
    if (image.format == PixelFormat::LA88) colorType = PNG_COLOR_TYPE_GRAY_ALPHA;

    PngSource errors{nullptr, 0, 0, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Bytes out;
    std::vector<png_bytep> rows;
    bool ok = info != nullptr;
    if (ok) {
        try {
            rows.resize(size_t(image.height));
            out.reserve(image.pixels.size() / 2 + 1024);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok) {
        for (int y = 0; y < image.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(image.row(y));
        ok = pngWriteImage(png, info, &out, uint32_t(image.width), uint32_t(image.height), colorType, rows.data());
    }
    png_destroy_write_struct(&png, &info);
    if (!ok) return {};
    return out;
}

// ---------------------------------------------------------------------------------------------
// JPEG

namespace {

struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg treats running out of data as a warning and pads the picture with grey; a cut-off
// file must fail instead. Other corrupt-data warnings are tolerated, as viewers do.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
    cinfo->err->num_warnings++;
}

void jpegOutputMessage(j_common_ptr) {}

void initJpegErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.emit_message = jpegEmitMessage;
    errors.pub.output_message = jpegOutputMessage;
    errors.message[0] = 0;
}

int jpegOrientation(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        const int value = exifOrientation(m->data, m->data_length);
        if (value) return value;
    }
    return 1;
}

bool jpegReadHeader(jpeg_decompress_struct* cinfo, JpegErrors* errors, const uint8_t* data, size_t size,
                    bool keepExif) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (keepExif) jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    return true;
}

// Decodes straight into the caller's RGBA rows (libjpeg-turbo writes the fourth byte itself).
// The EOI marker is not waited for: once every row is in, the picture is complete.
bool jpegReadPixels(jpeg_decompress_struct* cinfo, JpegErrors* errors, uint8_t* pixels, size_t rowBytes) {
    if (setjmp(errors->jump)) return false;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4 || size_t(cinfo->output_width) * 4 != rowBytes)
        ERREXIT(cinfo, JERR_BAD_LENGTH);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[16];
        const JDIMENSION first = cinfo->output_scanline;
        JDIMENSION count = cinfo->output_height - first;
        if (count > 16) count = 16;
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels + size_t(first + i) * rowBytes;
        if (jpeg_read_scanlines(cinfo, rows, count) == 0) ERREXIT(cinfo, JERR_BAD_LENGTH);
    }
    return true;
}

// CMYK comes out of libjpeg as four channels; Adobe's writers store them inverted.
void cmykToRGBA(uint8_t* p, size_t pixelCount, bool inverted) {
    for (size_t i = 0; i < pixelCount; ++i, p += 4) {
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
        }
        p[0] = uint8_t((c * k + 127) / 255);
        p[1] = uint8_t((m * k + 127) / 255);
        p[2] = uint8_t((y * k + 127) / 255);
        p[3] = 255;
    }
}

DecodeResult decodeJPEG(const uint8_t* data, size_t size, uint64_t limit) {
    DecodeResult result;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    initJpegErrors(errors);
    cinfo.err = &errors.pub;

    if (!jpegReadHeader(&cinfo, &errors, data, size, true)) {
        result.error = std::string("invalid JPEG: ") + errors.message;
        jpeg_destroy_decompress(&cinfo);
        return result;
    }
    result.exifOrientation = jpegOrientation(cinfo);
    const uint32_t w = cinfo.image_width;
    const uint32_t h = cinfo.image_height;
    result.error = checkDimensions(w, h, limit, JPEG_MAX_DIMENSION);
    if (!result.error.empty()) {
        jpeg_destroy_decompress(&cinfo);
        return result;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;

    Image image;
    if (!allocateRGBA(image, w, h)) {
        result.error = "out of memory";
        jpeg_destroy_decompress(&cinfo);
        return result;
    }
    const bool ok = jpegReadPixels(&cinfo, &errors, image.pixels.data(), image.rowBytes());
    const bool adobe = cinfo.saw_Adobe_marker;
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        result.error = std::string("invalid JPEG: ") + errors.message;
        return result;
    }
    if (cmyk) cmykToRGBA(image.pixels.data(), size_t(w) * h, adobe);
    result.error.clear();
    result.image = std::move(image);
    return result;
}

// Compressed bytes go straight into the result buffer, which grows by doubling.
struct JpegDestination {
    jpeg_destination_mgr pub;
    Bytes* out;
    size_t initialSize;
};

void jpegInitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    bool ok = true;
    try {
        dest->out->resize(dest->initialSize);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->pub.next_output_byte = dest->out->data();
    dest->pub.free_in_buffer = dest->out->size();
}

boolean jpegEmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    const size_t used = dest->out->size(); // libjpeg hands over a full buffer here
    bool ok = true;
    try {
        dest->out->resize(used * 2);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    dest->pub.next_output_byte = dest->out->data() + used;
    dest->pub.free_in_buffer = dest->out->size() - used;
    return TRUE;
}

void jpegTermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

bool jpegWriteRows(jpeg_compress_struct* cinfo, JpegErrors* errors, JpegDestination* dest, const uint8_t* pixels,
                   size_t rowBytes, int width, int height, J_COLOR_SPACE colorSpace, int components, int quality) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->pub;
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->in_color_space = colorSpace;
    cinfo->input_components = components;
    jpeg_set_defaults(cinfo); // YCbCr with 2x2 luma sampling (4:2:0)
    jpeg_set_quality(cinfo, quality, TRUE);
    // The standard tables, never per-picture optimised ones: the banded encoder joins pieces
    // coded separately, which only works when they share their tables.
    cinfo->optimize_coding = FALSE;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW rows[16];
        const JDIMENSION first = cinfo->next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, cinfo->image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = const_cast<uint8_t*>(pixels + size_t(first + i) * rowBytes);
        jpeg_write_scanlines(cinfo, rows, count);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

namespace jpeg {

static_assert(kMaxDimension == JPEG_MAX_DIMENSION);

Bytes encodeRows(const uint8_t* pixels, size_t rowBytes, int width, int height, PixelFormat format, int quality) {
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return {};
    J_COLOR_SPACE colorSpace;
    int components;
    switch (format) {
    case PixelFormat::RGBA8888: colorSpace = JCS_EXT_RGBX; components = 4; break; // alpha is ignored
    case PixelFormat::L8: colorSpace = JCS_GRAYSCALE; components = 1; break;
    default: return {};
    }
    quality = std::clamp(quality, 1, 100);

    Bytes out;
    JpegDestination dest;
    std::memset(&dest, 0, sizeof dest);
    dest.pub.init_destination = jpegInitDestination;
    dest.pub.empty_output_buffer = jpegEmptyOutputBuffer;
    dest.pub.term_destination = jpegTermDestination;
    dest.out = &out;
    // A third of a byte per pixel holds a typical photo at high quality without regrowing.
    dest.initialSize = size_t(width) * size_t(height) / 3 + 16384;

    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    initJpegErrors(errors);
    cinfo.err = &errors.pub;
    const bool ok = jpegWriteRows(&cinfo, &errors, &dest, pixels, rowBytes, width, height, colorSpace, components, quality);
    jpeg_destroy_compress(&cinfo);
    if (!ok) return {};
    return out;
}

} // namespace jpeg

Bytes encodeJPEG(const Image& image, int quality) {
    if (image.empty() || image.pixels.size() < image.rowBytes() * size_t(image.height)) return {};
    return jpeg::encodeRows(image.pixels.data(), image.rowBytes(), image.width, image.height, image.format, quality);
}

// ---------------------------------------------------------------------------------------------
// WebP

namespace {

// The EXIF chunk of an extended WebP file ("RIFF", size, "WEBP", then chunks of a four-letter
// name, a little-endian size and the data padded to an even length).
int webpOrientation(const uint8_t* data, size_t size) {
    size_t at = 12;
    while (at <= size && size - at >= 8) { // the padding byte may step past the end
        const uint32_t length = uint32_t(data[at + 4]) | uint32_t(data[at + 5]) << 8 | uint32_t(data[at + 6]) << 16 |
                                uint32_t(data[at + 7]) << 24;
        if (length > size - at - 8) return 1;
        if (std::memcmp(data + at, "EXIF", 4) == 0) {
            const uint8_t* block = data + at + 8;
            int value = exifOrientation(block, length);
            if (!value) value = tiffOrientation(block, length);
            return value ? value : 1;
        }
        at += 8 + size_t(length) + (length & 1);
    }
    return 1;
}

DecodeResult decodeWebP(const uint8_t* data, size_t size, uint64_t limit) {
    DecodeResult result;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
        result.error = "invalid WebP: unreadable header";
        return result;
    }
    if (features.has_animation) {
        result.error = "animated WebP is not supported";
        return result;
    }
    const uint32_t w = uint32_t(features.width);
    const uint32_t h = uint32_t(features.height);
    result.error = checkDimensions(w, h, limit, 1u << 24);
    if (!result.error.empty()) return result;
    Image image;
    if (!allocateRGBA(image, w, h)) {
        result.error = "out of memory";
        return result;
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        result.error = "the WebP decoder cannot start";
        return result;
    }
    // A second thread filters and converts the rows the first has reconstructed: large
    // pictures (frames at print size) decode in about two thirds of the time.
    config.options.use_threads = 1;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.pixels.data();
    config.output.u.RGBA.stride = int(image.rowBytes());
    config.output.u.RGBA.size = image.pixels.size();
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        result.error = "invalid WebP: corrupt or truncated data";
        return result;
    }
    result.error.clear();
    result.image = std::move(image);
    result.exifOrientation = webpOrientation(data, size);
    return result;
}

} // namespace

DecodeResult decodeImage(const uint8_t* data, size_t size, const DecodeOptions& options) {
    const uint64_t limit = effectiveLimit(options);
    switch (detectImageType(data, size)) {
    case ImageType::PNG: return decodePNG(data, size, limit);
    case ImageType::JPEG: return decodeJPEG(data, size, limit);
    case ImageType::WebP: return decodeWebP(data, size, limit);
    case ImageType::Unknown: break;
    }
    DecodeResult result;
    result.error = "unknown image format";
    return result;
}

// ---------------------------------------------------------------------------------------------
// Sizes from headers

bool readImageSize(const uint8_t* data, size_t size, int& width, int& height) {
    uint64_t w = 0, h = 0;
    switch (detectImageType(data, size)) {
    case ImageType::PNG:
        // The signature is followed by the IHDR chunk: length, "IHDR", width, height.
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
        w = readBigEndian32(data + 16);
        h = readBigEndian32(data + 20);
        break;
    case ImageType::JPEG: {
        jpeg_decompress_struct cinfo;
        std::memset(&cinfo, 0, sizeof cinfo);
        JpegErrors errors;
        initJpegErrors(errors);
        cinfo.err = &errors.pub;
        const bool ok = jpegReadHeader(&cinfo, &errors, data, size, false);
        if (ok) {
            w = cinfo.image_width;
            h = cinfo.image_height;
        }
        jpeg_destroy_decompress(&cinfo);
        if (!ok) return false;
        break;
    }
    case ImageType::WebP: {
        int ww = 0, hh = 0;
        if (!WebPGetInfo(data, size, &ww, &hh)) return false;
        w = uint64_t(ww);
        h = uint64_t(hh);
        break;
    }
    case ImageType::Unknown: return false;
    }
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    width = int(w);
    height = int(h);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Resampling

namespace {

struct Tap {
    int index;
    float weight;
};

// For each of `to` target pixels, the source pixels of `from` it covers and their shares.
std::vector<std::vector<Tap>> coverage(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
    const double scale = double(from) / double(to);
    for (int t = 0; t < to; ++t) {
        const double a = t * scale, b = (t + 1) * scale;
        const int first = std::min(from - 1, int(std::floor(a)));
        const int last = std::min(from - 1, std::max(first, int(std::ceil(b)) - 1));
        double total = 0;
        for (int s = first; s <= last; ++s) {
            const double w = std::min(b, double(s + 1)) - std::max(a, double(s));
            if (w > 0) {
                taps[size_t(t)].push_back({s, float(w)});
                total += w;
            }
        }
        if (taps[size_t(t)].empty()) {
            taps[size_t(t)].push_back({first, 1.0f});
            total = 1;
        }
        for (Tap& tap : taps[size_t(t)]) tap.weight = float(tap.weight / total);
    }
    return taps;
}

uint8_t toByte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

Image resample(const Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return {};
    const auto across = coverage(source.width, width);
    const auto down = coverage(source.height, height);

    // Across first, premultiplied: one row of floats per source row.
    std::vector<float> rows(size_t(source.height) * size_t(width) * 4);
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* in = source.row(y);
        float* out = rows.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (const Tap& tap : across[size_t(x)]) {
                const uint8_t* p = in + size_t(tap.index) * 4;
                const float wa = tap.weight * p[3];
                r += wa * p[0];
                g += wa * p[1];
                b += wa * p[2];
                a += wa;
            }
            out[x * 4 + 0] = r;
            out[x * 4 + 1] = g;
            out[x * 4 + 2] = b;
            out[x * 4 + 3] = a;
        }
    }

    Image result;
    result.width = width;
    result.height = height;
    result.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = result.row(y);
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap& tap : down[size_t(y)]) {
                const float* p = rows.data() + (size_t(tap.index) * size_t(width) + size_t(x)) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += tap.weight * p[c];
            }
            if (acc[3] <= 0) continue; // fully transparent stays transparent black
            for (int c = 0; c < 3; ++c) out[x * 4 + c] = toByte(acc[c] / acc[3]);
            out[x * 4 + 3] = toByte(acc[3]);
        }
    }
    return result;
}

Image shrinkToFit(const Image& image, int longSide) {
    if (image.empty() || image.format != PixelFormat::RGBA8888 || longSide <= 0 || std::max(image.width, image.height) <= longSide) return image;
    const double factor = double(longSide) / std::max(image.width, image.height);
    return resample(image, std::max(1, int(std::lround(image.width * factor))),
                    std::max(1, int(std::lround(image.height * factor))));
}

// ---------------------------------------------------------------------------------------------
// Orientation

Image applyOrientation(const Image& image, int orientation) {
    if (orientation < 2 || orientation > 8 || image.empty()) return image;
    const ptrdiff_t w = image.width, h = image.height;
    const ptrdiff_t bpp = bytesPerPixel(image.format);
    const ptrdiff_t stride = ptrdiff_t(image.rowBytes());
    Image out;
    out.format = image.format;
    out.width = orientation >= 5 ? int(h) : int(w);
    out.height = orientation >= 5 ? int(w) : int(h);
    out.pixels.resize(out.rowBytes() * size_t(out.height));

    // Each upright row is a straight walk through the stored pixels: where it starts (as a
    // function of the row) and how far one step to the right moves in the source.
    const uint8_t* src = image.pixels.data();
    ptrdiff_t rowStart = 0, rowStep = 0, step = 0;
    switch (orientation) {
    case 2: rowStart = (w - 1) * bpp; rowStep = stride; step = -bpp; break;                      // mirrored left-right
    case 3: rowStart = (h - 1) * stride + (w - 1) * bpp; rowStep = -stride; step = -bpp; break;  // upside down
    case 4: rowStart = (h - 1) * stride; rowStep = -stride; step = bpp; break;                   // mirrored top-bottom
    case 5: rowStart = 0; rowStep = bpp; step = stride; break;                                   // transposed
    case 6: rowStart = (h - 1) * stride; rowStep = bpp; step = -stride; break;                   // turned clockwise
    case 7: rowStart = (h - 1) * stride + (w - 1) * bpp; rowStep = -bpp; step = -stride; break;  // transversed
    case 8: rowStart = (w - 1) * bpp; rowStep = -bpp; step = stride; break;                      // turned counter-clockwise
    }
    // Tiles keep the column walks of the turning cases inside the cache.
    constexpr int kTile = 64;
    for (int ty = 0; ty < out.height; ty += kTile) {
        const int yEnd = std::min(out.height, ty + kTile);
        for (int tx = 0; tx < out.width; tx += kTile) {
            const int xEnd = std::min(out.width, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                const uint8_t* from = src + rowStart + y * rowStep + tx * step;
                uint8_t* to = out.row(y) + tx * bpp;
                if (bpp == 4) {
                    for (int x = tx; x < xEnd; ++x, from += step, to += 4) std::memcpy(to, from, 4);
                } else {
                    for (int x = tx; x < xEnd; ++x, from += step, to += bpp) std::memcpy(to, from, size_t(bpp));
                }
            }
        }
    }
    return out;
}

} // namespace eng
