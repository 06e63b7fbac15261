// The shipped catalogue and the shipped effects must agree: every effect and preset that
// orvelline.db lists has its archive, the entries the effect host reads, and its pictures in
// fx.zip, or the application shows empty lists and fails to load looks after its first start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "TempDir.h"
#include "engine/image/Image.h"
#include "engine/zip/ZipReader.h"
#include "fx/names/EntryNames.h"

namespace {

// Binary mode keeps the bytes unaltered. A file that cannot be opened gives an empty buffer and no
// error, so callers have to check what they receive.
eng::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return eng::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every entry of a zip by name.
std::map<std::string, eng::Bytes> entriesOf(eng::Bytes zipBytes) {
    std::map<std::string, eng::Bytes> out;
    auto zip = eng::ZipReader::open(std::move(zipBytes));
    // A buffer that does not open as a zip gives an empty map, so the failure shows in the caller
    // as missing entries.
    if (!zip) return out;
    eng::ZipReader::Entry entry;
    // The reader works as a cursor: readCurrent reads the entry it stands on, so the data must be
    // taken before nextEntry moves on. Directories are listed too, with no bytes.
    for (bool more = zip->firstEntry(entry); more; more = zip->nextEntry(entry)) {
        eng::Bytes data;
        if (!entry.isDirectory) zip->readCurrent(data);
        out[entry.name] = std::move(data);
    }
    return out;
}

using Row = std::vector<std::string>;

// Returns the rows as text, columns in the order of the SELECT and NULL as an empty string. A
// failure to open or prepare also gives no rows, so an empty result can mean either.
std::vector<Row> query(const std::string& db, const std::string& sql) {
    std::vector<Row> rows;
    sqlite3* handle = nullptr;
    // Read-only keeps the shipped catalogue unaltered, and a wrong path fails where the default
    // flags would create an empty database.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                Row row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    // SQLite owns this text and may free it at the next step, so it is copied into
                    // the row at once.
                    const unsigned char* text = sqlite3_column_text(st, i);
                    row.push_back(text ? reinterpret_cast<const char*>(text) : "");
                }
                rows.push_back(row);
            }
        // The statement must be finalized before the close, which SQLite refuses while one is
        // still open.
        sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    return rows;
}

class ShippedEffects : public ::testing::Test {
protected:
    void SetUp() override {
        db = testing_support::assetDir() + "orvelline.db";
        fxzip = entriesOf(readFile(testing_support::assetDir() + "fx.zip"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can count on a
        // filled map.
        ASSERT_FALSE(fxzip.empty()) << "no fx.zip in " << testing_support::assetDir();
    }
    bool has(const std::string& name) const { return fxzip.count(name) > 0; }
    std::string db;
    std::map<std::string, eng::Bytes> fxzip;
};

} // namespace

TEST_F(ShippedEffects, EveryListedEffectHasItsArchiveEntriesAndPictures) {
    struct Kind {
        std::string table, folder;
        std::vector<std::string> entries; // what the effect host reads from this kind's archive
    };
    const Kind kinds[] = {
        {"Films", "film/", {"lut.png"}},
        {"Fx", "fx/", {"preview_android.fs", "preview.lua", "render.fs", "render.lua"}},
        {"Borders", "border/", {"border.lua"}},
    };
    for (const Kind& kind : kinds) {
        // A table name cannot be a bound parameter, so it is joined into the text. The rows hold
        // the key, the icon and the banner at 0, 1 and 2.
        const std::vector<Row> rows = query(db, "SELECT key, filename, bundleimg FROM " + kind.table);
        EXPECT_FALSE(rows.empty()) << kind.table;
        for (const Row& row : rows) {
            const std::string& key = row[0];
            const std::string archive = kind.folder + key + ".zph";
            // Fatal, because at() below throws for a missing name. The film "neutral", for
            // example, needs "film/neutral.zph".
            ASSERT_TRUE(has(archive)) << archive;
            // The archive is itself a zip stored inside fx.zip, so it is unpacked a second time.
            const auto inside = entriesOf(fxzip.at(archive));
            for (const std::string& base : kind.entries) {
                const auto entry = inside.find(base + fxnames::entrySuffix(key));
                ASSERT_NE(entry, inside.end()) << archive << " lacks " << base;
                EXPECT_FALSE(entry->second.empty()) << archive << ": " << base;
            }
            EXPECT_TRUE(has("icons/icons/" + row[1])) << kind.table << " " << key << ": icon " << row[1];
            // The banner is optional, and an empty or NULL column means there is none; the icon
            // above is required.
            if (!row[2].empty()) {
                EXPECT_TRUE(has("icons/banners/" + row[2])) << kind.table << " " << key << ": banner " << row[2];
            }
        }
    }
    EXPECT_TRUE(has("icons/icons/new.webp"));
}

// 512 x 512 holds a cube of 64 steps a side: 8 x 8 tiles of 64 x 64 pixels, red across a tile,
// green down it, blue choosing the tile.
TEST_F(ShippedEffects, FilmLookupsAreLookupPicturesAndNeutralIsTheIdentity) {
    for (const Row& row : query(db, "SELECT key FROM Films")) {
        const auto inside = entriesOf(fxzip.at("film/" + row[0] + ".zph"));
        const auto lut = inside.find("lut.png" + fxnames::entrySuffix(row[0]));
        ASSERT_NE(lut, inside.end()) << row[0];
        const eng::DecodeResult decoded = eng::decodeImage(lut->second);
        ASSERT_TRUE(decoded.image) << row[0] << ": " << decoded.error;
        EXPECT_EQ(decoded.image->width, 512) << row[0];
        EXPECT_EQ(decoded.image->height, 512) << row[0];
        if (row[0] == "neutral") {
            // The fallback film must leave a picture exactly as it was: spot-check the corners
            // of the cube and one inner entry (tile 45, red 5, green 40).
            const auto at = [&](int x, int y) { return decoded.image->row(y) + size_t(x) * 4; };
            EXPECT_EQ(at(0, 0)[0] + at(0, 0)[1] + at(0, 0)[2], 0);
            // The sum reaches 765 only if all three channels are 255, just as the sum of 0 above
            // needs three zeros.
            EXPECT_EQ(at(511, 511)[0] + at(511, 511)[1] + at(511, 511)[2], 3 * 255);
            // Tile 45 is column 5 of row 5, so x = 5 * 64 + 5 = 325 and y = 5 * 64 + 40 = 360.
            // Green is 40 * 255 / 63 = 161.9 and blue 45 * 255 / 63 = 182.1, rounded.
            EXPECT_EQ(at(325, 360)[0], 20); // 5 * 255 / 63
            EXPECT_EQ(at(325, 360)[1], 162);
            EXPECT_EQ(at(325, 360)[2], 182);
        }
    }
}

TEST_F(ShippedEffects, EveryShippedPresetHasItsPictures) {
    // Rows without the factory mark are left out. Here the banner is required like the icon and
    // the sample, unlike in the effect tables.
    const std::vector<Row> rows = query(db, "SELECT id, icon, banner, sample FROM Favorites WHERE factory = 1");
    EXPECT_FALSE(rows.empty());
    for (const Row& row : rows) {
        EXPECT_TRUE(has("presets/icons/" + row[1])) << row[0] << ": " << row[1];
        EXPECT_TRUE(has("presets/banners/" + row[2])) << row[0] << ": " << row[2];
        EXPECT_TRUE(has("presets/samples/" + row[3])) << row[0] << ": " << row[3];
    }
}
