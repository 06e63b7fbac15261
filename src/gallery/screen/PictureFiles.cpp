#include "gallery/screen/PictureFiles.h"

#include "engine/files/FileUtils.h"

namespace gallery {

std::string finalPicturePath(const std::string& pictureDir, const std::string& name) {
    return pictureDir + "final/" + name + ".jpg";
}

std::string galleryPicturePath(const std::string& pictureDir, const std::string& name) {
    return pictureDir + "gallery/" + name + ".zph";
}

std::string thumbnailPath(const std::string& pictureDir, const std::string& name) {
    return pictureDir + "thumbnails/" + name + ".zph";
}

Removal removePictureFiles(const std::string& pictureDir, const std::string& name) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    for (const std::string& path :
         {finalPicturePath(pictureDir, name), galleryPicturePath(pictureDir, name), thumbnailPath(pictureDir, name)}) {
        // Anything under the name counts as there, a directory too: only a name that holds
        // nothing is already gone.
        if (!files.isFileExist(path) && !files.isDirectoryExist(path)) continue;
        if (!files.removeFile(path)) return {false, path};
    }
    return {};
}

} // namespace gallery
