/*
 * Checks two separate halves of EXIF orientation: decodeImage reports the tag but leaves the
 * pixels as stored, and applyOrientation turns a picture upright. The first test splices APP1
 * segments, well formed and damaged, into one encoded JPEG; the second moves six labelled pixels
 * through each of the eight values.
 */
#include <gtest/gtest.h>

#include "TestPictures.h"
#include "engine/image/Image.h"

using eng::Bytes;
using eng::Image;
using namespace test_pictures;

TEST(ImageOrientation, ExifTagIsReadWithoutRotating) {
    const Bytes plain = eng::encodeJPEG(makePattern(24, 16));
    auto withApp1 = [&](const std::vector<uint8_t>& payload) {
        Bytes jpeg = plain;
        insertApp1(jpeg, payload);
        return jpeg;
    };
    std::vector<uint8_t> badOffset = exifPayload(false, 6);
    // Byte 10 is the low byte of the little-endian offset, after the six signature bytes, the byte
    // order and the 42. The offset goes from 8 to 240 in a 44-byte payload.
    badOffset[10] = 0xF0; // IFD0 offset far past the end of the segment
    // Has no Exif signature. The last case inserts it second, and since each insertion lands right
    // behind SOI, it comes first in the file.
    std::vector<uint8_t> xmpLike = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0};

    struct Case {
        const char* name;
        Bytes jpeg;
        int expected;
    };
    const std::vector<Case> cases = {
        {"no exif", plain, 1},
        {"little-endian 6", withApp1(exifPayload(false, 6)), 6},
        {"big-endian 8", withApp1(exifPayload(true, 8)), 8},
        {"big-endian 3", withApp1(exifPayload(true, 3)), 3},
        {"out of range value", withApp1(exifPayload(false, 9)), 1},
        {"offset past the end", withApp1(badOffset), 1},
        {"other APP1 first", [&] { Bytes j = withApp1(exifPayload(true, 5)); insertApp1(j, xmpLike); return j; }(), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = eng::decodeImage(c.jpeg);
        ASSERT_TRUE(result.image) << result.error;
        EXPECT_EQ(result.exifOrientation, c.expected);
        EXPECT_EQ(result.image->width, 24); // never rotated by the decoder
        EXPECT_EQ(result.image->height, 16);
    }
}

TEST(ImageOrientation, AllEightCasesBecomeUpright) {
    // Stored picture, 3 wide and 2 high, one letter per pixel (kept in the red channel):
    //   a b c
    //   d e f
    Image stored;
    stored.width = 3;
    stored.height = 2;
    const std::string letters = "abcdef";
    for (char ch : letters) stored.pixels.insert(stored.pixels.end(), {uint8_t(ch), 0, 0, 255});

    struct Case {
        int orientation;
        int width, height;
        std::string upright; // rows top to bottom
    };
    // Values 5 to 8 swap the sides. For 6 the left column read upwards, d then a, becomes the top
    // row: a clockwise quarter turn.
    const std::vector<Case> cases = {
        {1, 3, 2, "abcdef"}, {2, 3, 2, "cbafed"}, {3, 3, 2, "fedcba"}, {4, 3, 2, "defabc"},
        {5, 2, 3, "adbecf"}, {6, 2, 3, "daebfc"}, {7, 2, 3, "fcebda"}, {8, 2, 3, "cfbead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const Image out = eng::applyOrientation(stored, c.orientation);
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        std::string seen;
        for (size_t i = 0; i < out.pixels.size(); i += 4) seen += char(out.pixels[i]);
        EXPECT_EQ(seen, c.upright);
    }
}
