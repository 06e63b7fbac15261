#pragma once
// The one owner of the catalogue connection ("data/orvelline.db" below the writable
// directory). Every operation prepares its statement anew, binds every value, and reports
// failure by its result (false, or "empty" for text) with SQLite's reason in the log; no
// database error leaves it.
//
// Sections: connection, key-value settings, bundles, films / FX / borders, presets.
#include <memory>
#include <string>
#include <vector>

#include "storage/db/Records.h"

namespace storage {
class Connection;
}

class SqLiteManager {
public:
    // The application's catalogue, created and opened on first use. When it cannot be opened
    // the process ends with a message on standard error and a non-zero status: without its
    // catalogue the application cannot run, and it must not look as if it had ended normally.
    static SqLiteManager& getInstance();
    // A catalogue of the caller's own at path (the tools read the build's), opened read-write
    // without creating it. Throws storage::SqlError with SQLite's reason when it cannot be
    // opened or is no database.
    explicit SqLiteManager(const std::string& path);
    ~SqLiteManager();
    // Whether getInstance() has already opened the connection.
    static bool isCreated();
    // The writable directory joined with "data/orvelline.db".
    static std::string cataloguePath();

    // Closes the connection and opens the file at path() again, for after the file was
    // replaced. Ends the process like the first opening when that fails.
    void reopen();
    const std::string& path() const { return path_; }

    // --- key-value settings. Only "Settings" and "settings" (the same table) are accepted.
    std::string getKeyValue(const std::string& table, const std::string& key);
    bool updateKeyValue(const std::string& table, const std::string& key, const std::string& value);

    // --- bundles
    bool getAllBundles(std::vector<Bundle>& list); // ordered by key
    // True whenever the query ran, also when no row matched (the record is then unchanged).
    bool getBundleByID(Bundle& bundle, const std::string& id);
    bool getBundleExistsByKey(const std::string& key);
    bool replaceBundle(const Bundle& bundle);
    // Stores the service's columns; a known bundle keeps liked, installed and version_installed.
    // False when the row could not be written, whether new or known.
    bool insertBundle(const Bundle& bundle);

    // --- films, FX, borders. The sort column must be one of the table's columns.
    bool getAllFilms(std::vector<Film>& list, const std::string& column, bool ascending);
    bool getFilmByID(Film& film, int id);
    bool getFilmByKey(Film& film, const std::string& key);
    bool insertFilm(const Film& film);
    bool deleteFilm(int id);

    bool getAllFX(std::vector<Fx>& list, const std::string& column, bool ascending);
    bool getFXByID(Fx& fx, int id);
    bool getFXByKey(Fx& fx, const std::string& key);
    bool insertFX(const Fx& fx);
    bool deleteFX(int id);

    bool getAllBorders(std::vector<Border>& list, const std::string& column, bool ascending);
    bool getBorderByID(Border& border, int id);
    bool getBorderByKey(Border& border, const std::string& key);
    bool insertBorder(const Border& border);
    bool deleteBorder(int id);

    // --- presets. The filter is "factory", "user" or anything else for all; the working
    // preset "tmp" is never listed.
    bool getAllFavorites(std::vector<Favorite>& list, const std::string& filter);
    bool getFavoriteByID(Favorite& favorite, const std::string& id);
    // The film, FX and border the preset names; each that is not found is left empty. False
    // when the preset or one of its effects is missing.
    bool getFavoriteEffects(const std::string& id, Film& film, Fx& fx, Border& border);
    bool updateFavorite(const Favorite& favorite);
    // Stores the record under a fresh identifier and returns it, or "empty".
    std::string insertFavorite(const Favorite& favorite);
    bool deleteFavorite(const std::string& id);
    // A random version 4 UUID in its 36-character lower-case form, or "empty".
    std::string getUUID();

    SqLiteManager(const SqLiteManager&) = delete;
    SqLiteManager& operator=(const SqLiteManager&) = delete;

private:

    std::string path_;
    std::unique_ptr<storage::Connection> db_;
};
