/*
 * Moves records between the application and the catalogue's SQLite tables. An operation enters
 * guarded, prepares a local Statement on the shared connection, binds its values, steps it and
 * copies rows out by column position. Films, FX and borders go through common templates, with thin
 * public methods supplying the table name and record type. Because statements live only inside an
 * operation, reopen can swap the connection between calls. Table and column names are checked
 * against fixed lists or are literals before they join the SQL text, while values are bound.
 */
#include "storage/db/SqLiteManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "storage/db/Statement.h"

using storage::Statement;

namespace {

// Set by getInstance once the catalogue is open, so that isCreated can answer without itself
// triggering the first opening, which could end the process.
bool createdFlag = false;

// Table and column names cannot be bound, so the few that reach the statement text must
// come from these lists.
bool isSettingsTable(const std::string& table) { return table == "Settings" || table == "settings"; }

// These are the names accepted for sorting. The comparison is exact, so "key" passes and "Key" is
// refused although SQLite itself ignores case in column names. A column added to the effect tables
// must be listed here before lists can be sorted by it.
constexpr std::array<const char*, 10> kEffectColumns = {
    "id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg"};

bool isEffectColumn(const std::string& column) {
    return std::find(kEffectColumns.begin(), kEffectColumns.end(), column) != kEffectColumns.end();
}

// Every statement runs inside one of these so that no error leaves an operation. The reason
// is logged here, once, and the caller learns of the failure by the result alone.
template <class F> auto guarded(const char* operation, auto failure, F&& body) -> decltype(failure) {
    try {
        // The type of `failure` fixes the result type, so bool operations pass false and text
        // operations pass "empty". A Statement made inside the body is finalized while the
        // exception unwinds, before the reason is logged; the message survives because SqlError
        // holds its own copy.
        return body();
    } catch (const std::exception& e) {
        eng::log::error(std::string("catalogue: ") + operation + ": " + e.what());
        return failure;
    }
}

// Never returning is what lets getInstance and reopen have no result to give after a failed
// opening. The message is printed to standard error directly, without going through the log.
[[noreturn]] void endWithoutCatalogue(const std::string& path, const char* reason) {
    std::fprintf(stderr, "orvelline: cannot open the catalogue %s: %s\n", path.c_str(), reason);
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

// Serves both the constructor and reopen, and leaves a failure to them as an exception. The probe
// is declared after the connection, so if its step throws it is finalized first and the connection
// can then close properly.
std::unique_ptr<storage::Connection> connect(const std::string& path) {
    auto db = std::make_unique<storage::Connection>(path, storage::Connection::Mode::ReadWrite);
    // SQLite opens lazily: a file that is not a database would only fail at the first
    // statement, and then every operation would quietly report nothing.
    Statement probe(db->handle(), "SELECT count(*) FROM sqlite_master");
    probe.step();
    return db;
}

// --- rows by position

Bundle readBundle(const Statement& st) {
    // Positions follow the column order of the table, since the queries use SELECT *. Adding,
    // removing or reordering a column of Bundles means changing these numbers and the record
    // together; SQLite would not report a mismatch, only convert the wrong column's value.
    Bundle b;
    b.id = st.columnText(0);
    b.key = st.columnText(1);
    b.name = st.columnText(2);
    b.desc = st.columnText(3);
    b.icon = st.columnText(4);
    b.banner = st.columnText(5);
    b.content = st.columnText(6);
    b.likes = st.columnInt(7);
    // SQLite stores floating-point numbers as doubles. A version of 1.1f is written as about
    // 1.1000000238, and narrowing it here gives back exactly 1.1f, so records still compare equal
    // after a round trip.
    b.version = float(st.columnDouble(8));
    b.liked = st.columnBool(9);
    b.installed = st.columnBool(10);
    b.version_installed = float(st.columnDouble(11));
    return b;
}

// R is Film, Fx or Border. They inherit the same fields, so one reader serves the three tables as
// long as their columns stay in the same order.
template <class R> R readEffect(const Statement& st) {
    R e;
    e.id = st.columnInt(0);
    e.key = st.columnText(1);
    e.name = st.columnText(2);
    e.desc = st.columnText(3);
    e.style = st.columnText(4);
    e.filename = st.columnText(5);
    e.version = float(st.columnDouble(6));
    e.isNew = st.columnBool(7);
    e.bundle = st.columnText(8);
    e.bundleimg = st.columnText(9);
    return e;
}

// Also tied to the table's column order through SELECT *, and the same order is used by
// bindFavorite, whose positions start at 1 instead of 0.
Favorite readFavorite(const Statement& st) {
    Favorite f;
    f.id = st.columnText(0);
    f.film = st.columnInt(1);
    f.fx = st.columnInt(2);
    f.border = st.columnInt(3);
    f.name = st.columnText(4);
    f.factory = st.columnBool(5);
    f.icon = st.columnText(6);
    f.banner = st.columnText(7);
    f.sample = st.columnText(8);
    return f;
}

// The columns the store service sends, bound by name in every statement that writes them; the
// device's own are liked, installed and version_installed.
void bindServiceColumns(Statement& st, const Bundle& b) {
    // Names are used because the order differs between statements: :id comes first in the INSERT
    // but last in the UPDATE of insertBundle. A statement that lacks one of these names makes bind
    // throw.
    st.bind(":id", b.id);
    st.bind(":key", b.key);
    st.bind(":name", b.name);
    st.bind(":desc", b.desc);
    st.bind(":icon", b.icon);
    st.bind(":banner", b.banner);
    st.bind(":content", b.content);
    st.bind(":likes", b.likes);
    st.bind(":version", double(b.version));
}

// --- the three effect tables share their statements; `table` is one of three literals.

template <class R>
bool getAllEffects(const char* operation, sqlite3* db, const char* table, std::vector<R>& list,
                   const std::string& column, bool ascending) {
    // The check comes before the text is built because the name is pasted into it. It also catches
    // misspellings: SQLite can take an unknown double-quoted name for a text constant, and the
    // list would then come back unsorted with no error.
    if (!isEffectColumn(column)) return false;
    return guarded(operation, false, [&] {
        // The quotes are needed for names such as "desc", which is an SQL keyword. Rows are
        // appended to what the list already holds, and if a later step fails, the rows read so far
        // stay in it although the result is false.
        Statement st(db, std::string("SELECT * FROM ") + table + " ORDER BY \"" + column + "\" " +
                             (ascending ? "ASC" : "DESC"));
        while (st.step()) list.push_back(readEffect<R>(st));
        return true;
    });
}

template <class R>
bool getEffectWhere(const char* operation, sqlite3* db, const char* table, const char* column, R& out, auto value) {
    return guarded(operation, false, [&] {
        Statement st(db, std::string("SELECT * FROM ") + table + " WHERE \"" + column + "\" = ?1");
        st.bind(1, value);
        // No match and a database error both give false, and only the error is logged. In either
        // case `out` keeps its former contents. If several rows match, the first one returned is
        // taken.
        if (!st.step()) return false;
        out = readEffect<R>(st);
        return true;
    });
}

bool insertEffect(const char* operation, sqlite3* db, const char* table, const EffectRecord& e) {
    return guarded(operation, false, [&] {
        // A row that clashes on a unique column is deleted and the new one takes its place, so the
        // record must be complete: a field left at its default overwrites the stored value.
        Statement st(db, std::string("INSERT OR REPLACE INTO ") + table +
                             " (\"id\", \"key\", \"name\", \"desc\", \"style\", \"filename\", \"version\","
                             " \"new\", \"bundle\", \"bundleimg\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        st.bind(1, e.id);
        st.bind(2, e.key);
        st.bind(3, e.name);
        st.bind(4, e.desc);
        st.bind(5, e.style);
        st.bind(6, e.filename);
        st.bind(7, double(e.version));
        st.bind(8, e.isNew);
        st.bind(9, e.bundle);
        st.bind(10, e.bundleimg);
        st.run();
        return true;
    });
}

// The id is an int for the effect tables and text for Favorites; `auto` picks the matching bind
// overload. Deleting an id that is not there still returns true, because the statement ran.
bool deleteWhereId(const char* operation, sqlite3* db, const char* table, auto id) {
    return guarded(operation, false, [&] {
        Statement st(db, std::string("DELETE FROM ") + table + " WHERE \"id\" = ?1");
        st.bind(1, id);
        st.run();
        return true;
    });
}

// The id is passed apart from the record so that insertFavorite can store the record under a new
// id without copying or changing it.
void bindFavorite(Statement& st, const std::string& id, const Favorite& f) {
    st.bind(1, id);
    st.bind(2, f.film);
    st.bind(3, f.fx);
    st.bind(4, f.border);
    st.bind(5, f.name);
    st.bind(6, f.factory);
    st.bind(7, f.icon);
    st.bind(8, f.banner);
    st.bind(9, f.sample);
}

// Shared by the two statements that write presets, which differ only in the words before it. The
// placeholders must keep the order in which bindFavorite numbers its values.
constexpr const char* kFavoriteColumns =
    " (\"id\", \"film\", \"fx\", \"border\", \"name\", \"factory\", \"icon\", \"banner\", \"sample\")"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

} // namespace

// --- connection

SqLiteManager& SqLiteManager::getInstance() {
    try {
        // The static is constructed on the first call only. If connect throws, the exception
        // passes through this initialization into the handler below, so no caller ever receives a
        // manager without a connection.
        static SqLiteManager instance(cataloguePath());
        createdFlag = true;
        return instance;
    } catch (const std::exception& e) {
        endWithoutCatalogue(cataloguePath(), e.what());
    }
}

bool SqLiteManager::isCreated() { return createdFlag; }

std::string SqLiteManager::cataloguePath() {
    // The parts are joined without adding a separator, so the writable path has to end with one.
    return eng::FileUtils::getInstance().getWritablePath() + "data/orvelline.db";
}

SqLiteManager::SqLiteManager(const std::string& path) : path_(path), db_(connect(path)) {}

SqLiteManager::~SqLiteManager() = default;

void SqLiteManager::reopen() {
    // The old connection is closed before the path is opened again, as it would otherwise go on
    // using the file that was replaced. Until connect returns, db_ is null and no operation may
    // run.
    db_.reset();
    try {
        db_ = connect(path_);
    } catch (const std::exception& e) {
        endWithoutCatalogue(path_, e.what());
    }
}

// --- key-value settings

std::string SqLiteManager::getKeyValue(const std::string& table, const std::string& key) {
    // A refused table, a missing key and a failed query all give "empty", so callers cannot tell
    // them apart by the result. A row whose value is NULL gives "" instead.
    if (!isSettingsTable(table)) return "empty";
    return guarded(__func__, std::string("empty"), [&] {
        Statement st(db_->handle(), "SELECT \"value\" FROM " + table + " WHERE \"id\" = ?1");
        st.bind(1, key);
        return st.step() ? st.columnText(0) : std::string("empty");
    });
}

bool SqLiteManager::updateKeyValue(const std::string& table, const std::string& key, const std::string& value) {
    if (!isSettingsTable(table)) return false;
    return guarded(__func__, false, [&] {
        // Creates the setting when its id is new and replaces it otherwise, so callers need not
        // check for it first.
        Statement st(db_->handle(), "INSERT OR REPLACE INTO " + table + " (\"id\", \"value\") VALUES (?1, ?2)");
        st.bind(1, key);
        st.bind(2, value);
        st.run();
        return true;
    });
}

// --- bundles

bool SqLiteManager::getAllBundles(std::vector<Bundle>& list) {
    return guarded(__func__, false, [&] {
        // As with the effect lists, rows are added after whatever the list already contains.
        Statement st(db_->handle(), "SELECT * FROM Bundles ORDER BY \"key\" ASC");
        while (st.step()) list.push_back(readBundle(st));
        return true;
    });
}

bool SqLiteManager::getBundleByID(Bundle& bundle, const std::string& id) {
    return guarded(__func__, false, [&] {
        Statement st(db_->handle(), "SELECT * FROM Bundles WHERE \"id\" = ?1");
        st.bind(1, id);
        if (st.step()) bundle = readBundle(st);
        return true;
    });
}

// One matching row is enough, so the statement is stepped once. False can also mean that the query
// failed.
bool SqLiteManager::getBundleExistsByKey(const std::string& key) {
    return guarded(__func__, false, [&] {
        Statement st(db_->handle(), "SELECT \"id\" FROM Bundles WHERE \"key\" = ?1");
        st.bind(1, key);
        return st.step();
    });
}

// Writes the whole record, including liked, installed and version_installed. To change one of
// these, read the stored bundle first, alter the field and pass it back; a record fresh from the
// service would reset them to false, false and 0.
bool SqLiteManager::replaceBundle(const Bundle& b) {
    return guarded(__func__, false, [&] {
        Statement st(db_->handle(),
                     "INSERT OR REPLACE INTO Bundles (\"id\", \"key\", \"name\", \"desc\", \"icon\", \"banner\","
                     " \"content\", \"likes\", \"version\", \"liked\", \"installed\", \"version_installed\")"
                     " VALUES (:id, :key, :name, :desc, :icon, :banner, :content, :likes, :version, :liked, :installed,"
                     " :version_installed)");
        bindServiceColumns(st, b);
        st.bind(":liked", b.liked);
        st.bind(":installed", b.installed);
        st.bind(":version_installed", double(b.version_installed));
        st.run();
        return true;
    });
}

bool SqLiteManager::insertBundle(const Bundle& b) {
    return guarded(__func__, false, [&] {
        // The inner try separates a clash with an existing row from other errors. The INSERT
        // leaves out the device's own columns, so a new row gets the table's defaults for them.
        try {
            Statement insert(db_->handle(),
                             "INSERT INTO Bundles (\"id\", \"key\", \"name\", \"desc\", \"icon\", \"banner\","
                             " \"content\", \"likes\", \"version\") VALUES (:id, :key, :name, :desc, :icon,"
                             " :banner, :content, :likes, :version)");
            bindServiceColumns(insert, b);
            insert.run();
            return true;
        } catch (const storage::SqlError& e) {
            // The low byte holds the primary result code even when SQLite reports an extended one:
            // 1555, a primary key clash, is 6 * 256 + 19, and 19 is SQLITE_CONSTRAINT. Anything
            // else is rethrown to guarded, which logs it and returns false.
            if ((e.code() & 0xff) != SQLITE_CONSTRAINT) throw;
        }
        // A known bundle: refresh what the service sends and keep the device's own columns.
        Statement update(db_->handle(),
                         "UPDATE Bundles SET \"key\" = :key, \"name\" = :name, \"desc\" = :desc, \"icon\" = :icon,"
                         " \"banner\" = :banner, \"content\" = :content, \"likes\" = :likes,"
                         " \"version\" = :version WHERE \"id\" = :id");
        bindServiceColumns(update, b);
        update.run();
        return true;
    });
}

// --- films, FX, borders

bool SqLiteManager::getAllFilms(std::vector<Film>& list, const std::string& column, bool ascending) {
    // __func__ is taken here, in the public method, so that the log names getAllFilms and not the
    // shared template.
    return getAllEffects(__func__, db_->handle(), "Films", list, column, ascending);
}
bool SqLiteManager::getFilmByID(Film& film, int id) { return getEffectWhere(__func__, db_->handle(), "Films", "id", film, id); }
bool SqLiteManager::getFilmByKey(Film& film, const std::string& key) {
    return getEffectWhere(__func__, db_->handle(), "Films", "key", film, key);
}
bool SqLiteManager::insertFilm(const Film& film) { return insertEffect(__func__, db_->handle(), "Films", film); }
bool SqLiteManager::deleteFilm(int id) { return deleteWhereId(__func__, db_->handle(), "Films", id); }

bool SqLiteManager::getAllFX(std::vector<Fx>& list, const std::string& column, bool ascending) {
    return getAllEffects(__func__, db_->handle(), "Fx", list, column, ascending);
}
bool SqLiteManager::getFXByID(Fx& fx, int id) { return getEffectWhere(__func__, db_->handle(), "Fx", "id", fx, id); }
bool SqLiteManager::getFXByKey(Fx& fx, const std::string& key) {
    return getEffectWhere(__func__, db_->handle(), "Fx", "key", fx, key);
}
bool SqLiteManager::insertFX(const Fx& fx) { return insertEffect(__func__, db_->handle(), "Fx", fx); }
bool SqLiteManager::deleteFX(int id) { return deleteWhereId(__func__, db_->handle(), "Fx", id); }

bool SqLiteManager::getAllBorders(std::vector<Border>& list, const std::string& column, bool ascending) {
    return getAllEffects(__func__, db_->handle(), "Borders", list, column, ascending);
}
bool SqLiteManager::getBorderByID(Border& border, int id) {
    return getEffectWhere(__func__, db_->handle(), "Borders", "id", border, id);
}
bool SqLiteManager::getBorderByKey(Border& border, const std::string& key) {
    return getEffectWhere(__func__, db_->handle(), "Borders", "key", border, key);
}
bool SqLiteManager::insertBorder(const Border& border) { return insertEffect(__func__, db_->handle(), "Borders", border); }
bool SqLiteManager::deleteBorder(int id) { return deleteWhereId(__func__, db_->handle(), "Borders", id); }

// --- presets

bool SqLiteManager::getAllFavorites(std::vector<Favorite>& list, const std::string& filter) {
    return guarded(__func__, false, [&] {
        std::string sql = "SELECT * FROM Favorites ";
        if (filter == "factory")
            sql += "WHERE factory = 1 ";
        else if (filter == "user")
            sql += "WHERE factory = 0 ";
        // The user's presets (factory 0) come before the factory ones (1), and within each group
        // names sort without regard to the case of ASCII letters, so "amber" comes before "Blue".
        sql += "ORDER BY factory, name COLLATE NOCASE ASC";
        Statement st(db_->handle(), sql);
        while (st.step()) {
            Favorite f = readFavorite(st);
            if (f.id != "tmp") list.push_back(std::move(f));
        }
        return true;
    });
}

bool SqLiteManager::getFavoriteByID(Favorite& favorite, const std::string& id) {
    return guarded(__func__, false, [&] {
        Statement st(db_->handle(), "SELECT * FROM Favorites WHERE \"id\" = ?1");
        st.bind(1, id);
        if (!st.step()) return false;
        favorite = readFavorite(st);
        return true;
    });
}

bool SqLiteManager::getFavoriteEffects(const std::string& id, Film& film, Fx& fx, Border& border) {
    // Cleared before the preset is looked up, so that an early return leaves no effects from a
    // previous call in the caller's records.
    film = Film{}, fx = Fx{}, border = Border{};
    Favorite preset;
    if (!getFavoriteByID(preset, id)) return false;
    bool all = true;
    // A missing film does not stop the search: the FX and border are still looked up, and the
    // caller can use what was found even though the result is false.
    if (!getFilmByID(film, preset.film)) film = Film{}, all = false;
    if (!getFXByID(fx, preset.fx)) fx = Fx{}, all = false;
    if (!getBorderByID(border, preset.border)) border = Border{}, all = false;
    return all;
}

bool SqLiteManager::updateFavorite(const Favorite& favorite) {
    return guarded(__func__, false, [&] {
        Statement st(db_->handle(), std::string("INSERT OR REPLACE INTO Favorites") + kFavoriteColumns);
        bindFavorite(st, favorite.id, favorite);
        st.run();
        return true;
    });
}

std::string SqLiteManager::insertFavorite(const Favorite& favorite) {
    // The record's own id is ignored and stays as it was, so the caller must keep the returned one
    // to find the preset again. The plain INSERT makes an id clash fail with "empty" instead of
    // overwriting another preset.
    const std::string id = getUUID();
    if (id == "empty") return id;
    return guarded(__func__, std::string("empty"), [&] {
        Statement st(db_->handle(), std::string("INSERT INTO Favorites") + kFavoriteColumns);
        bindFavorite(st, id, favorite);
        st.run();
        return id;
    });
}

bool SqLiteManager::deleteFavorite(const std::string& id) { return deleteWhereId(__func__, db_->handle(), "Favorites", id); }

std::string SqLiteManager::getUUID() {
    return guarded(__func__, std::string("empty"), [] {
        // Kept between calls, so the device is opened once. If opening or reading it throws,
        // guarded turns that into "empty". The distribution is needed because the device yields 32
        // bits at a time.
        static std::random_device device("/dev/urandom");
        static std::uniform_int_distribution<uint64_t> distribution;
        uint64_t high = distribution(device);
        uint64_t low = distribution(device);
        // With high 0x0123456789ABCDEF the digit C becomes 4, and with low 0xFEDCBA9876543210 the
        // leading F (1111) becomes B (1011). The text is then
        // 01234567-89ab-4def-bedc-ba9876543210: 36 characters, which with the closing zero fill
        // the 37 bytes of the buffer.
        high = (high & ~uint64_t(0xF000)) | uint64_t(0x4000);             // version 4
        low = (low & ~(uint64_t(3) << 62)) | (uint64_t(2) << 62);         // variant 10
        char text[37];
        std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(high >> 32),
                      unsigned(high >> 16 & 0xFFFF), unsigned(high & 0xFFFF), unsigned(low >> 48),
                      static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
        return std::string(text);
    });
}
