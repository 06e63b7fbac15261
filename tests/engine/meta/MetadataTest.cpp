// The stamp on written pictures: the source photo's EXIF kept, orientation reset, effect keys
// and dates added, and everything readable again.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include "MakePicture.h"
#include "PhotoExif.h"
#include "WebPPicture.h"
#include "engine/image/Image.h"
#include "engine/meta/Metadata.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace eng;

namespace {

// Fills all four channels with 128, so the picture is flat grey. The size_t cast comes first so
// that the product is worked out in size_t, not int.
Bytes plainJpeg(int w, int h) {
    Image img;
    img.width = w, img.height = h;
    img.pixels.assign(size_t(w) * h * 4, 128);
    return encodeJPEG(img, 90);
}

// A photo as a camera writes it: turned (orientation 6), dated, with a maker.
Bytes cameraJpeg() {
    // 32 x 24 matches the PixelXDimension and PixelYDimension written below; change them together.
    Bytes jpeg = plainJpeg(32, 24);
    // Exiv2 works on the buffer in memory here, so `jpeg` has to outlive `image`.
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    Exiv2::ExifData exif;
    // The C++ type picks the EXIF type that Exiv2 stores: uint16_t gives a short, uint32_t a long.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.Make"] = "Acme";
    exif["Exif.Image.Model"] = "Pocket 7";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:03:05 14:07:09";
    exif["Exif.Photo.PixelXDimension"] = uint32_t(32);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(24);
    image->setExifData(exif);
    // setExifData changes only the image object; this call puts the tags into the file bytes,
    // which are then read back from its io and not from `jpeg`.
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // Opening puts the read position at the start, so the read below takes the whole rewritten
    // file.
    io.open();
    Bytes out(size_t(io.size()));
    io.read(out.data(), long(out.size()));
    io.close();
    return out;
}

} // namespace

// What turns a photo upright reads the orientation from the decoder; what the picture says
// about itself comes from the metadata reader. The two must agree in every format.
TEST(Metadata, TheDecoderReadsTheOrientationTheMetadataReaderReportsInEveryFormat) {
    using testing_support::exifBlock;
    // The sides differ on purpose: orientations 5 to 8 swap width and height, so a decoder that
    // turned the pixels would report a width of 12, not 20.
    const Image picture = testing_support::solidPicture(20, 12, {90, 120, 150, 255});
    const Bytes jpeg = encodeJPEG(picture), png = encodePNG(picture), webp = testing_support::lossyWebP(picture);
    struct Case {
        const char* what;
        Bytes file;
        int orientation;
    };
    // Each file with EXIF expects a value other than 1, the answer for files without it, so a
    // reader that misses the block fails its case.
    const Case cases[] = {
        {"JPEG", testing_support::jpegWithExif(jpeg, exifBlock(6)), 6},
        {"PNG, eXIf after IHDR", testing_support::pngWithExif(png, exifBlock(6)), 6},
        {"PNG, eXIf before IEND", testing_support::pngWithExif(png, exifBlock(8), true), 8},
        {"WebP", testing_support::webpWithExif(webp, 20, 12, exifBlock(5, "Acme")), 5},
        {"WebP, EXIF with an Exif header", testing_support::webpWithExif(webp, 20, 12, exifBlock(7, "", true)), 7},
        {"PNG without EXIF", png, 1},
        {"WebP without EXIF", webp, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodeResult decoded = decodeImage(c.file);
        ASSERT_TRUE(decoded.image) << decoded.error;
        EXPECT_EQ(decoded.image->width, 20) << "the decoder does not turn the pixels";
        EXPECT_EQ(decoded.exifOrientation, c.orientation);
        // Both readers are held to the same expected number, which also catches the two agreeing
        // on a wrong one.
        EXPECT_EQ(meta::readPhotoInfo(c.file).orientation, c.orientation);
    }
}

TEST(Metadata, StampKeepsTheSourceAndResetsOrientation) {
    // The source is checked before stamping, so that the 1 read afterwards proves a reset from 6
    // and not a tag that was never there.
    Bytes source = cameraJpeg();
    meta::PhotoInfo in = meta::readPhotoInfo(source);
    EXPECT_TRUE(in.hasExif);
    EXPECT_EQ(in.orientation, 6);
    EXPECT_EQ(in.make, "Acme");

    // Size and date differ from the source's 32 x 24 and 2024 date, so the checks below can tell
    // stamped values from kept ones.
    meta::Stamp stamp{"warm", "grain", "classic", "2026:12:23 05:30:00", 48, 40, "Orvelline 0.1.0"};
    std::string error;
    // The pixels come from the first argument; `source` contributes its metadata.
    Bytes out = meta::stampJpeg(plainJpeg(48, 40), &source, stamp, &error);
    ASSERT_FALSE(out.empty()) << error;

    meta::PhotoInfo info = meta::readPhotoInfo(out);
    EXPECT_EQ(info.orientation, 1);
    EXPECT_EQ(info.make, "Acme");
    EXPECT_EQ(info.model, "Pocket 7");
    EXPECT_EQ(info.dateTimeOriginal, "2024:03:05 14:07:09");
    auto back = meta::readStamp(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->film, "warm");
    EXPECT_EQ(back->fx, "grain");
    EXPECT_EQ(back->border, "classic");
    EXPECT_EQ(back->developed, "2026:12:23 05:30:00");
    EXPECT_EQ(back->width, 48);
    EXPECT_EQ(back->height, 40);
    EXPECT_EQ(back->software, "Orvelline 0.1.0");

    // Still the same picture to the decoder, and its orientation tag says upright.
    DecodeResult decoded = decodeImage(out);
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(decoded.image->width, 48);
    EXPECT_EQ(decoded.exifOrientation, 1);
}

TEST(Metadata, SourcesWithoutMetadataAndBadInput) {
    meta::Stamp stamp{"neutral", "clean", "none", "2026:01:02 03:04:05", 16, 16, ""};
    const Bytes noise = {1, 2, 3, 4, 5};
    // The cast gives both list elements one type; a bare nullptr beside &noise would not compile.
    for (const Bytes* source : {static_cast<const Bytes*>(nullptr), &noise}) {
        std::string error;
        Bytes out = meta::stampJpeg(plainJpeg(16, 16), source, stamp, &error);
        ASSERT_FALSE(out.empty()) << error;
        EXPECT_EQ(meta::readPhotoInfo(out).dateTimeOriginal, "2026:01:02 03:04:05")
            << "a photo without a date of its own is dated by its development";
        ASSERT_TRUE(meta::readStamp(out));
    }
    std::string error;
    // The same bytes that are tolerated as a source are refused as the picture: the result is
    // empty and the error is filled in.
    EXPECT_TRUE(meta::stampJpeg(noise, nullptr, stamp, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(meta::readStamp(plainJpeg(8, 8)));
    EXPECT_FALSE(meta::readPhotoInfo(noise).hasExif);
}
