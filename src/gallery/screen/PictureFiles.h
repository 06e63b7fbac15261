#pragma once
// Where a saved picture's three files lie below the picture directory (which ends in "/"),
// and their removal when the picture is deleted.
#include <string>

namespace gallery {

std::string finalPicturePath(const std::string& pictureDir, const std::string& name);   // final/NAME.jpg
std::string galleryPicturePath(const std::string& pictureDir, const std::string& name); // gallery/NAME.zph
std::string thumbnailPath(const std::string& pictureDir, const std::string& name);      // thumbnails/NAME.zph

struct Removal {
    bool removed = true;
    std::string failedPath; // the file that exists and could not be removed
};

// Removes the final picture, the gallery copy and the thumbnail, in that order. A file that
// is missing already is skipped. One that exists and cannot be removed stops the removal
// there: the thumbnail, which lists the picture, is removed last, so a picture that could not
// be deleted whole stays in the gallery.
Removal removePictureFiles(const std::string& pictureDir, const std::string& name);

} // namespace gallery
