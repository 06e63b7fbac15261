/*
 * Wraps SQLite's C calls so that handles are released by destructors and error codes become
 * SqlError exceptions. A Connection supplies the handle that Statement and Transaction borrow, so
 * it must outlive both. A Statement is prepared on construction, then bound, then stepped, and its
 * columns are readable only while step has just returned true.
 */
#include "storage/db/Statement.h"

#include <sqlite3.h>

namespace storage {

namespace {

// SQLite's text belongs to the connection and changes with later calls, so it is copied at once.
// Without a connection, the general text for the code is used.
std::string messageOf(sqlite3* db, int code) {
    const char* text = db ? sqlite3_errmsg(db) : nullptr;
    return text ? text : sqlite3_errstr(code);
}

// Long enough for another process's installation of the catalogue to finish.
constexpr int kBusyTimeoutMs = 10000;

} // namespace

Connection::Connection(const std::string& path, Mode mode) {
    int flags = SQLITE_OPEN_READWRITE | (mode == Mode::ReadWriteCreate ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Copied before the handle that owns the text is closed.
        std::string message = messageOf(db_, rc);
        sqlite3_close(db_); // a handle comes back even on failure and must be released
        db_ = nullptr;
        throw SqlError(rc, message);
    }
    // Other processes use the same catalogue (the application beside `orvelline develop`, or
    // several develops): a writer waits for another's lock to end instead of failing at once.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

// Statements must be gone by now: sqlite3_close refuses to close a connection that still has
// unfinalized ones.
Connection::~Connection() { sqlite3_close(db_); }

void Connection::exec(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : messageOf(db_, rc);
        sqlite3_free(error);
        throw SqlError(rc, message);
    }
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) throw SqlError(rc, messageOf(db_, rc));
    // Blank text or a lone comment prepares without error but yields no statement.
    if (!stmt_) throw SqlError(SQLITE_MISUSE, "empty statement");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) throw SqlError(rc, messageOf(db_, rc));
}

int Statement::parameterIndex(const char* name) const {
    // SQLite numbers parameters from 1 and returns 0 for an unknown name, so a misspelt name fails
    // here.
    int index = sqlite3_bind_parameter_index(stmt_, name);
    if (index == 0) throw SqlError(SQLITE_RANGE, std::string("no parameter ") + name);
    return index;
}

void Statement::bind(int position, const std::string& text) {
    // The copy is needed because the const char* overload passes a temporary string.
    check(sqlite3_bind_text(stmt_, position, text.data(), int(text.size()), SQLITE_TRANSIENT));
}

void Statement::bind(int position, int64_t value) { check(sqlite3_bind_int64(stmt_, position, value)); }

void Statement::bind(int position, double value) { check(sqlite3_bind_double(stmt_, position, value)); }

void Statement::bindNull(int position) { check(sqlite3_bind_null(stmt_, position)); }

void Statement::run() {
    // A returned row counts as an error here, so queries belong in step.
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) throw SqlError(rc, messageOf(db_, rc));
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqlError(rc, messageOf(db_, rc));
}

std::string Statement::columnText(int column) const {
    // The text must be fetched before its size, since fetching may convert a number to text and
    // change the byte count.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column)));
}

int Statement::columnInt(int column) const { return sqlite3_column_int(stmt_, column); }

int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

Transaction::Transaction(sqlite3* db) : db_(db) {
    Statement begin(db_, "BEGIN");
    begin.step();
}

Transaction::~Transaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    Statement commit(db_, "COMMIT");
    commit.step();
    // Reached only when COMMIT succeeded; if it throws, open_ stays true and the destructor rolls
    // back.
    open_ = false;
}

} // namespace storage
