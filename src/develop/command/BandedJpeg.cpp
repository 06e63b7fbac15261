// Sections: one band through libjpeg, the markers of a band, joining the bands.
//
// libjpeg reports errors by longjmp: the function that calls setjmp keeps only plain values
// and pointers in its frame, and the buffers it fills belong to its caller.
#include "develop/command/BandedJpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr int kMcuRows = 16;        // 4:2:0: an MCU is 16 x 16 pixels
constexpr int kMaxInterval = 65535; // the restart interval is a 16-bit count of MCUs

// --- one band through libjpeg

struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }
void quiet(j_common_ptr) {}

struct Destination {
    jpeg_destination_mgr pub;
    eng::Bytes* out;
    size_t initialSize;
};

void initDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    bool ok = true;
    try {
        d->out->resize(d->initialSize);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    d->pub.next_output_byte = d->out->data();
    d->pub.free_in_buffer = d->out->size();
}

boolean emptyOutput(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    const size_t used = d->out->size();
    bool ok = true;
    try {
        d->out->resize(used * 2);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    d->pub.next_output_byte = d->out->data() + used;
    d->pub.free_in_buffer = d->out->size() - used;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->out->resize(d->out->size() - d->pub.free_in_buffer);
}

bool writeBand(jpeg_compress_struct* cinfo, Errors* errors, Destination* dest, const uint8_t* rows, size_t rowBytes,
               int width, int height, int quality) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->pub;
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->in_color_space = JCS_EXT_RGBX;
    cinfo->input_components = 4;
    jpeg_set_defaults(cinfo); // YCbCr, 2x2 luma sampling
    jpeg_set_quality(cinfo, quality, TRUE);
    // Every band must be coded with the same tables: the standard ones, not per-band optimised.
    cinfo->optimize_coding = FALSE;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW batch[16];
        const JDIMENSION first = cinfo->next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, cinfo->image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) batch[i] = const_cast<uint8_t*>(rows + size_t(first + i) * rowBytes);
        jpeg_write_scanlines(cinfo, batch, count);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// A complete JPEG of `height` rows starting at `rows`; empty on failure.
eng::Bytes encodeBand(const uint8_t* rows, size_t rowBytes, int width, int height, int quality) {
    eng::Bytes out;
    Destination dest;
    std::memset(&dest, 0, sizeof dest);
    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = emptyOutput;
    dest.pub.term_destination = termDestination;
    dest.out = &out;
    dest.initialSize = size_t(width) * size_t(height) / 3 + 16384;
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    Errors errors;
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.output_message = quiet;
    cinfo.err = &errors.pub;
    const bool ok = writeBand(&cinfo, &errors, &dest, rows, rowBytes, width, height, quality);
    jpeg_destroy_compress(&cinfo);
    if (!ok) out.clear();
    return out;
}

// --- the markers of a band

struct BandParts {
    size_t sofHeight = 0; // offset of the frame header's height field
    size_t sos = 0;       // offset of the start-of-scan marker
    size_t dataBegin = 0; // first byte of coded data, after the scan header
    size_t dataEnd = 0;   // the end-of-image marker
};

// Finds the parts in our own encoder's output: SOI, marker segments up to SOS, coded data,
// EOI. Coded data holds no markers (0xFF is stuffed) as the band has no restart interval.
bool findParts(const eng::Bytes& jpeg, BandParts& parts) {
    const size_t n = jpeg.size();
    if (n < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[n - 2] != 0xFF || jpeg[n - 1] != 0xD9) return false;
    size_t at = 2;
    while (at + 4 <= n) {
        if (jpeg[at] != 0xFF) return false;
        const uint8_t marker = jpeg[at + 1];
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > n) return false;
        if (marker == 0xC0 && length >= 8) parts.sofHeight = at + 5;
        if (marker == 0xDA) {
            parts.sos = at;
            parts.dataBegin = at + 2 + length;
            parts.dataEnd = n - 2;
            return parts.sofHeight != 0 && parts.dataBegin <= parts.dataEnd;
        }
        at += 2 + length;
    }
    return false;
}

} // namespace

int bandRows(int width, int height, int bands) {
    if (bands < 2 || width <= 0 || height < 2 * kMcuRows) return 0;
    const int mcuRows = (height + kMcuRows - 1) / kMcuRows;
    const int mcusPerRow = (width + kMcuRows - 1) / kMcuRows;
    int perBand = (mcuRows + bands - 1) / bands;
    perBand = std::min(perBand, kMaxInterval / mcusPerRow);
    if (perBand < 1 || perBand >= mcuRows) return 0;
    return perBand * kMcuRows;
}

// --- joining the bands

eng::Bytes encodeJpegInBands(const eng::Image& image, int quality, int bands) {
    if (image.empty() || image.format != eng::PixelFormat::RGBA8888 ||
        image.pixels.size() < image.rowBytes() * size_t(image.height) || image.width > JPEG_MAX_DIMENSION ||
        image.height > JPEG_MAX_DIMENSION)
        return {};
    quality = std::clamp(quality, 1, 100);
    const int rows = bandRows(image.width, image.height, bands);
    if (rows == 0) return encodeBand(image.pixels.data(), image.rowBytes(), image.width, image.height, quality);

    const int count = (image.height + rows - 1) / rows;
    std::vector<eng::Bytes> coded(static_cast<size_t>(count));
    {
        std::vector<std::thread> threads;
        for (int b = 1; b < count; ++b)
            threads.emplace_back([&, b] {
                const int first = b * rows;
                coded[size_t(b)] = encodeBand(image.row(first), image.rowBytes(), image.width,
                                              std::min(rows, image.height - first), quality);
            });
        coded[0] = encodeBand(image.pixels.data(), image.rowBytes(), image.width, rows, quality);
        for (std::thread& t : threads) t.join();
    }

    std::vector<BandParts> parts(static_cast<size_t>(count));
    size_t total = 0;
    for (int b = 0; b < count; ++b) {
        if (coded[size_t(b)].empty() || !findParts(coded[size_t(b)], parts[size_t(b)])) return {};
        total += parts[size_t(b)].dataEnd - parts[size_t(b)].dataBegin + 2;
    }
    const BandParts& head = parts[0];
    eng::Bytes out;
    out.reserve(head.dataBegin + 6 + total);
    const eng::Bytes& first = coded[0];
    // The first band's headers, its frame height made the whole picture's, and a restart
    // interval of one band's MCUs just before the scan.
    out.insert(out.end(), first.begin(), first.begin() + std::ptrdiff_t(head.sos));
    out[head.sofHeight] = uint8_t(image.height >> 8);
    out[head.sofHeight + 1] = uint8_t(image.height & 0xFF);
    const int interval = (image.width + kMcuRows - 1) / kMcuRows * (rows / kMcuRows);
    const uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04, uint8_t(interval >> 8), uint8_t(interval & 0xFF)};
    out.insert(out.end(), std::begin(dri), std::end(dri));
    out.insert(out.end(), first.begin() + std::ptrdiff_t(head.sos), first.begin() + std::ptrdiff_t(head.dataBegin));
    for (int b = 0; b < count; ++b) {
        const eng::Bytes& band = coded[size_t(b)];
        const BandParts& p = parts[size_t(b)];
        if (b > 0) {
            out.push_back(0xFF);
            out.push_back(uint8_t(0xD0 + (b - 1) % 8));
        }
        out.insert(out.end(), band.begin() + std::ptrdiff_t(p.dataBegin), band.begin() + std::ptrdiff_t(p.dataEnd));
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}
