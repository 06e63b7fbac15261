#pragma once
// A real catalogue file in a fresh writable directory: the shipped schema (from the source
// tree) plus whatever rows a case adds. Raw SQL here is the test's view from outside, used
// to set up and inspect what the manager's operations cannot show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ShippedCatalogue.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "storage/db/Statement.h"

namespace catalogue_test {

using testing_support::makeCatalogue;

inline long long countRows(const std::string& path, const std::string& sql) {
    storage::Connection db(path, storage::Connection::Mode::ReadWrite);
    storage::Statement st(db.handle(), sql);
    return st.step() ? st.columnInt64(0) : -1;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance().setWritablePath(dir.path());
        livePath = dir / "data/orvelline.db";
    }
    // Builds the live catalogue; the manager opens it on its first use.
    void install(const std::string& rows = "") { makeCatalogue(livePath, rows); }

    testing_support::TempDir dir;
    std::string livePath;
};

} // namespace catalogue_test
