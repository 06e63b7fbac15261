/*
 * Copies a finished picture from the application's own folder into the user's pictures folder and
 * tells the user how it went. A registered Java method leads to exportImage, which checks the
 * name, finds the source and makes the target folder. The copy goes into a hidden temporary file
 * in that folder and takes its visible name only once it is complete and synced. An existing file
 * is never replaced: a taken name leads to the next numbered one. Failures travel back as an empty
 * path plus a text for the notice.
 */
#include "host/linux/desktop/Export.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/files/AtomicWrite.h"
#include "host/JavaRegistry.h"
#include "host/linux/desktop/HostTexts.h"

namespace fs = std::filesystem;

namespace linuxhost {

namespace {

constexpr const char* kExportFolder = "Orvelline/";
constexpr size_t kCopyBlock = size_t(1) << 20;

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close (a full disk on some file systems) is seen.
    bool close() {
        // The field is cleared before the call so that the destructor cannot close the same number
        // again, which by then may belong to another open file.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool copyAll(int from, int to, std::string* error) {
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const ssize_t got = ::read(from, block.data(), block.size());
        // A signal can interrupt the read before any byte arrives; that is no failure, so the read
        // is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(error, "cannot read the picture: " + eng::systemError(errno));
        if (got == 0) return true;
        if (!eng::writeAll(to, block.data(), size_t(got))) return fail(error, eng::systemError(errno));
    }
}

// Gives the complete temporary file its name; EEXIST when the name is taken. Hard links
// never replace; file systems without them (FAT) get a rename that does not replace either.
int claimName(const std::string& temporary, const std::string& target, bool& withLinks) {
    // The flag belongs to the caller: once links prove unsupported, later numbers go straight to
    // the rename. EEXIST from link is returned at once and leaves the flag set.
    if (withLinks) {
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return 0;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) return errno;
        withLinks = false;
    }
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

} // namespace

// The size test refuses a bare ".jpg", and the ban on slashes keeps the name inside the folder it
// is appended to. The match is case-sensitive, so "a.JPG" is refused.
bool isPictureFileName(const std::string& fileName) {
    constexpr std::string_view kExtension = ".jpg";
    return fileName.size() > kExtension.size() && fileName.front() != '.' && fileName.find('/') == std::string::npos &&
           fileName.find('\0') == std::string::npos &&
           fileName.compare(fileName.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

std::string userPicturesFolder() {
    const std::string home = withoutTrailingSlashes(g_get_home_dir());
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    // A pictures folder that is unset, empty or the home folder itself falls back to Pictures
    // under home, so exports do not land directly in home.
    if (!pictures || !*pictures || withoutTrailingSlashes(pictures) == home) return home + "/Pictures";
    return withoutTrailingSlashes(pictures);
}

std::string withHomeShortened(const std::string& path) {
    const std::string home = withoutTrailingSlashes(g_get_home_dir());
    // The slash after the prefix must match too: with home "/home/u", "/home/u/a" becomes "~/a"
    // but "/home/user/a" stays whole.
    if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/')
        return "~" + path.substr(home.size());
    return path;
}

// Number 1 is the plain name; "a.jpg" with 2 gives "a (2).jpg". The name must contain a dot, since
// substr throws when rfind finds none.
std::string numberedName(const std::string& fileName, int n) {
    if (n <= 1) return fileName;
    const size_t dot = fileName.rfind('.');
    return fileName.substr(0, dot) + " (" + std::to_string(n) + ")" + fileName.substr(dot);
}

// `folder` must end in a slash, because names are appended to it directly. Returns the path
// written, or an empty string with the reason in `error`.
std::string copyWithoutReplacing(const std::string& source, const std::string& folder, const std::string& fileName,
                                 std::string* error) {
    auto failed = [error](const std::string& text) {
        if (error) *error = text;
        return std::string();
    };
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return failed("cannot open " + source + ": " + eng::systemError(errno));

    // The temporary file sits in the target folder because neither a link nor a rename can cross
    // file systems.
    std::string temporary = folder + "." + fileName + ".XXXXXX";
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0) return failed("cannot write in " + folder + ": " + eng::systemError(errno));
    bool claimed = false;
    // Holds references, so it sees `claimed` change later; each early return before that removes
    // the temporary file.
    struct RemoveUnclaimed {
        const std::string& path;
        const bool& claimed;
        ~RemoveUnclaimed() {
            if (!claimed) ::unlink(path.c_str());
        }
    } removeUnclaimed{temporary, claimed};

    std::string reason;
    // mkostemp makes the file private; an exported picture is the user's to show.
    if (!copyAll(in.get(), out.get(), &reason) || ::fchmod(out.get(), 0644) != 0 || ::fsync(out.get()) != 0 ||
        !out.close()) {
        // Only copyAll fills the reason; when it is empty, a later step failed and errno tells
        // why.
        if (reason.empty()) reason = eng::systemError(errno);
        return failed("cannot write in " + folder + ": " + reason);
    }
    bool withLinks = true;
    for (int n = 1; n <= kMaxNumberedCopies; ++n) {
        const std::string target = folder + numberedName(fileName, n);
        const int result = claimName(temporary, target, withLinks);
        if (result == EEXIST) continue;
        if (result != 0) return failed("cannot name " + target + ": " + eng::systemError(result));
        claimed = true;
        // The new name is on the disk too, not only the bytes.
        if (Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0) ::fsync(dir.get());
        return target;
    }
    return failed("every name for " + fileName + " in " + folder + " is taken");
}

PictureExport::PictureExport(std::string pictureDir, NoticeSink notice)
    : pictureDir_(std::move(pictureDir)), notice_(std::move(notice)) {}

std::string PictureExport::exportImage(const std::string& fileName) const {
    if (!isPictureFileName(fileName)) {
        notice_(hostText(HostText::NotAPicture));
        return {};
    }
    const std::string source = pictureDir_ + "final/" + fileName;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        notice_(hostText(HostText::PictureMissing));
        return {};
    }
    const std::string folder = userPicturesFolder() + "/" + kExportFolder;
    fs::create_directories(folder, ec);
    if (ec) {
        notice_(hostText(HostText::ExportFailed, "cannot create " + withHomeShortened(folder) + ": " + ec.message()));
        return {};
    }
    std::string error;
    const std::string written = copyWithoutReplacing(source, folder, fileName, &error);
    // The file name on a line of its own: a path has no blanks to wrap at, so the notice would
    // cut it anywhere.
    const size_t slash = written.rfind('/');
    notice_(written.empty() ? hostText(HostText::ExportFailed, error)
                            : hostText(HostText::Exported, withHomeShortened(written.substr(0, slash + 1)) + "\n" +
                                                               written.substr(slash + 1)));
    return written;
}

// The registered function keeps a reference, so `exporter` must outlive the registration.
void registerPictureExport(const PictureExport& exporter) {
    JavaRegistry::getInstance().registerMethod<void(std::string)>(
        java::kUtils, "exportImage", "(Ljava/lang/String;)V",
        [&exporter](std::string fileName) { exporter.exportImage(fileName); });
}

void unregisterPictureExport() {
    JavaRegistry::getInstance().unregisterMethod(java::kUtils, "exportImage", "(Ljava/lang/String;)V");
}

} // namespace linuxhost
