#include "gallery/screen/PictureFiles.h"

#include "engine/files/FileUtils.h"
#include "gallery/thumbnails/GalleryViewLayer.h"
#include "storage/files/FileManager.h"

namespace gallery {

std::string finalPicturePath(const std::string& name) {
    return FileManager::getInstance().getPicturePath() + "final/" + name + ".jpg";
}

Removal removePictureFiles(const std::string& name) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    for (const std::string& path :
         {finalPicturePath(name), GalleryViewLayer::galleryImagePath(name), GalleryViewLayer::thumbnailPath(name)}) {
        // Anything under the name counts as there, a directory too: only a name that holds
        // nothing is already gone.
        if (!files.isFileExist(path) && !files.isDirectoryExist(path)) continue;
        if (!files.removeFile(path)) return {false, path};
    }
    return {};
}

} // namespace gallery
