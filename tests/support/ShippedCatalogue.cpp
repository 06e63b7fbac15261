/*
 * Builds the catalogue databases and the zip archive that tests start from, and reads values back
 * with plain SQL. ShippedAssets points the engine at its two temporary directories, then fills the
 * asset root; the live catalogue appears there only once installPrevious or the code under test
 * creates it. Each helper opens its own connection and closes it on return.
 */
#include "ShippedCatalogue.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files/FileUtils.h"
#include "storage/db/Statement.h"

namespace testing_support {

const std::vector<std::pair<std::string, std::string>>& shippedEffects() {
    static const std::vector<std::pair<std::string, std::string>> entries = {
        {"film/", ""}, {"film/neutral.zph", "neutral archive"}, {"fx/", ""}, {"fx/clean.zph", "clean archive"}};
    return entries;
}

std::string schemaSql() {
    std::ifstream in(sourceDir() + "assets/catalogue/schema.sql");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void makeCatalogue(const std::string& path, const std::string& rows) {
    // SQLite creates a missing database file but not the directory above it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    storage::Connection db(path, storage::Connection::Mode::ReadWriteCreate);
    db.exec(schemaSql());
    if (!rows.empty()) db.exec(rows);
}

std::string queryText(const std::string& path, const std::string& sql, const std::string& parameter) {
    storage::Connection db(path, storage::Connection::Mode::ReadWrite);
    storage::Statement st(db.handle(), sql);
    // An empty parameter counts as none: ?1 stays unbound, which SQLite reads as NULL, so an "id =
    // ?1" condition then matches no row.
    if (!parameter.empty()) st.bind(1, parameter);
    return st.step() ? st.columnText(0) : "<none>";
}

void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    for (const auto& [name, content] : entries) {
        // Names must not be empty, as back() needs a character. "film/" is added as the directory
        // "film", and its content is ignored.
        if (name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // The buffer outlives the source: entries are read at zip_close.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // libzip writes the archive only here, so a failure to read or store an entry can surface this
    // late.
    ASSERT_EQ(zip_close(archive), 0);
}

ShippedAssets::ShippedAssets() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setWritablePath(data.path());
    files.setAssetRoot(assets.path());
    makeCatalogue(assets / "orvelline.db", kShippedRows);
    writeZip(assets / "fx.zip", shippedEffects());
}

void ShippedAssets::installPrevious(const std::string& extraRows) {
    // The extra rows run after the previous release's, so they can also update or delete those.
    makeCatalogue(livePath(), std::string(kPreviousRows) + extraRows);
}

std::string ShippedAssets::setting(const std::string& key) const {
    return queryText(livePath(), "SELECT value FROM Settings WHERE id = ?1", key);
}

} // namespace testing_support
