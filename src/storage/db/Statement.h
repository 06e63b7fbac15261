#pragma once
// Thin RAII layer over SQLite for the catalogue: a connection, a prepared statement that is
// finalized with its object, and a transaction that rolls back unless committed. Errors are
// thrown as SqlError; the catalogue's operations catch them so none leaves the storage layer.
#include <cstdint>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

class SqlError : public std::runtime_error {
public:
    SqlError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class Connection {
public:
    enum class Mode { ReadWrite, ReadWriteCreate };
    // Throws SqlError carrying SQLite's message when the file cannot be opened. ReadWrite
    // never creates the file.
    Connection(const std::string& path, Mode mode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs statements that take no parameters (fixed text only); throws on error.
    void exec(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql); // throws SqlError when it cannot be prepared
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Positions start at 1; names include their prefix (":id"). Text is bound as a copy.
    void bind(int position, const std::string& text);
    void bind(int position, const char* text) { bind(position, std::string(text)); }
    void bind(int position, int value) { bind(position, int64_t(value)); }
    void bind(int position, int64_t value);
    void bind(int position, double value);
    void bind(int position, bool value) { bind(position, int64_t(value ? 1 : 0)); }
    void bindNull(int position);
    template <class T> void bind(const char* name, const T& value) { bind(parameterIndex(name), value); }

    // true: a row is ready; false: done. Anything else throws with SQLite's message.
    bool step();
    // Steps a statement that returns no rows to its end; anything but done throws with
    // SQLite's message and result code.
    void run();

    // Column readers by position from 0; NULL reads as "", 0 or 0.0.
    std::string columnText(int column) const;
    int columnInt(int column) const;
    int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    bool columnBool(int column) const { return columnInt64(column) != 0; }

private:
    int parameterIndex(const char* name) const;
    void check(int resultCode) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Transaction {
public:
    explicit Transaction(sqlite3* db); // BEGIN; throws SqlError
    ~Transaction();                    // ROLLBACK unless committed
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit(); // throws SqlError; afterwards the destructor does nothing

private:
    sqlite3* db_;
    bool open_ = true;
};

} // namespace storage
