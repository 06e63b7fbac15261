#include "storage/files/FileManager.h"

#include <algorithm>
#include <filesystem>

#include <physfs.h>

#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/zip/ZipReader.h"

namespace {

std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Entry names that stay inside the directory they are unpacked into. Backslashes are refused
// rather than read as separators: archives made on other systems use them for "..\" tricks.
bool staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool isBelow(const std::string& path, const std::string& dir) {
    std::error_code ec;
    const std::string p = std::filesystem::weakly_canonical(path, ec).string();
    if (ec) return false;
    const std::string d = withTrailingSlash(std::filesystem::weakly_canonical(dir, ec).string());
    return !ec && p.compare(0, d.size(), d) == 0;
}

// Reads in pieces, trusting only the bytes that arrive: an archive entry may declare any size
// (the declared length only sizes the first reservation). Beyond the limit the entry is empty.
eng::Bytes readWhole(PHYSFS_File* file) {
    constexpr size_t kPiece = 64 * 1024;
    eng::Bytes data;
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    if (length > 0) data.reserve(std::min(size_t(length), kPiece));
    for (;;) {
        const size_t at = data.size();
        if (at >= FileManager::kMaxUnpackedBytes) return {};
        data.resize(at + kPiece);
        const PHYSFS_sint64 n = PHYSFS_readBytes(file, data.data() + at, kPiece);
        data.resize(at + size_t(std::max<PHYSFS_sint64>(n, 0)));
        if (n < PHYSFS_sint64(kPiece)) return data;
    }
}

// Whether the file is a zip archive our zip reader reads, without a symbolic link among its
// entries. The virtual file system follows links inside archives when an entry is opened, and
// some link targets send it into an endless loop; effect archives are plain zips of plain files,
// and an archive the zip reader refuses could hide a link from it.
bool holdsPlainFiles(const std::string& archivePath) {
    const auto zip = eng::ZipReader::open(eng::FileUtils::getInstance().getDataFromFile(archivePath));
    if (!zip) return false;
    eng::ZipReader::Entry entry;
    for (bool more = zip->firstEntry(entry); more; more = zip->nextEntry(entry))
        if (entry.isSymlink) return false;
    return true;
}

// The error of a call that failed. Some damaged archives make the virtual file system give up
// without setting an error code, and "no error" must not read as success.
int failure() {
    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    return code == PHYSFS_ERR_OK ? PHYSFS_ERR_OTHER_ERROR : code;
}

} // namespace

FileManager& FileManager::getInstance() {
    static FileManager instance;
    return instance;
}

FileManager::FileManager() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string writable = files.getWritablePath();
    const std::string assets = files.getAssetRoot();
    iconPath_ = writable + "fx/icons/icons/";
    bannerPath_ = writable + "fx/icons/banners/";
    presetPath_ = writable + "fx/presets/";
    guiPath_ = assets + "res/gui/";
    shopPath_ = writable + "shop/";
    fxPath_ = writable + "fx/";
    tmpPath_ = writable + "tmp/";
    picturePath_ = writable + "pictures/";
    soundPath_ = assets + "sounds/";
    scriptPath_ = assets + "scripts/";

    searchPaths_ = {iconPath_, bannerPath_, guiPath_, fxPath_, tmpPath_, soundPath_, scriptPath_};
    files.setSearchPaths(searchPaths_);

    PHYSFS_init(writable.c_str());
}

FileManager::~FileManager() { PHYSFS_deinit(); }

int FileManager::mountFilePhysFS(const std::string& archivePath) {
    PHYSFS_getLastErrorCode(); // clears an older error, so the result speaks of this call only
    if (!eng::FileUtils::getInstance().isFileExist(archivePath)) return PHYSFS_ERR_NOT_FOUND;
    if (!holdsPlainFiles(archivePath)) return PHYSFS_ERR_UNSUPPORTED;
    if (PHYSFS_mount(archivePath.c_str(), nullptr, 1)) return PHYSFS_ERR_OK;
    return failure();
}

int FileManager::unmountFilePhysFS(const std::string& archivePath) {
    PHYSFS_getLastErrorCode();
    if (PHYSFS_unmount(archivePath.c_str())) return PHYSFS_ERR_OK;
    return failure();
}

bool FileManager::isArchiveReadable(const std::string& archivePath) {
    if (PHYSFS_getMountPoint(archivePath.c_str())) return true;
    if (!holdsPlainFiles(archivePath) || !PHYSFS_mount(archivePath.c_str(), nullptr, 1)) return false;
    PHYSFS_unmount(archivePath.c_str());
    return true;
}

std::string FileManager::getStringPhysFS(const std::string& entryName) {
    PHYSFS_File* file = PHYSFS_openRead(entryName.c_str());
    if (!file) return {};
    const eng::Bytes data = readWhole(file);
    PHYSFS_close(file);
    // Not strnlen: an empty entry has no bytes to point at.
    return std::string(data.begin(), std::find(data.begin(), data.end(), uint8_t(0)));
}

eng::Bytes FileManager::getBinaryPhysFS(const std::string& entryName) {
    PHYSFS_File* file = PHYSFS_openRead(entryName.c_str());
    if (!file) return {};
    eng::Bytes data = readWhole(file);
    PHYSFS_close(file);
    return data;
}

bool FileManager::extractZipFile(const std::string& sourceDir, const std::string& targetDir,
                                 const std::string& fileName, bool deleteSource, uint64_t maxUnpackedBytes) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string source = sourceDir + fileName;
    const auto zip = eng::ZipReader::open(files.getDataFromFile(source));
    if (!zip) return false;

    // An archive that would unpack to more than the limit is refused before anything is
    // written. The declared sizes are a safe measure: no entry is read past what it declares.
    uint64_t declared = 0;
    eng::ZipReader::Entry entry;
    for (bool more = zip->firstEntry(entry); more; more = zip->nextEntry(entry)) {
        if (entry.isSymlink || !staysInside(entry.name)) continue;
        declared += entry.isDirectory ? 0 : entry.size;
        if (declared > maxUnpackedBytes) return false;
    }

    const std::string target = withTrailingSlash(targetDir);
    if (!files.createDirectory(target)) return false;
    bool ok = true;
    for (bool more = zip->firstEntry(entry); more; more = zip->nextEntry(entry)) {
        if (entry.isSymlink || !staysInside(entry.name)) continue;
        const std::string destination = target + entry.name;
        if (entry.isDirectory) {
            ok = files.createDirectory(destination) && ok;
            continue;
        }
        // Only directory entries make directories: a file listed before its directory is left out.
        if (!files.isDirectoryExist(destination.substr(0, destination.rfind('/') + 1))) continue;
        // Each entry goes to the disk as it is inflated, in pieces, and appears under its
        // name only when it was read whole with the right checksum.
        bool damaged = false;
        const bool written = eng::replaceFile(destination, [&](int fd, const std::string&) {
            bool writeFailed = false;
            const bool read = zip->streamCurrent([&](const uint8_t* data, size_t size) {
                writeFailed = !eng::writeAll(fd, data, size);
                return !writeFailed;
            });
            damaged = !read && !writeFailed;
            return read;
        });
        if (damaged) {
            ok = false; // a damaged archive: what follows cannot be trusted either
            break;
        }
        ok = written && ok;
    }
    if (ok && deleteSource) ok = removeWritableFile(source);
    return ok;
}

bool FileManager::copyFile(const std::string& sourceDir, const std::string& targetDir, const std::string& fileName) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const eng::Bytes data = files.getDataFromFile(sourceDir + fileName);
    if (data.empty()) return false;
    if (!files.createDirectory(targetDir)) return false;
    return eng::writeFileAtomically(eng::joinPath(targetDir, fileName), data);
}

bool FileManager::deleteFile(const std::string& directory, const std::string& fileName) {
    const std::string path = directory + fileName;
    if (!eng::FileUtils::getInstance().isFileExist(path)) return false;
    return removeWritableFile(path);
}

bool FileManager::removeWritableFile(const std::string& path) const {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string full = files.fullPathForFilename(path);
    if (full.empty() || isBelow(full, files.getAssetRoot())) return false;
    return files.removeFile(full);
}
