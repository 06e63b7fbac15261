/*
 * Checks the image codecs from both ends: pictures are encoded with the engine's own encoders,
 * with libwebp or with test helpers that write unusual PNG and JPEG variants, then passed to
 * decodeImage and compared. PNG and lossless WebP must return the same bytes, while lossy formats
 * are held to an average or per-sample tolerance. Decoded pixels are expected as 8-bit RGBA
 * whatever the file stored. The later tests cover recognising the type from content, refusing
 * damaged files, reading sizes from headers and refusing pictures that cannot be encoded.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <png.h>
#include <webp/encode.h>

#include "TempDir.h"
#include "TestPictures.h"
#include "WebPPicture.h"
#include "engine/image/Image.h"

using eng::Bytes;
using eng::Image;
using eng::ImageType;
using namespace test_pictures;

namespace {

// Mean absolute difference over the colour channels.
double meanColourError(const Image& a, const Image& b) {
    // Both pictures must be RGBA and b at least as large as a, since a's size alone sets the
    // range; an empty a would divide by zero. Alpha is left out. For a single pixel with one
    // channel off by 3, the result is 3 / 3 = 1.
    double sum = 0;
    const size_t n = size_t(a.width) * a.height;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) sum += std::abs(int(a.pixels[i * 4 + c]) - int(b.pixels[i * 4 + c]));
    return sum / double(n * 3);
}

// libwebp allocates the output and the caller must release it with WebPFree, hence the copy into
// Bytes. On failure the size is 0 and the result is empty.
Bytes webpLossless(const Image& image) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(image.pixels.data(), image.width, image.height,
                                               int(image.rowBytes()), &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

} // namespace

TEST(ImageCodecs, PngRoundTripKeepsEveryByte) {
    const Image source = makePattern(37, 23); // odd sizes: no row padding may creep in
    const Bytes png = eng::encodePNG(source);
    ASSERT_FALSE(png.empty());
    const auto result = eng::decodeImage(png);
    ASSERT_TRUE(result.image) << result.error;
    EXPECT_EQ(result.image->width, 37);
    EXPECT_EQ(result.image->height, 23);
    EXPECT_EQ(result.image->format, eng::PixelFormat::RGBA8888);
    // The vectors also compare in length: 37 * 4 = 148 bytes a row, 3404 in total, so extra bytes
    // per row would fail here.
    EXPECT_EQ(result.image->pixels, source.pixels);
    // 1 is the EXIF value for an upright picture, expected here although the file carries no
    // orientation.
    EXPECT_EQ(result.exifOrientation, 1);
}

TEST(ImageCodecs, JpegRoundTripIsCloseAndOpaque) {
    const Image source = makePattern(64, 48);
    const Bytes jpeg = eng::encodeJPEG(source, 92);
    ASSERT_FALSE(jpeg.empty());
    const auto result = eng::decodeImage(jpeg);
    ASSERT_TRUE(result.image) << result.error;
    // The sizes are asserted, not just expected, because meanColourError indexes the decoded
    // pixels by the source's dimensions.
    ASSERT_EQ(result.image->width, 64);
    ASSERT_EQ(result.image->height, 48);
    // The pattern's blue channel is a sawtooth with hard steps, which 4:2:0 chroma blurs; a
    // swapped or shifted channel would be off by tens of levels, a faithful decode by a few.
    EXPECT_LT(meanColourError(source, *result.image), 6.0);
    for (size_t i = 3; i < result.image->pixels.size(); i += 4) ASSERT_EQ(result.image->pixels[i], 255);

    // Lower quality must give a smaller file: the quality really reaches the encoder.
    EXPECT_LT(eng::encodeJPEG(makePattern(64, 48, true), 20).size(), eng::encodeJPEG(makePattern(64, 48, true), 95).size());
}

TEST(ImageCodecs, GreyPicturesExpandToRGBA) {
    Image grey;
    grey.width = 16;
    grey.height = 8;
    grey.format = eng::PixelFormat::L8;
    grey.pixels.resize(16 * 8);
    // 128 samples in steps of 2 end at 254, so no value wraps in the byte.
    for (size_t i = 0; i < grey.pixels.size(); ++i) grey.pixels[i] = uint8_t(i * 2);

    const auto fromPng = eng::decodeImage(eng::encodePNG(grey));
    ASSERT_TRUE(fromPng.image) << fromPng.error;
    for (size_t i = 0; i < grey.pixels.size(); ++i) {
        const uint8_t* p = &fromPng.image->pixels[i * 4];
        ASSERT_EQ(p[0], grey.pixels[i]);
        ASSERT_EQ(p[1], grey.pixels[i]);
        ASSERT_EQ(p[2], grey.pixels[i]);
        ASSERT_EQ(p[3], 255);
    }

    const auto fromJpeg = eng::decodeImage(eng::encodeJPEG(grey, 95));
    ASSERT_TRUE(fromJpeg.image) << fromJpeg.error;
    for (size_t i = 0; i < grey.pixels.size(); ++i) {
        const uint8_t* p = &fromJpeg.image->pixels[i * 4];
        // A grey JPEG stores no chroma, so the three channels must be equal exactly; only the
        // level itself may drift through compression.
        ASSERT_EQ(p[0], p[1]);
        ASSERT_EQ(p[1], p[2]);
        ASSERT_NEAR(p[0], grey.pixels[i], 8);
    }
}

// Colour types our encoder never writes but other programs do; every one must arrive as 8-bit RGBA.
TEST(ImageCodecs, PngColourTypesExpandToRGBA) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<uint8_t> expected; // RGBA of the 2x2 picture
    };
    std::vector<Case> cases;
    {
        // The transparency list covers only palette entry 0; PNG treats entries beyond its end as
        // opaque. Index 0 thus becomes red with alpha 128, and the last pixel, index 1, green with
        // alpha 255.
        PngSpec s{2, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 2, 1}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {128}};
        cases.push_back({"palette with transparency", s,
                         {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255}});
    }
    {
        // Each row starts on a new byte, leftmost pixel in the highest bit. A set bit must be
        // scaled to 255, not passed on as 1.
        PngSpec s{2, 2, PNG_COLOR_TYPE_GRAY, 1, false, {0x80, 0x40}, {}, {}}; // 1-bit rows: 10, 01
        cases.push_back({"1-bit grey", s, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}});
    }
    {
        PngSpec s{2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {10, 20, 30, 40, 50, 60, 70, 80}, {}, {}};
        cases.push_back({"grey with alpha", s, {10, 10, 10, 20, 30, 30, 30, 40, 50, 50, 50, 60, 70, 70, 70, 80}});
    }
    {
        // 16-bit RGB, big-endian samples; the high byte survives scaling for these values.
        PngSpec s{2, 2, PNG_COLOR_TYPE_RGB, 16, false,
                  {0xFF, 0xFF, 0, 0, 0, 0, /**/ 0, 0, 0xFF, 0xFF, 0, 0,
                   0, 0, 0, 0, 0xFF, 0xFF, /**/ 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
                  {}, {}};
        // The sample 0x8080 is 32896, which gives 128 both by dropping the low byte and by
        // dividing by 257, so the test does not depend on how the decoder scales.
        cases.push_back({"16-bit RGB", s, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 128, 128, 128, 255}});
    }
    {
        // Interlacing delivers the pixels in several passes: here the first pixel, then its right
        // neighbour, then the second row. A decoder that kept only one pass would leave gaps.
        PngSpec s{2, 2, PNG_COLOR_TYPE_RGB, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}};
        cases.push_back({"interlaced RGB", s, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = eng::decodeImage(writePng(c.spec));
        ASSERT_TRUE(result.image) << result.error;
        EXPECT_EQ(result.image->width, 2);
        EXPECT_EQ(result.image->height, 2);
        EXPECT_EQ(result.image->pixels, c.expected);
    }
}

TEST(ImageCodecs, CmykJpegIsConvertedToRGB) {
    // Adobe-style inverted CMYK, where 255 means no ink: full magenta ink alone is magenta.
    const uint8_t magentaInk[4] = {255, 0, 255, 255};
    // Multiplying each inverted ink by the inverted black gives red 255 * 255 / 255 = 255, green 0
    // and blue 255. Reading the values as plain CMYK would not give magenta. A flat colour keeps
    // compression error small enough for a tolerance of 3.
    const auto result = eng::decodeImage(writeCmykJpeg(16, 16, magentaInk));
    ASSERT_TRUE(result.image) << result.error;
    const uint8_t* p = result.image->pixels.data();
    EXPECT_NEAR(p[0], 255, 3);
    EXPECT_NEAR(p[1], 0, 3);
    EXPECT_NEAR(p[2], 255, 3);
    EXPECT_EQ(p[3], 255);
}

TEST(ImageCodecs, WebPDecodes) {
    const Image source = makePattern(20, 12);
    const auto lossless = eng::decodeImage(webpLossless(source));
    ASSERT_TRUE(lossless.image) << lossless.error;
    EXPECT_EQ(lossless.image->width, 20);
    EXPECT_EQ(lossless.image->height, 12);
    // Exact equality needs a source without fully transparent pixels: libwebp's simple lossless
    // call may change the colour hidden under alpha 0.
    EXPECT_EQ(lossless.image->pixels, source.pixels);

    const auto lossy = eng::decodeImage(testing_support::lossyWebP(source));
    ASSERT_TRUE(lossy.image) << lossy.error;
    EXPECT_EQ(lossy.image->width, 20);
    EXPECT_LT(meanColourError(source, *lossy.image), 12.0);
}

TEST(ImageCodecs, TypeComesFromContentNotName) {
    const Image source = makePattern(8, 8);
    const Bytes png = eng::encodePNG(source);
    const Bytes jpeg = eng::encodeJPEG(source);
    const Bytes webp = webpLossless(source);
    struct Case {
        const char* name;
        Bytes bytes;
        ImageType expected;
    };
    // A RIFF file counts as WebP only with "WEBP" at byte 8, so the WAVE header must be refused.
    // The text is 12 bytes, as long as that signature, so it fails on content and not on length.
    const std::vector<Case> cases = {
        {"png", png, ImageType::PNG},
        {"jpeg", jpeg, ImageType::JPEG},
        {"webp", webp, ImageType::WebP},
        {"empty", {}, ImageType::Unknown},
        {"two bytes of a jpeg", {0xFF, 0xD8}, ImageType::Unknown},
        {"riff but not webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, ImageType::Unknown},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, ImageType::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eng::detectImageType(c.bytes.data(), c.bytes.size()), c.expected);
    }
    // Relies on the text case staying last in the list.
    EXPECT_EQ(eng::decodeImage(cases.back().bytes).error, "unknown image format");

    // A PNG saved under a JPEG name still decodes as the PNG it is.
    testing_support::TempDir dir;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(dir / "photo.jpg", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::ifstream in(dir / "photo.jpg", std::ios::binary);
    // The extra parentheses stop this from being parsed as a function declaration. Stream buffer
    // iterators take the bytes raw, without skipping whitespace.
    const Bytes read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto result = eng::decodeImage(read);
    ASSERT_TRUE(result.image) << result.error;
    EXPECT_EQ(result.image->pixels, source.pixels);
}

TEST(ImageCodecs, TruncatedAndCorruptFilesFailCleanly) {
    const Image source = makePattern(64, 64, true);
    const Bytes png = eng::encodePNG(source);
    const Bytes jpeg = eng::encodeJPEG(source);
    const Bytes webp = testing_support::lossyWebP(source);
    for (const auto& [name, bytes] : {std::pair{"png", png}, std::pair{"jpeg", jpeg}, std::pair{"webp", webp}}) {
        for (double fraction : {0.02, 0.3, 0.6, 0.9}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(fraction));
            // The length is rounded down: a file of 1000 bytes cut at 0.02 keeps 20.
            const Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(double(bytes.size()) * fraction));
            const auto result = eng::decodeImage(cut);
            // A partly decoded picture counts as a failure. For JPEG this takes care in the
            // decoder, because libjpeg by default only warns when data ends early and fills in the
            // rest.
            EXPECT_FALSE(result.image);
            EXPECT_FALSE(result.error.empty());
        }
    }
    // A broken IDAT checksum is refused too.
    Bytes damaged = png;
    // XOR with a nonzero value changes the byte whatever it held; storing a constant could happen
    // to match it.
    damaged[damaged.size() / 2] ^= 0x55;
    EXPECT_FALSE(eng::decodeImage(damaged).image);
}

TEST(ImageCodecs, ReadImageSizeReadsHeadersOnly) {
    const Image source = makePattern(31, 17);
    int w = 0, h = 0;
    for (const Bytes& bytes : {eng::encodePNG(source), eng::encodeJPEG(source), webpLossless(source)}) {
        // Reset for each format, so that sizes left by the previous one cannot satisfy the checks.
        w = h = 0;
        ASSERT_TRUE(eng::readImageSize(bytes.data(), bytes.size(), w, h));
        EXPECT_EQ(w, 31);
        EXPECT_EQ(h, 17);
    }
    // A header alone is enough: nothing is decoded.
    const Bytes header = pngHeaderOnly(20000, 30000);
    // Decoding 20000 x 30000 pixels as RGBA would take 2.4 GB; the size has to come from the
    // header fields alone.
    ASSERT_TRUE(eng::readImageSize(header.data(), header.size(), w, h));
    EXPECT_EQ(w, 20000);
    EXPECT_EQ(h, 30000);
    const Bytes garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_FALSE(eng::readImageSize(garbage.data(), garbage.size(), w, h));
    // In a PNG the width occupies bytes 16 to 19 and the height bytes 20 to 23, so 20 bytes end
    // just before the height.
    EXPECT_FALSE(eng::readImageSize(header.data(), 20, w, h));
}

TEST(ImageCodecs, EncodersRefuseUnusablePictures) {
    Image empty;
    EXPECT_TRUE(eng::encodePNG(empty).empty());
    EXPECT_TRUE(eng::encodeJPEG(empty).empty());
    Image shortPixels = makePattern(8, 8);
    // 255 bytes where 8 * 8 * 4 = 256 are needed: an encoder trusting width and height would read
    // one byte past the end. Refusal shows as an empty result.
    shortPixels.pixels.resize(8 * 8 * 4 - 1);
    EXPECT_TRUE(eng::encodePNG(shortPixels).empty());
    EXPECT_TRUE(eng::encodeJPEG(shortPixels).empty());
}
