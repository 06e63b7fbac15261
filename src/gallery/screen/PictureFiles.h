#pragma once
// A saved picture's final file, and the removal of its three files when it is deleted. The
// gallery copy's and the thumbnail's paths are the grid's (GalleryViewLayer::galleryImagePath,
// thumbnailPath), which caches their textures under them.
#include <string>

namespace gallery {

// Picture directory + "final/" + name + ".jpg".
std::string finalPicturePath(const std::string& name);

struct Removal {
    bool removed = true;
    std::string failedPath; // the file that exists and could not be removed
};

// Removes the final picture, the gallery copy and the thumbnail, in that order. A file that
// is missing already is skipped. One that exists and cannot be removed stops the removal
// there: the thumbnail, which lists the picture, is removed last, so a picture that could not
// be deleted whole stays in the gallery.
Removal removePictureFiles(const std::string& name);

} // namespace gallery
