#pragma once
// The Java side's export on the desktop: a final picture of the gallery is copied into the
// user's Pictures folder, under "Orvelline/", and a notice says where it went.
//
// Nothing there is ever replaced: a copy takes its picture's name or, when that is taken,
// the first free of "NAME (2).jpg", "NAME (3).jpg", ... The copy is written under a hidden
// temporary name in that folder and then linked (or, where the file system has no links,
// renamed without replacing) to the chosen name, so it appears whole or not at all, and a
// file that another program puts under the same name meanwhile is never overwritten.
//
// The copy runs on the caller's thread, the main one: a picture of 30 megapixels is a file
// of about 15 MB, written and flushed in a few tens of milliseconds.
#include <string>

#include "host/linux/Notice.h"

namespace linuxhost {

// Whether a name handed over by the application is one final picture's file name: a plain
// name ending in ".jpg", neither a path nor hidden. Such a name is outside input.
bool isPictureFileName(const std::string& fileName);

// The user's Pictures folder as the XDG user directories name it, without a trailing "/";
// the home folder + "/Pictures" when they name none, or name the home folder itself (which
// the user directories take as "not set").
std::string userPicturesFolder();

// `path` with the home folder written as "~" when it lies below it.
std::string withHomeShortened(const std::string& path);

// The name of the nth copy of fileName ("IMG_x.jpg"): itself for 1, "IMG_x (n).jpg" after.
std::string numberedName(const std::string& fileName, int n);

inline constexpr int kMaxNumberedCopies = 999;

// Copies `source` into `folder` (existing, with a trailing "/") under the first free
// numbered name of fileName, as described above. The path written; empty on failure, with
// `error` saying why, and then nothing is left in the folder.
std::string copyWithoutReplacing(const std::string& source, const std::string& folder, const std::string& fileName,
                                 std::string* error);

class PictureExport {
public:
    // pictureDir ends in "/"; its "final/" holds the pictures exported.
    explicit PictureExport(std::string pictureDir, NoticeSink notice = showActionNotice);

    // Exports pictureDir + "final/" + fileName; the notice says where it went or why it did
    // not. The path written, or empty.
    std::string exportImage(const std::string& fileName) const;

private:
    std::string pictureDir_;
    NoticeSink notice_;
};

// Registers Utils.exportImage, bound to `exporter`, which must outlive it.
void registerPictureExport(const PictureExport& exporter);
void unregisterPictureExport();

} // namespace linuxhost
