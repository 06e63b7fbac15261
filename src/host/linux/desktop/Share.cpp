/*
 * Offers one final picture to other applications and tells the user how it went. shareImage checks
 * the name, finds the file, chooses a way to open it, puts its address on the clipboard and then
 * calls the launcher. A name or a file that fails its check ends the call with a notice and leaves
 * the clipboard as it was.
 */
#include "host/linux/desktop/Share.h"

#include <filesystem>
#include <glib.h>

#include "engine/device/Device.h"
#include "host/JavaRegistry.h"
#include "host/linux/desktop/Export.h"
#include "host/linux/desktop/HostTexts.h"

namespace linuxhost {

namespace {

std::string fileUri(const std::string& path) {
    // GLib wants an absolute path and escapes it ("a b.jpg" becomes "a%20b.jpg"). On failure it
    // returns null and the text stays empty; the string is the caller's to free, and g_free
    // accepts null.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

} // namespace

PictureShare::PictureShare(std::string pictureDir, ShareLauncher launcher, DesktopOpeners openers, NoticeSink notice)
    : pictureDir_(std::move(pictureDir)), launcher_(std::move(launcher)), openers_(std::move(openers)),
      notice_(std::move(notice)) {}

void PictureShare::shareImage(const std::string& fileName, const std::string&, const std::string&) const {
    if (!isPictureFileName(fileName)) {
        notice_(hostText(HostText::NotAPicture));
        return;
    }
    ShareRequest request;
    request.path = std::filesystem::absolute(pictureDir_ + "final/" + fileName).lexically_normal().string();
    std::error_code ec;
    // With an error code, a folder that cannot be read counts as a missing picture instead of
    // throwing.
    if (!std::filesystem::is_regular_file(request.path, ec)) {
        notice_(hostText(HostText::PictureMissing));
        return;
    }
    request.uri = fileUri(request.path);
    // An opener that is not set counts as not there; when neither answers yes, the way stays None.
    if (openers_.portalRunning && openers_.portalRunning()) request.way = ShareWay::Portal;
    else if (openers_.pictureAppInstalled && openers_.pictureAppInstalled()) request.way = ShareWay::DefaultApp;
    // Done before the launch, because the notices for success and failure alike say that the
    // address is on the clipboard.
    eng::Device::setClipboardText(request.uri);

    std::string error;
    const bool opened = launcher_(request, &error);
    if (request.way == ShareWay::None) notice_(hostText(HostText::NoApplication));
    else notice_(opened ? hostText(HostText::Shared) : hostText(HostText::ShareFailed, error));
}

void registerPictureShare(const PictureShare& sharing) {
    JavaRegistry::getInstance().registerMethod<void(std::string, std::string, std::string)>(
        java::kUtils, "shareImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [&sharing](std::string fileName, std::string hashtag, std::string productWord) {
            sharing.shareImage(fileName, hashtag, productWord);
        });
}

void unregisterPictureShare() {
    JavaRegistry::getInstance().unregisterMethod(java::kUtils, "shareImage",
                                                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
}

} // namespace linuxhost
