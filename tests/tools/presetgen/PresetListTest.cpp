// `presetgen presets CATALOGUE.db` through the real program: the factory presets in the preset
// browser's order, with their effects' names.
#include <gtest/gtest.h>

#include <string>

#include "Program.h"
#include "ShippedCatalogue.h"
#include "TempDir.h"

namespace {

testing_support::ProgramRun presetgen(const std::string& arguments) {
    return testing_support::runBuiltProgram("presetgen", arguments);
}

} // namespace

TEST(PresetList, ListsTheFactoryPresetsByNameWithTheirEffectsNames) {
    testing_support::TempDir dir;
    const std::string catalogue = dir / "catalogue.db";
    testing_support::makeCatalogue(catalogue, R"(
INSERT INTO Films (id, key, name) VALUES (10001, 'neutral', 'Neutral'), (10002, 'warm', 'Warm');
INSERT INTO Fx (id, key, name) VALUES (20001, 'clean', 'Clean');
INSERT INTO Borders (id, key, name) VALUES (30001, 'none', 'None');
INSERT INTO Favorites (id, film, fx, border, name, factory) VALUES
  ('p-b', 10002, 20001, 30001, 'beach', 1),
  ('p-a', 10001, 20001, 30001, 'Autumn', 1),
  ('p-c', 99999, 20001, 30001, 'City', 1),
  ('mine', 10001, 20001, 30001, 'Again', 0),
  ('tmp', 10001, 20001, 30001, 'Aaa', 1);
)");
    const testing_support::ProgramRun r = presetgen("presets '" + catalogue + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    // Letters compare without case; a preset whose film is gone shows an empty name; the
    // user's presets and the working preset "tmp" are not listed.
    EXPECT_EQ(r.output, "p-a\tAutumn\tNeutral\tClean\tNone\n"
                        "p-b\tbeach\tWarm\tClean\tNone\n"
                        "p-c\tCity\t\tClean\tNone\n");
}

TEST(PresetList, ACatalogueThatCannotBeReadFails) {
    testing_support::TempDir dir;
    testing_support::makeCatalogue(dir / "no-presets.db", "DROP TABLE Favorites;");
    for (const std::string name : {"absent.db", "no-presets.db"}) {
        const testing_support::ProgramRun r = presetgen("presets '" + (dir / name) + "'");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.output.find("presetgen: "), std::string::npos) << name << ": " << r.output;
        EXPECT_EQ(r.output.find('\t'), std::string::npos) << name << " listed: " << r.output;
    }
}
