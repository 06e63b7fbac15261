// The gallery's actions on the picture of the current page: export, share, delete, details.
#include "app/services/Utils.h"
#include "engine/files/FileUtils.h"
#include "engine/ui/PageView.h"
#include "gallery/info/ImageInfoDialog.h"
#include "gallery/screen/GalleryPages.h"
#include "gallery/screen/GalleryScene.h"
#include "gallery/screen/PictureFiles.h"
#include "gallery/thumbnails/GalleryViewLayer.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;

namespace {

constexpr const char* kHashtag = "#orvelline";
constexpr const char* kProductWord = "orvelline";
constexpr const char* kDeleteErrorTexts = "ErrorDeleteDialog.json";

} // namespace

// Takes the page index from the view and the name from the grid's list; the two agree because the
// pages were built from that list in the same order. The range is tested first because
// getPicture() throws for an index outside the list.
std::string GalleryScene::currentPicture() const {
    if (!grid_ || !isPageViewOpen()) return {};
    const int page = pageView_->getCurrentPageIndex();
    return page >= 0 && page < grid_->getImageListMax() ? grid_->getPicture(page) : std::string();
}

bool GalleryScene::finalPictureAvailable(const std::string& name) const {
    // An empty name means that no page is open or that the index has no picture; that ends
    // quietly, without the snackbar shown for a missing file.
    if (name.empty()) return false;
    if (FileUtils::getInstance().isFileExist(gallery::finalPicturePath(name))) return true;
    // The Java side would find nothing to hand on and say nothing: the user is told here.
    Utils::showSnackbar(missingMessage_, kSnackbarDuration);
    return false;
}

void GalleryScene::saveButtonCallback() {
    const std::string name = currentPicture();
    if (finalPictureAvailable(name)) Utils::exportImage(name + ".jpg");
}

void GalleryScene::shareButtonCallback() {
    const std::string name = currentPicture();
    if (finalPictureAvailable(name)) Utils::shareImage(name + ".jpg", kHashtag, kProductWord);
}

void GalleryScene::infoButtonCallback() {
    const std::string name = currentPicture();
    if (!finalPictureAvailable(name)) return;
    RefPtr<ImageInfoDialog> dialog = ImageInfoDialog::create();
    if (!dialog) return;
    std::vector<std::string> info = Utils::infoImage(name);
    dialog->setInfo(info);
    addChild(dialog, 1);
}

// Just opens the question; the files go in onDeleteSelected(), which runs when the delete event
// arrives.
void GalleryScene::deleteButtonCallback() {
    if (currentPicture().empty()) return;
    if (RefPtr<ImageDeleteDialog> dialog = ImageDeleteDialog::create()) addChild(dialog, 1);
}

void GalleryScene::onDeleteSelected() {
    const std::string name = currentPicture();
    if (name.empty()) return;
    const gallery::Removal removal = gallery::removePictureFiles(name);
    if (!removal.removed) {
        // A picture that could not be removed whole stays listed, and its page stays open.
        if (RefPtr<AlertDialogERROR> error = AlertDialogERROR::create()) {
            addChild(error, 1);
            error->loadText(kDeleteErrorTexts);
        }
        return;
    }
    // The index is read before closePageView() removes the pages, and the grid's list shrinks
    // after that. The empty notice follows removeCell() because it looks at the new count:
    // deleting the sole picture takes index 0, leaves a count of 0 and shows the notice.
    const int index = pageView_->getCurrentPageIndex();
    closePageView();
    grid_->removeCell(index);
    showEmptyNotice();
    Utils::showSnackbar(deletionMessage_, kSnackbarDuration);
}
