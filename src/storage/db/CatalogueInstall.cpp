#include "storage/db/CatalogueInstall.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <sqlite3.h>

#include "engine/files/AtomicWrite.h"
#include "storage/db/SqLiteManager.h"
#include "storage/db/Statement.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the shipped catalogue " + path);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) throw std::runtime_error("cannot read the shipped catalogue " + path);
    return bytes;
}

// The tables of assets/catalogue/schema.sql; they change together.
constexpr const char* kCatalogueTables[kCatalogueTableCount] = {"Settings", "Films", "Fx", "Borders", "Favorites",
                                                                 "Bundles"};

bool hasTable(sqlite3* db, const char* schema, const std::string& table) {
    storage::Statement st(db, std::string("SELECT 1 FROM ") + schema +
                                  ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    st.bind(1, table);
    return st.step();
}

// Carries the device's rows from the attached old catalogue into the new one. Explicit
// column lists, so that a catalogue of another shape fails here instead of mixing columns.
// They follow the tables of assets/catalogue/schema.sql.
void carryOver(storage::Connection& db, const std::string& oldPath) {
    {
        storage::Statement attach(db.handle(), "ATTACH DATABASE ?1 AS old");
        attach.bind(1, oldPath);
        attach.step();
    }
    const std::string effect = R"("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")";
    const std::string favorite = R"("id", "film", "fx", "border", "name", "factory", "icon", "banner", "sample")";
    const std::string bundle = R"("id", "key", "name", "desc", "icon", "banner", "content", "likes", "version", )"
                               R"("liked", "installed", "version_installed")";
    // A table the old catalogue lacks has nothing to carry: the shipped rows stand alone.
    auto copy = [&](const char* verb, const std::string& table, const std::string& columns, const std::string& where) {
        if (!hasTable(db.handle(), "old", table)) return;
        db.exec(std::string(verb) + " INTO main." + table + " (" + columns + ") SELECT " + columns + " FROM old." +
                table + where);
    };
    {
        storage::Transaction transaction(db.handle());
        // The user's presets win over everything; bundle presets and effects only fill in
        // what the shipped catalogue does not have.
        copy("INSERT OR REPLACE", "Favorites", favorite, " WHERE factory = 0");
        copy("INSERT OR IGNORE", "Favorites", favorite, "");
        for (const char* table : {"Films", "Fx", "Borders"}) copy("INSERT OR IGNORE", table, effect, "");
        // Whole bundle rows: liked, installed and version_installed exist only on the device.
        copy("INSERT OR REPLACE", "Bundles", bundle, "");
        copy("INSERT OR REPLACE", "Settings", R"("id", "value")", "");
        transaction.commit();
    }
    db.exec("DETACH DATABASE old");
}

} // namespace

std::vector<std::string> missingCatalogueTables(const std::string& path) {
    storage::Connection db(path, storage::Connection::Mode::ReadWrite);
    std::vector<std::string> missing;
    for (const char* table : kCatalogueTables)
        if (!hasTable(db.handle(), "main", table)) missing.push_back(table);
    return missing;
}

bool installCatalogue(const std::string& shippedPath, const std::string& livePath, std::string* error) {
    try {
        const std::vector<char> shipped = readWhole(shippedPath);
        std::error_code ec;
        fs::path parent = fs::path(livePath).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);

        // The shipped catalogue goes to a temporary file beside the live one, takes the
        // device's rows there, and replaces the live one only when complete.
        std::string temporary;
        std::string reason;
        // A carry-over that failed half-way may leave SQLite's journal beside the removed file.
        auto removeJournal = [&] { fs::remove(temporary + "-journal", ec); };
        bool replaced = false;
        try {
            replaced = eng::replaceFile(
                livePath,
                [&](int fd, const std::string& path) {
                    temporary = path;
                    if (!eng::writeAll(fd, shipped.data(), shipped.size())) return false;
                    if (fs::exists(livePath)) {
                        storage::Connection db(path, storage::Connection::Mode::ReadWrite);
                        carryOver(db, livePath);
                    }
                    return true;
                },
                {}, &reason);
        } catch (...) {
            removeJournal();
            throw;
        }
        if (!replaced) {
            removeJournal();
            throw std::runtime_error(reason);
        }

        if (SqLiteManager::isCreated() && SqLiteManager::getInstance().path() == livePath)
            SqLiteManager::getInstance().reopen();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}
