/*
 * Sets up a data directory with an empty catalogue, fills it with effect archives and makes one
 * film, FX and border the host's current ones. The constructor must come first because it points
 * the process-wide file paths at that directory. The pack methods then gather entries from a
 * source folder, a lookup picture or a script, zip them and hand them to writeArchive, which names
 * the file after the kind and key. Last, select checks that the three archives exist, writes their
 * keys into the catalogue and has the host start again from it. Packing and selecting report
 * failure by returning false with a message in error.
 */
#include "fxlook/Workspace.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "engine/files/FileUtils.h"
#include "fx/host/FXManager.h"
#include "fx/names/EntryNames.h"
#include "fxpack/Packer.h"
#include "lutgen/Lookup.h"
#include "storage/db/SqLiteManager.h"
#include "storage/db/Statement.h"
#include "storage/files/FileManager.h"

namespace fs = std::filesystem;

namespace fxlook {

namespace {

// The catalogue numbers the host falls back on when no preset is set; select() fills them.
constexpr int kFilmId = 10001, kFXId = 20001, kBorderId = 30001;

// An empty path stays empty and so still means the current directory; adding a slash would turn it
// into the root.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// A file that cannot be opened gives "", the same as an empty one. The constructor and lookOfFilm
// rely on this instead of testing for the file.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The look a film's build description names ("look <name>"), or "".
std::string lookOfFilm(const std::string& description) {
    // The first usable look line wins. Text after '#' is dropped before the words are read, so "#
    // look warm" names nothing and "look warm # note" gives "warm". An unreadable file has no
    // lines and ends in "".
    std::istringstream lines(readText(description));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word, name;
        if (words >> word >> name && word == "look") return name;
    }
    return "";
}

// Notes of a source folder are build descriptions, never packed (as the asset rules do).
bool isNote(const std::string& entryName) {
    // Entry names can carry a key suffix after the last '$', which would hide the extension:
    // "notes.txt$abc" is tested as "notes.txt". Without a '$' the whole name is kept.
    const std::string base = entryName.substr(0, entryName.rfind('$'));
    return base.ends_with(".txt") || base.ends_with(".md");
}

} // namespace

// Both paths get their closing slash here, since the rest of the class joins names to them
// directly.
Workspace::Workspace(const std::string& dataDir, const std::string& sourceRoot)
    : data_(withSlash(dataDir)), source_(withSlash(sourceRoot)) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setWritablePath(data_);
    // The shipped cache-control scripts are read from the asset root's scripts/.
    files.setAssetRoot(source_ + "assets/static/");
    // With an error code the calls do not throw, and a directory that is already there is no
    // error.
    std::error_code ec;
    for (const char* kind : {"film", "fx", "border"}) fs::create_directories(data_ + "fx/" + kind, ec);
    fs::create_directories(data_ + "data", ec);
    const std::string schema = readText(source_ + "assets/catalogue/schema.sql");
    // Stopping here avoids leaving a catalogue without tables, which would only fail later when
    // select inserts its rows.
    if (schema.empty()) throw std::runtime_error("no catalogue schema in " + source_ + "assets/catalogue/");
    // The connection is a temporary that ends with this statement, so it is not held open while
    // SqLiteManager works on the same file.
    storage::Connection(SqLiteManager::cataloguePath(), storage::Connection::Mode::ReadWriteCreate).exec(schema);
}

// An archive packed earlier under the same kind and key is overwritten, so an effect can be packed
// again.
bool Workspace::writeArchive(const std::string& kind, const std::string& key, const eng::Bytes& zip,
                             std::string& error) {
    const std::string path = FileManager::getInstance().getFXPath() + kind + "/" + key + ".zph";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one test covers both steps.
    if (!out) error = "cannot write " + path;
    return bool(out);
}

bool Workspace::packFolder(const std::string& kind, const std::string& key, const std::string& folder,
                           std::string& error) {
    std::vector<fxpack::Entry> entries;
    if (!fxpack::effectEntries(folder, key, effectsSource() + "shared", entries, error)) return false;
    // Notes have to go before zipping, because effectEntries has already collected the folder's
    // entries into the list.
    std::erase_if(entries, [](const fxpack::Entry& e) { return isNote(e.name); });
    eng::Bytes zip;
    // The chain stops at the first failure, so no archive is written from a zip that could not be
    // made.
    return fxpack::zipEntries(entries, zip, error) && writeArchive(kind, key, zip, error);
}

bool Workspace::packFX(const std::string& key, std::string& error) {
    return packFolder("fx", key, effectsSource() + "fx/" + key, error);
}

bool Workspace::packBorder(const std::string& key, std::string& error) {
    return packFolder("border", key, effectsSource() + "border/" + key, error);
}

// The film's folder itself is not packed; its description only leads to a look, from which the
// lookup picture is computed. A missing description, one without a look line and an unknown look
// name all end in the same message.
bool Workspace::packFilm(const std::string& key, std::string& error) {
    const std::string description = effectsSource() + "film/" + key + "/film.txt";
    const std::string name = lookOfFilm(description);
    const lutgen::Look* look = name.empty() ? nullptr : lutgen::findLook(name);
    if (!look) {
        error = "no film \"" + key + "\" (" + description + " names no known look)";
        return false;
    }
    return packFilmLookup(key, lutgen::makeLookup(*look), error);
}

bool Workspace::packFilmLookup(const std::string& key, const eng::Image& lookup, std::string& error) {
    // A film archive holds this single entry, its name ending in the suffix made from the key.
    std::vector<fxpack::Entry> entries{{"lut.png" + fxnames::entrySuffix(key), eng::encodePNG(lookup)}};
    eng::Bytes zip;
    return fxpack::zipEntries(entries, zip, error) && writeArchive("film", key, zip, error);
}

bool Workspace::packBorderScript(const std::string& key, const std::string& script, std::string& error) {
    // The script's bytes go in unchanged and without a terminating zero.
    std::vector<fxpack::Entry> entries{{"border.lua" + fxnames::entrySuffix(key), eng::Bytes(script.begin(), script.end())}};
    eng::Bytes zip;
    return fxpack::zipEntries(entries, zip, error) && writeArchive("border", key, zip, error);
}

bool Workspace::select(const std::string& film, const std::string& fx, const std::string& border,
                       std::string& error) {
    const std::string fxPath = FileManager::getInstance().getFXPath();
    // All three archives are checked before the catalogue is touched, so a missing one leaves the
    // earlier selection as it was. The first element is spelled as a pair because the list takes
    // its type from it.
    for (const auto& [kind, key] : {std::pair{"film/", film}, {"fx/", fx}, {"border/", border}})
        if (!fs::exists(fxPath + kind + key + ".zph")) {
            error = std::string("the ") + kind + key + " archive was not packed";
            return false;
        }
    SqLiteManager& db = SqLiteManager::getInstance();
    Film filmRecord;
    filmRecord.id = kFilmId, filmRecord.key = film;
    Fx fxRecord;
    fxRecord.id = kFXId, fxRecord.key = fx;
    Border borderRecord;
    borderRecord.id = kBorderId, borderRecord.key = border;
    // The ids are fixed, so rows from an earlier select must go before the new ones are inserted;
    // the bench mode selects again for each FX. On the first call there is nothing to delete.
    db.deleteFilm(kFilmId);
    db.deleteFX(kFXId);
    db.deleteBorder(kBorderId);
    if (!db.insertFilm(filmRecord) || !db.insertFX(fxRecord) || !db.insertBorder(borderRecord)) {
        error = "cannot write the catalogue";
        return false;
    }
    // This comes after the inserts so that the host picks up the new rows, not the earlier ones.
    FXManager::getInstance().initStructs();
    return true;
}

} // namespace fxlook
