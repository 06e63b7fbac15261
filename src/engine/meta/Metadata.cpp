// exiv2 stays inside this file: its 0.27 headers use std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "engine/meta/Metadata.h"

#include <ctime>
#include <mutex>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace eng::meta {
namespace {

// Our own XMP namespace for the effect keys.
const char* const kNamespace = "http://ns.orvelline.org/effects/1.0/";
// Part of every key name built below, so registration, writing and reading all take it from this
// one constant.
const char* const kPrefix = "orvelline";

// Must run before any key with our prefix is built, because exiv2 throws for a prefix it does not
// know. call_once makes threads that arrive together wait for the first, as the XMP parser's setup
// is not thread-safe. Muting the log affects the whole process.
void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpProperties::registerNs(kNamespace, kPrefix);
    });
}

// exiv2 works on the caller's memory without taking ownership, so the bytes must outlive the
// image. It copies them before its first write, which leaves the const input unchanged. Data it
// does not recognise can end in an exception, so callers catch as well as test for null.
Exiv2::Image::AutoPtr openBytes(const Bytes& b) {
    return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(b.data()), long(b.size()));
}

std::string text(const Exiv2::ExifData& exif, const char* key) {
    // findKey leaves the data as it is, where operator[] would add a missing entry.
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
}

std::string xmpText(const Exiv2::XmpData& xmp, const std::string& name) {
    // The name "film" becomes "Xmp.orvelline.film".
    auto it = xmp.findKey(Exiv2::XmpKey(std::string("Xmp.") + kPrefix + "." + name));
    return it == xmp.end() ? std::string() : it->toString();
}

} // namespace

std::string exifNow() { return exifTime(std::time(nullptr)); }

std::string exifTime(std::time_t moment) {
    std::tm local{};
    // localtime_r fills our own struct, so threads do not share a result as they would with
    // localtime. The text takes 19 characters for a four-digit year, well within the buffer.
    localtime_r(&moment, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", &local);
    return buf;
}

PhotoInfo readPhotoInfo(const Bytes& file) {
    PhotoInfo info;
    if (file.empty()) return info;
    initialise();
    try {
        auto image = openBytes(file);
        if (!image.get()) return info;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        info.hasExif = !exif.empty();
        auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0) {
            long o = it->toLong();
            // Values outside the range, such as 0 or 9, leave the default of 1.
            if (o >= 1 && o <= 8) info.orientation = int(o);
        }
        info.dateTimeOriginal = text(exif, "Exif.Photo.DateTimeOriginal");
        info.make = text(exif, "Exif.Image.Make");
        info.model = text(exif, "Exif.Image.Model");
    } catch (const std::exception&) {
        // A fresh object, so fields filled in before the exception are not returned half complete.
        return PhotoInfo{};
    }
    return info;
}

// Gathers the metadata in three containers first, copied from the source where it can be read,
// then overrides what no longer holds, and finally sets all three on the JPEG, replacing those it
// had.
Bytes stampJpeg(const Bytes& jpeg, const Bytes* source, const Stamp& s, std::string* error) {
    initialise();
    try {
        Exiv2::ExifData exif;
        Exiv2::XmpData xmp;
        Exiv2::IptcData iptc;
        if (source && !source->empty()) {
            try {
                auto src = openBytes(*source);
                if (src.get()) {
                    src->readMetadata();
                    exif = src->exifData();
                    xmp = src->xmpData();
                    iptc = src->iptcData();
                }
            } catch (const std::exception&) {
                // A source without readable metadata: the picture gets ours alone.
            }
        }
        // The pixels are upright and re-sized: the orientation, the embedded preview and the
        // pixel dimensions of the source no longer describe them.
        Exiv2::ExifThumb(exif).erase();
        // The casts choose the stored EXIF type: 16-bit unsigned for the orientation, 32-bit
        // unsigned for the dimensions.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(s.width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(s.height);
        for (const char* key : {"Exif.Image.ImageWidth", "Exif.Image.ImageLength"}) {
            auto it = exif.findKey(Exiv2::ExifKey(key));
            if (it != exif.end()) exif.erase(it);
        }
        // The copied XMP may carry an orientation of its own. Left alone, a viewer that reads XMP
        // could turn the upright picture again.
        xmp["Xmp.tiff.Orientation"] = "1";
        if (!s.developed.empty()) {
            exif["Exif.Image.DateTime"] = s.developed;
            // The source's date of capture is kept; the development date stands in only when there
            // is none.
            if (exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal")) == exif.end())
                exif["Exif.Photo.DateTimeOriginal"] = s.developed;
        }
        if (!s.software.empty()) exif["Exif.Image.Software"] = s.software;
        std::string prefix = std::string("Xmp.") + kPrefix + ".";
        xmp[prefix + "film"] = s.film;
        xmp[prefix + "fx"] = s.fx;
        xmp[prefix + "border"] = s.border;
        // Also the mark readStamp looks for. Even three empty keys give "||", so a stamped picture
        // has a non-empty value here.
        xmp[prefix + "effects"] = s.film + "|" + s.fx + "|" + s.border;
        if (!s.developed.empty()) xmp[prefix + "developed"] = s.developed;

        auto out = openBytes(jpeg);
        if (!out.get()) {
            if (error) *error = "not a picture";
            return {};
        }
        out->setExifData(exif);
        out->setXmpData(xmp);
        out->setIptcData(iptc);
        out->writeMetadata();
        // After writeMetadata the image's io holds the new file, so its size is taken now and not
        // from the input.
        Exiv2::BasicIo& io = out->io();
        io.open();
        Bytes result(size_t(io.size()));
        io.seek(0, Exiv2::BasicIo::beg);
        long got = io.read(result.data(), long(result.size()));
        io.close();
        // A short read is reported as a failure instead of returning a truncated picture.
        if (got != long(result.size())) {
            if (error) *error = "reading the stamped picture back failed";
            return {};
        }
        return result;
    } catch (const std::exception& e) {
        if (error) *error = std::string("metadata: ") + e.what();
        return {};
    }
}

std::optional<Stamp> readStamp(const Bytes& file) {
    initialise();
    try {
        auto image = openBytes(file);
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        // Without the combined key the picture counts as unstamped, even if it has other metadata.
        if (xmpText(xmp, "effects").empty()) return std::nullopt;
        Stamp s;
        s.film = xmpText(xmp, "film");
        s.fx = xmpText(xmp, "fx");
        s.border = xmpText(xmp, "border");
        s.developed = xmpText(xmp, "developed");
        const Exiv2::ExifData& exif = image->exifData();
        // The software and the size come back from EXIF, where stampJpeg put them; a missing
        // dimension stays 0.
        s.software = text(exif, "Exif.Image.Software");
        auto w = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
        auto h = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
        if (w != exif.end()) s.width = int(w->toLong());
        if (h != exif.end()) s.height = int(h->toLong());
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace eng::meta
