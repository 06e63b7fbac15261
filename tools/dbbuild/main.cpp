// dbbuild OUTPUT SOURCE_DIR
// Builds a catalogue database from SOURCE_DIR/schema.sql, then every other *.sql file of
// SOURCE_DIR in name order, in one transaction. The database is made under a temporary name
// beside OUTPUT and renamed over it only when everything applied, so a failed build leaves
// the previous OUTPUT (or nothing) and never half a catalogue.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/AtomicWrite.h"

namespace fs = std::filesystem;

namespace {

bool readText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

bool run(sqlite3* db, const std::string& sql, const std::string& where) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "dbbuild: %s: %s\n", where.c_str(), message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

bool build(const std::string& target, const std::vector<fs::path>& sources) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "dbbuild: cannot create %s: %s\n", target.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    bool ok = run(db, "BEGIN", target);
    for (const fs::path& source : sources) {
        if (!ok) break;
        std::string sql;
        if (!readText(source, sql)) {
            std::fprintf(stderr, "dbbuild: cannot read %s\n", source.c_str());
            ok = false;
            break;
        }
        ok = run(db, sql, source.string());
    }
    ok = ok && run(db, "COMMIT", target);
    // Leaves one self-contained file with no free pages.
    ok = ok && run(db, "VACUUM", target);
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dbbuild OUTPUT SOURCE_DIR\n");
        return 2;
    }
    const std::string output = argv[1];
    const fs::path sourceDir = argv[2];

    std::error_code ec;
    const fs::path schema = sourceDir / "schema.sql";
    if (!fs::is_regular_file(schema, ec)) {
        std::fprintf(stderr, "dbbuild: %s is missing\n", schema.c_str());
        return 1;
    }
    std::vector<fs::path> rows;
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".sql" && entry.path().filename() != "schema.sql")
            rows.push_back(entry.path());
    if (ec) {
        std::fprintf(stderr, "dbbuild: cannot list %s: %s\n", sourceDir.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(rows.begin(), rows.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    rows.insert(rows.begin(), schema);

    // A hidden temporary name beside OUTPUT: SQLite takes the empty file as a new database.
    std::string temporary;
    std::string error;
    const bool ok = eng::replaceFile(
        output,
        [&](int, const std::string& path) {
            temporary = path;
            return build(path, rows);
        },
        {eng::Durable::Later, {}}, &error);
    if (!ok) {
        // A build that failed half-way may leave SQLite's journal beside the removed file.
        fs::remove(temporary + "-journal", ec);
        std::fprintf(stderr, "dbbuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
