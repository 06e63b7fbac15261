// JPEG in bands: one file whose pixels decode exactly as a single-threaded encoding's.
#include <gtest/gtest.h>

#include <cstdint>

#include <jpeglib.h>

#include "MakePicture.h"
#include "engine/image/BandedJpeg.h"
#include "engine/image/Image.h"

namespace {

// Detail everywhere (edges, gradients, noise from a fixed formula), so that a band joined
// wrongly shows in the pixels.
eng::Image busyPicture(int w, int h) {
    return testing_support::makePicture(w, h, [w](int x, int y) {
        const uint32_t noise = (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) >> 24;
        return eng::Color4B{uint8_t(x * 255 / w), uint8_t((y * 7 + (x / 9 % 2) * 90) & 255), uint8_t(noise), 255};
    });
}

size_t countRestarts(const eng::Bytes& jpeg) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) ++n;
    return n;
}

TEST(BandedJpeg, DecodesExactlyAsTheSingleThreadedEncoding) {
    struct Case {
        int w, h, bands;
    };
    const Case cases[] = {
        {97, 203, 4},  // a last band shorter than the others, widths off the MCU grid
        {64, 64, 2},
        {250, 400, 13}, // more bands than the eight restart markers
        {40, 20, 8},    // too short to split: one ordinary encoding
    };
    for (const Case& c : cases) {
        const eng::Image picture = busyPicture(c.w, c.h);
        const eng::Bytes banded = eng::encodeJpegInBands(picture, 92, c.bands);
        const eng::Bytes single = eng::encodeJPEG(picture, 92);
        ASSERT_FALSE(banded.empty()) << c.w << "x" << c.h;
        const eng::DecodeResult a = eng::decodeImage(banded);
        const eng::DecodeResult b = eng::decodeImage(single);
        ASSERT_TRUE(a.image) << a.error;
        ASSERT_TRUE(b.image) << b.error;
        EXPECT_EQ(a.image->width, c.w);
        EXPECT_EQ(a.image->height, c.h);
        EXPECT_TRUE(a.image->pixels == b.image->pixels) << c.w << "x" << c.h << " in " << c.bands << " bands";
        const int rows = eng::bandRows(c.w, c.h, c.bands);
        const size_t expectedRestarts = rows ? size_t((c.h + rows - 1) / rows - 1) : 0;
        EXPECT_EQ(countRestarts(banded), expectedRestarts) << c.w << "x" << c.h;
    }
}

uint64_t fnv1a(const eng::Bytes& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// The bytes themselves, not only the pixels: prints made before and after a change to the
// encoder's plumbing must be the same files. Unsplittable pictures are the single-threaded
// encoding to the byte.
TEST(BandedJpeg, WritesTheSameBytesAsBefore) {
    const eng::Image small = busyPicture(40, 20);
    EXPECT_TRUE(eng::encodeJpegInBands(small, 92, 8) == eng::encodeJPEG(small, 92));
#if defined(LIBJPEG_TURBO_VERSION_NUMBER) && LIBJPEG_TURBO_VERSION_NUMBER == 2001005
    // Digests of this library version's output; another version may code the same pixels
    // differently, and then these are written anew from the encoder as it stood.
    struct Case {
        int w, h, bands, quality;
        uint64_t digest;
    };
    const Case cases[] = {
        {97, 203, 4, 92, 7330189395454037324ull},
        {250, 400, 13, 92, 2005969867325222050ull},
        {333, 129, 3, 75, 17216393455799368762ull},
    };
    for (const Case& c : cases) {
        const eng::Bytes banded = eng::encodeJpegInBands(busyPicture(c.w, c.h), c.quality, c.bands);
        EXPECT_EQ(fnv1a(banded), c.digest) << c.w << "x" << c.h << " in " << c.bands << " bands, " << banded.size()
                                           << " bytes";
    }
#endif
}

TEST(BandedJpeg, BandsAreWholeMcuRowsWithinTheRestartInterval) {
    EXPECT_EQ(eng::bandRows(4000, 3000, 1), 0);
    EXPECT_EQ(eng::bandRows(4000, 31, 8), 0);
    EXPECT_EQ(eng::bandRows(3369, 4096, 8), 512);
    EXPECT_EQ(eng::bandRows(100, 100, 3), 48); // 7 MCU rows: 3 + 3 + 1
    // A wide picture: one band's MCUs must fit in 65535, so more, thinner bands.
    const int rows = eng::bandRows(65000, 4096, 2);
    EXPECT_GT(rows, 0);
    EXPECT_EQ(rows % 16, 0);
    EXPECT_LE((65000 + 15) / 16 * (rows / 16), 65535);
}

} // namespace
