// Sections: the markers of a band, joining the bands. Each band is coded by the module's one
// compressor (JpegRows.h), the same that encodeJPEG uses.
#include "engine/image/BandedJpeg.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/image/JpegRows.h"

namespace eng {

namespace {

constexpr int kMcuRows = 16;        // 4:2:0: an MCU is 16 x 16 pixels
constexpr int kMaxInterval = 65535; // the restart interval is a 16-bit count of MCUs

// A complete JPEG of `height` rows starting at `rows`; empty on failure.
Bytes encodeBand(const uint8_t* rows, size_t rowBytes, int width, int height, int quality) {
    return jpeg::encodeRows(rows, rowBytes, width, height, PixelFormat::RGBA8888, quality);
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
bool findParts(const Bytes& jpeg, BandParts& parts) {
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

Bytes encodeJpegInBands(const Image& image, int quality, int bands) {
    if (image.empty() || image.format != PixelFormat::RGBA8888 ||
        image.pixels.size() < image.rowBytes() * size_t(image.height) || image.width > jpeg::kMaxDimension ||
        image.height > jpeg::kMaxDimension)
        return {};
    quality = std::clamp(quality, 1, 100);
    const int rows = bandRows(image.width, image.height, bands);
    if (rows == 0) return encodeBand(image.pixels.data(), image.rowBytes(), image.width, image.height, quality);

    const int count = (image.height + rows - 1) / rows;
    std::vector<Bytes> coded(static_cast<size_t>(count));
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
    Bytes out;
    out.reserve(head.dataBegin + 6 + total);
    const Bytes& first = coded[0];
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
        const Bytes& band = coded[size_t(b)];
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

} // namespace eng
