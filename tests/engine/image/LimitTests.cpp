// The pixel limit must hold before any pixel memory is taken. This program replaces the
// global allocator so that a test can see the largest single allocation made while a
// hostile header is decoded.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>
#include <webp/encode.h>

#include "TestPictures.h"
#include "engine/image/Image.h"

namespace {
std::atomic<bool> gTracking{false};
std::atomic<size_t> gLargest{0};

void noteAllocation(size_t size) {
    if (!gTracking.load(std::memory_order_relaxed)) return;
    size_t seen = gLargest.load();
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {}
}

// Runs `f` and returns the largest allocation it made through operator new.
template <class F>
size_t largestAllocationDuring(F&& f) {
    gLargest = 0;
    gTracking = true;
    f();
    gTracking = false;
    return gLargest;
}
} // namespace

void* operator new(size_t size) {
    noteAllocation(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC cannot see that this operator new is malloc underneath and warns about the pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using eng::Bytes;
using namespace test_pictures;

namespace {

Bytes opaqueWebP(int w, int h) {
    eng::Image image = makePattern(w, h);
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGBA(image.pixels.data(), w, h, int(image.rowBytes()), 80, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

} // namespace

TEST(ImageLimits, HostileHeadersAreRefusedBeforeAllocating) {
    Bytes jpeg = eng::encodeJPEG(makePattern(16, 16));
    patchJpegSize(jpeg, 60000, 60000);

    // The simple lossy WebP layout: the frame's 14-bit width and height sit at bytes 26..29.
    Bytes webp = opaqueWebP(16, 16);
    ASSERT_EQ(std::memcmp(webp.data() + 12, "VP8 ", 4), 0);
    webp[26] = 0xFF; webp[27] = 0x3F; // 16383
    webp[28] = 0xFF; webp[29] = 0x3F;

    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"png 100000x100000", pngHeaderOnly(100000, 100000), "image too large: 100000x100000"},
        {"png 20000x20000", pngHeaderOnly(20000, 20000), "image too large: 20000x20000"},
        {"png wider than 65535", pngHeaderOnly(70000, 1), "image too large: 70000x1"},
        {"jpeg 60000x60000", jpeg, "image too large: 60000x60000"},
        {"webp 16383x16383", webp, "image too large: 16383x16383"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::DecodeResult result;
        const size_t largest = largestAllocationDuring([&] { result = eng::decodeImage(c.bytes); });
        EXPECT_FALSE(result.image);
        EXPECT_EQ(result.error, c.error);
        EXPECT_LT(largest, size_t(1) << 20);
    }
}

TEST(ImageLimits, ZeroSidesAreRefused) {
    const auto result = eng::decodeImage(pngHeaderOnly(0, 10));
    EXPECT_FALSE(result.image);
    EXPECT_FALSE(result.error.empty());
}

TEST(ImageLimits, LimitIsInclusiveAndCanBeChanged) {
    const Bytes png = eng::encodePNG(makePattern(64, 64));
    eng::DecodeOptions options;
    options.maxPixels = 64 * 64;
    EXPECT_TRUE(eng::decodeImage(png, options).image);
    options.maxPixels = 64 * 64 - 1;
    EXPECT_EQ(eng::decodeImage(png, options).error, "image too large: 64x64");

    EXPECT_EQ(eng::imagePixelLimit(), uint64_t(100) * 1000 * 1000);
    eng::setImagePixelLimit(1000);
    EXPECT_EQ(eng::decodeImage(png).error, "image too large: 64x64");
    options.maxPixels = 5000; // an explicit option wins over the process-wide limit
    EXPECT_TRUE(eng::decodeImage(png, options).image);
}
