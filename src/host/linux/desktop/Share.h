#pragma once
// The Java side's sharing on the desktop. A desktop has no share sheet; the picture is
// offered to other applications the way desktop applications do: through the desktop
// portal's open-with chooser when a portal is running, otherwise with the default
// application for JPEG pictures. Either way the picture's file address goes on the
// clipboard, to be pasted into a mail, a chat or a file dialog.
#include <functional>
#include <string>

#include "host/linux/Notice.h"

namespace linuxhost {

enum class ShareWay { Portal, DefaultApp, None };

// What sharing would open: which way, and the final picture's path and its file:// address.
struct ShareRequest {
    ShareWay way = ShareWay::None;
    std::string path;
    std::string uri;
};

// Opens what the request names; false, with `error` saying why, when it could not. The real
// one is openOnDesktop; tests put one in that only records.
using ShareLauncher = std::function<bool(const ShareRequest& request, std::string* error)>;

// What the desktop offers, asked at each share (a portal can start or stop at any time).
struct DesktopOpeners {
    std::function<bool()> portalRunning;
    std::function<bool()> pictureAppInstalled;
};

// The session bus's "org.freedesktop.portal.Desktop" (running or activatable), and GIO's
// default application for "image/jpeg".
DesktopOpeners desktopOpeners();

// The portal's OpenURI.OpenFile with the file's descriptor and {"ask": true}, which shows the
// open-with chooser; or the default application launched with the file. ShareWay::None opens
// nothing and fails.
bool openOnDesktop(const ShareRequest& request, std::string* error);

class PictureShare {
public:
    // pictureDir ends in "/"; its "final/" holds the pictures shared.
    explicit PictureShare(std::string pictureDir, ShareLauncher launcher = openOnDesktop,
                          DesktopOpeners openers = desktopOpeners(), NoticeSink notice = showActionNotice);

    // Offers pictureDir + "final/" + fileName and puts its address on the clipboard; the
    // notice says how it went. A desktop opener has no caption to carry the hashtag and the
    // product word, so they are not used.
    void shareImage(const std::string& fileName, const std::string& hashtag, const std::string& productWord) const;

private:
    std::string pictureDir_;
    ShareLauncher launcher_;
    DesktopOpeners openers_;
    NoticeSink notice_;
};

// Registers Utils.shareImage, bound to `sharing`, which must outlive it.
void registerPictureShare(const PictureShare& sharing);
void unregisterPictureShare();

} // namespace linuxhost
