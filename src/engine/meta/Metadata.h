#pragma once
// Picture metadata: what a photo says about itself (orientation, date, camera) and the stamp
// Orvelline puts on the pictures it writes — the photo's own EXIF kept, the orientation reset
// (the pixels are already upright), the pixel size corrected, and the effect keys and the date
// of development added.
#include <ctime>
#include <optional>
#include <string>

#include "engine/base/Bytes.h"

namespace eng::meta {

struct PhotoInfo {
    bool hasExif = false;
    int orientation = 1;          // EXIF orientation 1..8
    std::string dateTimeOriginal; // "YYYY:MM:DD HH:MM:SS" or empty
    std::string make, model;
};

// Reads the metadata of a JPEG, PNG or WebP file; an unreadable file gives the defaults.
PhotoInfo readPhotoInfo(const Bytes& file);

struct Stamp {
    std::string film, fx, border; // effect keys
    std::string developed;         // "YYYY:MM:DD HH:MM:SS", local time
    int width = 0, height = 0;     // of the written picture
    std::string software;          // e.g. "Orvelline 0.1.0"
};

// A moment as local time in EXIF's form, and the current one.
std::string exifTime(std::time_t moment);
std::string exifNow();

// Writes `stamp` into the JPEG `jpeg` (our own encoder's output), carrying over the
// metadata of `source` (the photo it was developed from; may be null or not a picture).
// Returns the new file, or empty with `error` set.
Bytes stampJpeg(const Bytes& jpeg, const Bytes* source, const Stamp& stamp, std::string* error = nullptr);

// Reads back the stamp of a picture written by stampJpeg; nothing when it has none.
std::optional<Stamp> readStamp(const Bytes& file);

} // namespace eng::meta
