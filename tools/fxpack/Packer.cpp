/*
 * Packs folders on disk into zip archives whose bytes depend neither on the time of the run nor on
 * the order in which the file system lists the files. run picks a collector by the command word:
 * effectEntries reads one flat folder and expands shader includes, treeEntries walks a whole tree.
 * Both fill a sorted vector of Entry, which write hands to zipEntries and then to an atomic file
 * write, so the archive is complete in memory before the output is touched. The collectors and
 * zipEntries assign their result only on success and otherwise return false with a message, which
 * becomes exit code 1.
 */
#include "fxpack/Packer.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/files/AtomicWrite.h"
#include "fx/names/EntryNames.h"
#include "fxpack/ShaderIncludes.h"

namespace fs = std::filesystem;

namespace fxpack {

const std::vector<std::string> kFxZipDirectories = {"film/", "fx/", "border/", "icons/",
                                                   "icons/icons/", "icons/banners/", "presets/"};

namespace {

// 1980-01-01 00:00:00, the earliest time a zip can hold: the entries must not carry the
// time of the build, or two builds of the same sources would differ.
constexpr zip_uint16_t kDosTime = 0;
// Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0, so the value is 0 + 32
// + 1 = 33. Month and day count from 1; a plain 0 would be no valid date.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

bool readFile(const fs::path& path, eng::Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Looks at the last path component only, so a caller that walks a tree must itself keep out of
// hidden folders.
bool hidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// Pictures, sounds and archives are compressed already; storing them keeps reads cheap.
bool storedUncompressed(const std::string& name) {
    static const char* kinds[] = {".png", ".jpg", ".jpeg", ".webp", ".ogg", ".zph", ".zip"};
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* kind : kinds) {
        const std::string k = kind;
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the ending. For "a.png" the 4 characters from position 1 are compared.
        if (lower.size() >= k.size() && lower.compare(lower.size() - k.size(), k.size(), k) == 0) return true;
    }
    return false;
}

std::string zipMessage(zip_t* archive) { return zip_strerror(archive); }

} // namespace

bool effectEntries(const std::string& sourceDir, const std::string& key, const std::string& sharedDir,
                   std::vector<Entry>& entries, std::string& error) {
    if (key.empty()) {
        error = "the effect key is empty";
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        error = sourceDir + " is not a folder";
        return false;
    }
    const std::string suffix = fxnames::entrySuffix(key);
    std::vector<Entry> found;
    for (const fs::directory_entry& item : fs::directory_iterator(sourceDir, ec)) {
        // Comes before the folder test, so a hidden folder such as ".git" is skipped instead of
        // being refused as a subfolder.
        if (hidden(item.path())) continue;
        const std::string name = item.path().filename().string();
        if (item.is_directory()) {
            // The host reads entries by base name only; a folder would be packed under a name
            // nothing ever asks for.
            error = sourceDir + ": effect folders are flat, \"" + name + "\" is a folder";
            return false;
        }
        if (!item.is_regular_file()) {
            error = sourceDir + ": \"" + name + "\" is not a regular file";
            return false;
        }
        Entry entry{name + suffix, {}};
        if (!readFile(item.path(), entry.data)) {
            error = "cannot read " + item.path().string();
            return false;
        }
        if (item.path().extension() == ".fs") {
            std::string resolved;
            if (!resolveIncludes(std::string(entry.data.begin(), entry.data.end()), sharedDir, resolved, error)) {
                error = item.path().string() + ": " + error;
                return false;
            }
            entry.data.assign(resolved.begin(), resolved.end());
        }
        found.push_back(std::move(entry));
    }
    if (ec) {
        error = "cannot list " + sourceDir + ": " + ec.message();
        return false;
    }
    // Tested after ec, so a folder that could not be opened is not reported as empty. A folder
    // with nothing but hidden files ends here too.
    if (found.empty()) {
        error = sourceDir + " holds no files";
        return false;
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    entries = std::move(found);
    return true;
}

// Files go into found and directory names into a set, so a directory that is both in the tree and
// in required yields one entry. The two are merged and sorted at the end.
bool treeEntries(const std::string& root, const std::vector<std::string>& required, std::vector<Entry>& entries,
                 std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        error = root + " is not a folder";
        return false;
    }
    std::vector<Entry> found;
    std::set<std::string> directories;
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (hidden(path)) {
            // Skipping the entry alone is not enough: the walk would still go down and pack the
            // contents, whose own names need not start with a dot.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        const std::string name = fs::relative(path, root, ec).generic_string();
        if (ec) break;
        if (it->is_directory()) {
            directories.insert(name + "/");
        } else if (it->is_regular_file()) {
            Entry entry{name, {}};
            if (!readFile(path, entry.data)) {
                error = "cannot read " + path.string();
                return false;
            }
            found.push_back(std::move(entry));
        } else {
            error = path.string() + " is neither a file nor a folder";
            return false;
        }
    }
    if (ec) {
        error = "cannot list " + root + ": " + ec.message();
        return false;
    }
    // dir is a copy, since a missing final slash is added to it. Each slash then closes one
    // directory name: in "icons/icons/" they stand at 5 and 11, which gives "icons/" and
    // "icons/icons/".
    for (std::string dir : required) {
        if (dir.empty()) continue;
        if (dir.back() != '/') dir += '/';
        // "icons/icons/" needs "icons/" before it.
        for (size_t slash = dir.find('/'); slash != std::string::npos; slash = dir.find('/', slash + 1))
            directories.insert(dir.substr(0, slash + 1));
    }
    for (const std::string& dir : directories) found.push_back(Entry{dir, {}});
    // A directory's name is a prefix of every name inside it, so plain ordering puts it first.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    entries = std::move(found);
    return true;
}

// Builds the archive in a memory source and reads the finished bytes back from it. After
// zip_source_keep the source has two holders, the archive and this function, so each later exit
// must give up both: the archive's share through zip_close or zip_discard, its own through
// zip_source_free. A repeated entry name makes the add fail, and with it the whole call.
bool zipEntries(const std::vector<Entry>& entries, eng::Bytes& zip, std::string& error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror) : nullptr;
    if (!archive) {
        error = std::string("cannot start an archive: ") + zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        if (buffer) zip_source_free(buffer);
        return false;
    }
    zip_error_fini(&zerror);
    zip_source_keep(buffer); // the finished bytes are read from it after zip_close

    bool ok = true;
    for (const Entry& entry : entries) {
        const bool directory = !entry.name.empty() && entry.name.back() == '/';
        zip_int64_t index = -1;
        if (directory) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The data lives in `entries` until zip_close has run.
            zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
            index = data ? zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
            // Only a successful add takes over the source; after a failure it is still ours to
            // free.
            if (data && index < 0) zip_source_free(data);
        }
        if (index < 0) {
            error = "cannot add " + entry.name + ": " + zipMessage(archive);
            ok = false;
            break;
        }
        const auto i = zip_uint64_t(index);
        // The upper 16 bits of the external attributes hold the Unix mode: octal 0100644 is 0x81A4
        // and is stored as 0x81A40000. Fixed modes keep the permissions of the source files out of
        // the archive.
        const zip_uint32_t mode = directory ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        const bool stored = directory || storedUncompressed(entry.name);
        if (zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, mode << 16) != 0 ||
            zip_set_file_compression(archive, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 9) != 0) {
            error = "cannot set the attributes of " + entry.name + ": " + zipMessage(archive);
            ok = false;
            break;
        }
    }
    if (!ok) {
        zip_discard(archive);
        zip_source_free(buffer);
        return false;
    }
    // libzip reads and compresses the entry data here, not when the entries are added, so those
    // errors appear only now. A failed zip_close leaves the archive open, which is why it still
    // has to be discarded.
    if (zip_close(archive) != 0) {
        error = "cannot finish the archive: " + zipMessage(archive);
        zip_discard(archive);
        zip_source_free(buffer);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    eng::Bytes out;
    ok = zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0;
    if (ok) {
        out.resize(size_t(st.size));
        ok = zip_source_read(buffer, out.data(), out.size()) == zip_int64_t(out.size());
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (!ok) {
        error = "cannot read the finished archive back";
        return false;
    }
    zip = std::move(out);
    return true;
}

namespace {

int usage(std::ostream& err) {
    err << "usage: fxpack effect SRC_DIR KEY OUT.zph [--shared DIR]\n"
           "       fxpack bundle ROOT OUT.zip\n"
           "       fxpack fxzip ROOT OUT.zip\n";
    return 2;
}

int write(const std::vector<Entry>& entries, const std::string& output, std::ostream& err) {
    eng::Bytes zip;
    std::string error;
    if (!zipEntries(entries, zip, error)) {
        err << "fxpack: " << output << ": " << error << "\n";
        return 1;
    }
    std::error_code ec;
    const fs::path parent = fs::path(output).parent_path();
    // parent is empty for a bare name such as "out.zip". ec is not looked at: if the folder cannot
    // be made, the write below fails and reports it.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!eng::writeFileAtomically(output, zip.data(), zip.size(), eng::Durable::Later)) {
        err << "fxpack: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& err) {
    if (args.empty()) return usage(err);
    const std::string& command = args[0];
    std::vector<Entry> entries;
    std::string error;
    if (command == "effect") {
        std::string shared;
        std::vector<std::string> positional;
        for (size_t i = 1; i < args.size(); ++i) {
            // A final "--shared" has no value and counts as positional: "effect a b c --shared"
            // then has four of them and prints the usage.
            if (args[i] == "--shared" && i + 1 < args.size())
                shared = args[++i];
            else
                positional.push_back(args[i]);
        }
        if (positional.size() != 3) return usage(err);
        if (!effectEntries(positional[0], positional[1], shared, entries, error)) {
            err << "fxpack: " << error << "\n";
            return 1;
        }
        return write(entries, positional[2], err);
    }
    if (command == "bundle" || command == "fxzip") {
        if (args.size() != 3) return usage(err);
        const std::vector<std::string> required = command == "fxzip" ? kFxZipDirectories : std::vector<std::string>{};
        if (!treeEntries(args[1], required, entries, error)) {
            err << "fxpack: " << error << "\n";
            return 1;
        }
        return write(entries, args[2], err);
    }
    return usage(err);
}

} // namespace fxpack
