/*
 * Exercises the catalogue manager against a real SQLite file: presets, bundles, and the film, FX
 * and border tables. Each test calls install() first, because the manager opens the file on its
 * first use, then writes records through the manager and reads them back. Where the manager's own
 * answers would not show the state, countRows looks at the file over a second connection. The
 * three effect tables share one set of typed tests, which reach the manager through small adapter
 * structs. Failures are provoked with dropped tables and triggers, and checked through both the
 * result and the log.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "engine/base/Log.h"
#include "storage/db/SqLiteManager.h"

using catalogue_test::CatalogueTest;
using catalogue_test::countRows;

namespace {

// Banner and sample keep their defaults; a test that needs them in a round trip sets them itself.
Favorite preset(const std::string& id, const std::string& name, bool factory) {
    Favorite f;
    f.id = id;
    f.film = 10001;
    f.fx = 20001;
    f.border = 30001;
    f.name = name;
    f.factory = factory;
    f.icon = name + "_icon.png";
    return f;
}

std::vector<std::string> namesOf(const std::vector<Favorite>& list) {
    std::vector<std::string> names;
    for (const Favorite& f : list) names.push_back(f.name);
    return names;
}

// Leaves liked, installed and version_installed at their defaults, as in a record that comes from
// the service. The version 1.5 is exact in binary, so a stored and reread bundle can be compared
// with ==.
Bundle serviceBundle(const std::string& id, const std::string& key) {
    Bundle b;
    b.id = id;
    b.key = key;
    b.name = "Bundle " + key;
    b.desc = "desc";
    b.icon = key + ".webp";
    b.banner = "https://example.invalid/" + key + ".jpg";
    b.content = "{}";
    b.likes = 3;
    b.version = 1.5f;
    return b;
}

} // namespace

// --- presets

TEST_F(CatalogueTest, PresetListOrderAndFiltersNeverShowTheWorkingPreset) {
    install();
    SqLiteManager& db = SqLiteManager::getInstance();
    ASSERT_TRUE(db.updateFavorite(preset("u1", "b", false)));
    ASSERT_TRUE(db.updateFavorite(preset("u2", "A", false)));
    ASSERT_TRUE(db.updateFavorite(preset("f1", "c", true)));
    // Stored as a user preset, so it would turn up under both "user" and "all" if the lists did
    // not leave it out.
    ASSERT_TRUE(db.updateFavorite(preset("tmp", "a-working", false)));

    struct Case { const char* filter; std::vector<std::string> names; };
    // The rows went in as b, A, c, so the expected lists show sorting by name, with user and
    // factory presets mixed under "all". The filter is case-sensitive: "Factory" is not recognised
    // and gives the same list as "all".
    for (const Case& c : {Case{"factory", {"c"}}, Case{"user", {"A", "b"}}, Case{"all", {"A", "b", "c"}},
                          Case{"Factory", {"A", "b", "c"}}}) {
        std::vector<Favorite> list;
        ASSERT_TRUE(db.getAllFavorites(list, c.filter));
        EXPECT_EQ(namesOf(list), c.names) << c.filter;
    }
    // The list is appended to, not replaced.
    std::vector<Favorite> list = {preset("x", "kept", false)};
    ASSERT_TRUE(db.getAllFavorites(list, "factory"));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"kept", "c"}));
}

TEST_F(CatalogueTest, PresetLookupUpdateAndDelete) {
    install();
    SqLiteManager& db = SqLiteManager::getInstance();
    Favorite stored = preset("p", "Mine", false);
    stored.banner = "banner.png";
    stored.sample = "sample.jpg";
    ASSERT_TRUE(db.updateFavorite(stored));
    Favorite read;
    ASSERT_TRUE(db.getFavoriteByID(read, "p"));
    // Compares whole records, so a column lost on the way in or out shows up here, banner and
    // sample included.
    EXPECT_EQ(read, stored);

    stored.name = "Renamed";
    // The same id again: updateFavorite both creates and overwrites. The count of 1 below shows
    // that the old row was replaced and not joined by a second.
    ASSERT_TRUE(db.updateFavorite(stored));
    ASSERT_TRUE(db.getFavoriteByID(read, "p"));
    EXPECT_EQ(read.name, "Renamed");
    EXPECT_EQ(countRows(livePath, "SELECT count(*) FROM Favorites"), 1);

    Favorite untouched = preset("q", "Untouched", true);
    // A failed lookup returns false and leaves the caller's record alone, so values set beforehand
    // survive as a fallback.
    EXPECT_FALSE(db.getFavoriteByID(untouched, "missing"));
    EXPECT_EQ(untouched, preset("q", "Untouched", true));

    EXPECT_TRUE(db.deleteFavorite("p"));
    EXPECT_FALSE(db.getFavoriteByID(read, "p"));
    // Deleting an id that is already gone still succeeds: the result tells that the statement ran,
    // not that a row was removed.
    EXPECT_TRUE(db.deleteFavorite("p"));
}

TEST_F(CatalogueTest, NewPresetsGetFreshVersion4Identifiers) {
    install();
    SqLiteManager& db = SqLiteManager::getInstance();
    Favorite record = preset("ignored", "New", false);
    // insertFavorite makes its own id and returns it. The id in the record is not used, so
    // inserting one record twice gives two rows.
    const std::string first = db.insertFavorite(record);
    const std::string second = db.insertFavorite(record);
    EXPECT_NE(first, second);
    for (const std::string& id : {first, second, db.getUUID()}) {
        ASSERT_EQ(id.size(), 36u) << id;
        for (size_t i = 0; i < id.size(); ++i) {
            // Hyphens split the 32 hex digits into groups of 8, 4, 4, 4 and 12, which puts them at
            // 8, 13, 18 and 23.
            if (i == 8 || i == 13 || i == 18 || i == 23)
                EXPECT_EQ(id[i], '-') << id;
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i])) && !std::isupper(id[i])) << id;
        }
        // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where
        // the top two bits are fixed to 10, so the digit is 8, 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    }
    Favorite read;
    ASSERT_TRUE(db.getFavoriteByID(read, first));
    // The stored row differs from the record in its id alone, so the new id is put in before
    // comparing.
    record.id = first;
    EXPECT_EQ(read, record);
    EXPECT_FALSE(db.getFavoriteByID(read, "ignored"));
    EXPECT_EQ(countRows(livePath, "SELECT count(*) FROM Favorites"), 2);
}

TEST_F(CatalogueTest, NewPresetReportsEmptyWhenItCannotBeStored) {
    install("DROP TABLE Favorites;");
    // Failure comes back as the text "empty" in place of an id, so a caller has to compare with
    // that word; an emptiness test on the string would miss it.
    EXPECT_EQ(SqLiteManager::getInstance().insertFavorite(preset("x", "y", false)), "empty");
}

// --- bundles

TEST_F(CatalogueTest, StoringAKnownBundleRefreshesServiceColumnsAndKeepsDeviceColumns) {
    install();
    SqLiteManager& db = SqLiteManager::getInstance();
    ASSERT_TRUE(db.insertBundle(serviceBundle("b1", "summer")));
    Bundle read;
    ASSERT_TRUE(db.getBundleByID(read, "b1"));
    EXPECT_EQ(read, serviceBundle("b1", "summer")); // device columns start unset: 0 and false

    Bundle installed = read;
    installed.liked = true;
    installed.installed = true;
    installed.version_installed = 1.5f;
    // replaceBundle writes the device columns too, whereas insertBundle leaves them alone on a
    // known id. This call sets up the values that the later insertBundle must preserve.
    ASSERT_TRUE(db.replaceBundle(installed));

    Bundle fromService = serviceBundle("b1", "summer2");
    // version_installed is 0 in this record, so finding 1.5 afterwards shows that the stored value
    // was kept while version moved from 1.5 to 2.25.
    fromService.likes = 9;
    fromService.version = 2.25f;
    fromService.liked = false; // the service never sends these; they must not be written
    ASSERT_TRUE(db.insertBundle(fromService));
    ASSERT_TRUE(db.getBundleByID(read, "b1"));
    EXPECT_EQ(read.key, "summer2");
    EXPECT_EQ(read.likes, 9);
    EXPECT_FLOAT_EQ(read.version, 2.25f);
    EXPECT_TRUE(read.liked);
    EXPECT_TRUE(read.installed);
    EXPECT_FLOAT_EQ(read.version_installed, 1.5f);
    EXPECT_EQ(countRows(livePath, "SELECT count(*) FROM Bundles"), 1);
}

TEST_F(CatalogueTest, BundleLookups) {
    install();
    SqLiteManager& db = SqLiteManager::getInstance();
    // Neither insertion order (winter, autumn, spring) nor id order (autumn, winter, spring)
    // matches the alphabetical order expected below, so neither can pass by chance.
    ASSERT_TRUE(db.insertBundle(serviceBundle("b2", "winter")));
    ASSERT_TRUE(db.insertBundle(serviceBundle("b1", "autumn")));
    ASSERT_TRUE(db.insertBundle(serviceBundle("b3", "spring")));

    std::vector<Bundle> list;
    ASSERT_TRUE(db.getAllBundles(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, "autumn");
    EXPECT_EQ(list[1].key, "spring");
    EXPECT_EQ(list[2].key, "winter");

    EXPECT_TRUE(db.getBundleExistsByKey("spring"));
    // "b3" is the id of a stored bundle, not a key, so the lookup must not find it.
    EXPECT_FALSE(db.getBundleExistsByKey("b3"));

    Bundle unchanged = serviceBundle("keep", "me");
    // Unlike getFavoriteByID, an unknown id is not a failure here: the call returns true and
    // leaves the record as it was. A caller must look at the record to learn whether a bundle was
    // found.
    EXPECT_TRUE(db.getBundleByID(unchanged, "unknown"));
    EXPECT_EQ(unchanged, serviceBundle("keep", "me"));
}

TEST_F(CatalogueTest, BundleOperationsFailWithoutTheirTable) {
    install("DROP TABLE Bundles;");
    SqLiteManager& db = SqLiteManager::getInstance();
    Bundle b;
    EXPECT_FALSE(db.insertBundle(serviceBundle("b", "k")));
    // With the table gone the query itself fails, and that is reported as false, in contrast to an
    // id that is merely unknown.
    EXPECT_FALSE(db.getBundleByID(b, "b"));
    std::vector<Bundle> list;
    EXPECT_FALSE(db.getAllBundles(list));
}

// --- failures: reported by the result and logged once with SQLite's reason

// Writes of these rows fail when the statement is stepped (a trigger's arithmetic overflows),
// after it was prepared: the failures a constraint check does not explain.
const char* kRefusingTriggers = R"(
INSERT INTO Bundles (id, key) VALUES ('refused-known', 'k');
INSERT INTO Films (id, key) VALUES (666, 'refused');
CREATE TRIGGER refuseNewBundle BEFORE INSERT ON Bundles WHEN NEW.id = 'refused-new'
  BEGIN SELECT abs(-9223372036854775807 - 1); END;
CREATE TRIGGER refuseBundleUpdate BEFORE UPDATE ON Bundles WHEN NEW.id = 'refused-known'
  BEGIN SELECT abs(-9223372036854775807 - 1); END;
CREATE TRIGGER refuseSetting BEFORE INSERT ON Settings WHEN NEW.id = 'refused'
  BEGIN SELECT abs(-9223372036854775807 - 1); END;
CREATE TRIGGER refuseFilm BEFORE INSERT ON Films WHEN NEW.id = 667
  BEGIN SELECT abs(-9223372036854775807 - 1); END;
CREATE TRIGGER refuseFilmDelete BEFORE DELETE ON Films WHEN OLD.id = 666
  BEGIN SELECT abs(-9223372036854775807 - 1); END;
CREATE TRIGGER refusePreset BEFORE INSERT ON Favorites WHEN NEW.name = 'refused'
  BEGIN SELECT abs(-9223372036854775807 - 1); END;
DROP TABLE Fx;
)";

TEST_F(CatalogueTest, FailedOperationsReportFailureAndLogSQLitesReasonOnce) {
    // The script adds its rows before its triggers, so film 666 and the known bundle get in. Each
    // trigger then computes abs(-9223372036854775808), whose positive value does not fit 64 bits,
    // and SQLite stops the statement with "integer overflow".
    install(kRefusingTriggers);
    SqLiteManager& db = SqLiteManager::getInstance();
    Film film;
    // The id that the refuseFilm trigger waits for.
    film.id = 667;
    std::vector<Fx> fxList;
    struct Case {
        const char* operation;
        std::function<bool()> run; // true when the operation reported success
        const char* reason;
    };
    // insertBundle appears twice because a new id runs into the insert trigger and a known id into
    // the update trigger. insertFavorite replaces the id, so its trigger goes by name, and its
    // "empty" is turned into false here. getAllFX fails for another reason: the script dropped its
    // table.
    const Case cases[] = {
        {"insertBundle", [&] { return db.insertBundle(serviceBundle("refused-new", "n")); }, "integer overflow"},
        {"insertBundle", [&] { return db.insertBundle(serviceBundle("refused-known", "k2")); }, "integer overflow"},
        {"replaceBundle", [&] { return db.replaceBundle(serviceBundle("refused-new", "n")); }, "integer overflow"},
        {"updateKeyValue", [&] { return db.updateKeyValue("Settings", "refused", "x"); }, "integer overflow"},
        {"insertFilm", [&] { return db.insertFilm(film); }, "integer overflow"},
        {"deleteFilm", [&] { return db.deleteFilm(666); }, "integer overflow"},
        {"updateFavorite", [&] { return db.updateFavorite(preset("p", "refused", false)); }, "integer overflow"},
        {"insertFavorite", [&] { return db.insertFavorite(preset("p", "refused", false)) != "empty"; },
         "integer overflow"},
        {"getAllFX", [&] { return db.getAllFX(fxList, "id", true); }, "no such table: Fx"},
    };
    for (const Case& c : cases) {
        const size_t before = eng::log::lines().size();
        EXPECT_FALSE(c.run()) << c.operation << " counted a failure as done";
        // Exactly one new line per failure: none would hide the reason, and two would mean it was
        // logged at more than one level. Stopping here also keeps back() below from reading an
        // older line.
        ASSERT_EQ(eng::log::lines().size(), before + 1) << c.operation;
        const std::string& line = eng::log::lines().back();
        EXPECT_NE(line.find(c.operation), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
    // The known bundle's row was not changed by the refused update.
    Bundle known;
    ASSERT_TRUE(db.getBundleByID(known, "refused-known"));
    EXPECT_EQ(known.key, "k");
}

// --- films, FX and borders: the three families behave alike

struct FilmOps {
    using Record = Film;
    // These adapters give the manager's differently named calls the same static names, so one test
    // body can use TypeParam::all or TypeParam::insert for each family. They hold no state; each
    // call goes to the shared manager.
    static bool all(std::vector<Film>& l, const std::string& c, bool a) { return SqLiteManager::getInstance().getAllFilms(l, c, a); }
    static bool byId(Film& r, int id) { return SqLiteManager::getInstance().getFilmByID(r, id); }
    static bool byKey(Film& r, const std::string& k) { return SqLiteManager::getInstance().getFilmByKey(r, k); }
    static bool insert(const Film& r) { return SqLiteManager::getInstance().insertFilm(r); }
    static bool remove(int id) { return SqLiteManager::getInstance().deleteFilm(id); }
    // Joined into the SQL of a row count, so it must be the table's name in the schema.
    static constexpr const char* kTable = "Films";
};
struct FxOps {
    using Record = Fx;
    static bool all(std::vector<Fx>& l, const std::string& c, bool a) { return SqLiteManager::getInstance().getAllFX(l, c, a); }
    static bool byId(Fx& r, int id) { return SqLiteManager::getInstance().getFXByID(r, id); }
    static bool byKey(Fx& r, const std::string& k) { return SqLiteManager::getInstance().getFXByKey(r, k); }
    static bool insert(const Fx& r) { return SqLiteManager::getInstance().insertFX(r); }
    static bool remove(int id) { return SqLiteManager::getInstance().deleteFX(id); }
    static constexpr const char* kTable = "Fx";
};
struct BorderOps {
    using Record = Border;
    static bool all(std::vector<Border>& l, const std::string& c, bool a) { return SqLiteManager::getInstance().getAllBorders(l, c, a); }
    static bool byId(Border& r, int id) { return SqLiteManager::getInstance().getBorderByID(r, id); }
    static bool byKey(Border& r, const std::string& k) { return SqLiteManager::getInstance().getBorderByKey(r, k); }
    static bool insert(const Border& r) { return SqLiteManager::getInstance().insertBorder(r); }
    static bool remove(int id) { return SqLiteManager::getInstance().deleteBorder(id); }
    static constexpr const char* kTable = "Borders";
};

// Each typed test runs once per adapter on its own new catalogue. Since the base class depends on
// Ops, test bodies reach inherited members through this->.
template <class Ops> class EffectTableTest : public CatalogueTest {
protected:
    using Record = typename Ops::Record;
    // Fills the text fields with non-empty values, so that a column dropped or swapped in storage
    // breaks the comparison. isNew follows the id, true for 10 and false for 1 and 3; the version
    // 1.25 is exact in binary.
    static Record effect(int id, const std::string& key, const std::string& desc) {
        Record r;
        r.id = id;
        r.key = key;
        r.name = "Name " + key;
        r.desc = desc;
        r.style = "style";
        r.filename = key + ".png";
        r.version = 1.25f;
        r.isNew = id % 2 == 0;
        r.bundle = "Bundle";
        r.bundleimg = "bundle.png";
        return r;
    }
    static std::vector<int> ids(const std::vector<Record>& list) {
        std::vector<int> out;
        for (const Record& r : list) out.push_back(r.id);
        return out;
    }
};
using EffectFamilies = ::testing::Types<FilmOps, FxOps, BorderOps>;
TYPED_TEST_SUITE(EffectTableTest, EffectFamilies);

TYPED_TEST(EffectTableTest, ListsSortByTheNamedColumnInEitherDirection) {
    this->install();
    // Ids go in as 2, 3, 1, and their desc values are zeta, alpha and mid. Sorting by desc
    // therefore gives 3, 1, 2, which is neither insertion order nor id order in either direction.
    ASSERT_TRUE(TypeParam::insert(this->effect(2, "b", "zeta")));
    ASSERT_TRUE(TypeParam::insert(this->effect(3, "c", "alpha")));
    ASSERT_TRUE(TypeParam::insert(this->effect(1, "a", "mid")));

    struct Case { const char* column; bool ascending; std::vector<int> ids; };
    for (const Case& c : {Case{"id", true, {1, 2, 3}}, Case{"id", false, {3, 2, 1}},
                          Case{"desc", true, {3, 1, 2}}, Case{"key", false, {3, 2, 1}}}) {
        std::vector<typename TypeParam::Record> list;
        ASSERT_TRUE(TypeParam::all(list, c.column, c.ascending)) << c.column;
        EXPECT_EQ(this->ids(list), c.ids) << c.column << (c.ascending ? " asc" : " desc");
    }
}

TYPED_TEST(EffectTableTest, ListsRefuseSortColumnsOutsideTheTable) {
    this->install();
    ASSERT_TRUE(TypeParam::insert(this->effect(1, "a", "d")));
    // SQLite would accept rowid, so the refusal has to come from comparing with the table's
    // declared columns. A database error is not enough for "nothere" either, as SQLite can take an
    // unknown name in double quotes for a string constant and sort by that.
    for (const char* column : {"nothere", "", "id; DROP TABLE Films", "id\" DESC, \"key", "rowid"}) {
        std::vector<typename TypeParam::Record> list;
        EXPECT_FALSE(TypeParam::all(list, column, true)) << column;
        EXPECT_TRUE(list.empty());
    }
    // The row and its table are still there after the refused names, one of which contains a DROP
    // TABLE.
    EXPECT_EQ(countRows(this->livePath, std::string("SELECT count(*) FROM ") + TypeParam::kTable), 1);
}

TYPED_TEST(EffectTableTest, LookupsInsertOrReplaceAndDelete) {
    this->install();
    const auto stored = this->effect(10, "warm", "d");
    ASSERT_TRUE(TypeParam::insert(stored));
    typename TypeParam::Record read;
    ASSERT_TRUE(TypeParam::byId(read, 10));
    EXPECT_EQ(read, stored);
    // Cleared so that the lookup by key has to fill the record itself and cannot pass on what the
    // lookup by id left.
    read = {};
    ASSERT_TRUE(TypeParam::byKey(read, "warm"));
    EXPECT_EQ(read, stored);

    auto changed = stored;
    // Id 10 is even, so isNew was stored as true. Inserting the same id again must replace the row
    // and bring the flag back to false.
    changed.isNew = false;
    changed.name = "Changed";
    ASSERT_TRUE(TypeParam::insert(changed));
    ASSERT_TRUE(TypeParam::byId(read, 10));
    EXPECT_EQ(read, changed);

    const auto before = this->effect(99, "before", "x");
    auto untouched = before;
    // Both kinds of lookup return false on a miss and leave the record untouched.
    EXPECT_FALSE(TypeParam::byId(untouched, 11));
    EXPECT_FALSE(TypeParam::byKey(untouched, "cold"));
    EXPECT_EQ(untouched, before);

    EXPECT_TRUE(TypeParam::remove(10));
    EXPECT_FALSE(TypeParam::byId(read, 10));
    // As with presets, deleting a missing row counts as success.
    EXPECT_TRUE(TypeParam::remove(10));
}

TEST_F(CatalogueTest, EffectTablesAreSeparate) {
    install();
    Film film;
    film.id = 5;
    film.key = "only-film";
    ASSERT_TRUE(SqLiteManager::getInstance().insertFilm(film));
    Fx fx;
    // The id and key stored as a film must not be found through the other two families, whose
    // calls are otherwise alike.
    EXPECT_FALSE(SqLiteManager::getInstance().getFXByID(fx, 5));
    Border border;
    EXPECT_FALSE(SqLiteManager::getInstance().getBorderByKey(border, "only-film"));
}

TEST_F(CatalogueTest, NullColumnsReadAsEmptyValues) {
    install("INSERT INTO Films (id) VALUES (7); INSERT INTO Favorites (id) VALUES ('n');");
    Film film;
    // A NULL column has to overwrite this with an empty string; skipping NULLs would leave
    // "before" in place and fail the comparison.
    film.name = "before";
    ASSERT_TRUE(SqLiteManager::getInstance().getFilmByID(film, 7));
    Film expected;
    expected.id = 7;
    EXPECT_EQ(film, expected);
    Favorite favorite;
    ASSERT_TRUE(SqLiteManager::getInstance().getFavoriteByID(favorite, "n"));
    // NULL numbers read as 0 and NULL flags as false, so a preset row with nothing but an id can
    // still be loaded.
    EXPECT_EQ(favorite.film, 0);
    EXPECT_FALSE(favorite.factory);
}
