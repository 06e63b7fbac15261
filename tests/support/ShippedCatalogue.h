#pragma once
// Catalogue files for tests: a writable directory and an asset root of the test's own, with a
// shipped catalogue built from the source tree's schema plus the release's rows, and an
// "fx.zip". Raw SQL is the test's view from outside the catalogue layer.
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"

namespace testing_support {

// The release this build "ships": one effect of each kind, a factory preset, one new FX.
inline constexpr const char* kShippedRows = R"(
INSERT INTO Films (id, key, name) VALUES (10001, 'neutral', 'Neutral');
INSERT INTO Fx (id, key, name) VALUES (20001, 'clean', 'Clean'), (20002, 'grain', 'Grain');
INSERT INTO Borders (id, key, name) VALUES (30001, 'none', 'None');
INSERT INTO Favorites (id, film, fx, border, name, factory) VALUES ('plain', 10001, 20001, 30001, 'Plain', 1);
INSERT INTO Settings VALUES ('audio_fx', 'true'), ('audio_clicks', 'true');
)";

// A device that ran the release before: its shipped rows (without 'grain') and a preset of
// the user's own.
inline constexpr const char* kPreviousRows = R"(
INSERT INTO Films (id, key, name) VALUES (10001, 'neutral', 'Neutral');
INSERT INTO Fx (id, key, name) VALUES (20001, 'clean', 'Clean');
INSERT INTO Borders (id, key, name) VALUES (30001, 'none', 'None');
INSERT INTO Favorites (id, film, fx, border, name, factory) VALUES ('plain', 10001, 20001, 30001, 'Plain', 1);
INSERT INTO Favorites (id, film, fx, border, name, factory)
  VALUES ('0f8c2a6e-1d2b-4c3d-9e4f-5a6b7c8d9e0f', 10001, 20001, 30001, 'Mine', 0);
INSERT INTO Settings VALUES ('audio_fx', 'true'), ('audio_clicks', 'false');
)";
inline constexpr const char* kUserPreset = "0f8c2a6e-1d2b-4c3d-9e4f-5a6b7c8d9e0f";

// The entries of the shipped "fx.zip"; names ending in "/" are directories.
const std::vector<std::pair<std::string, std::string>>& shippedEffects();

// assets/catalogue/schema.sql of the source tree.
std::string schemaSql();
// Creates a catalogue at path (and its directory) from the schema and extra statements.
void makeCatalogue(const std::string& path, const std::string& rows = "");
// The first column of the first row, as text; "<none>" without a row. A parameter, when
// given, is bound to ?1.
std::string queryText(const std::string& path, const std::string& sql, const std::string& parameter = "");
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// Points the engine's files at the two directories (before anything opens the catalogue).
struct ShippedAssets {
    ShippedAssets();
    // The live catalogue, as a previous run left it.
    void installPrevious(const std::string& extraRows);
    std::string livePath() const { return data / "data/orvelline.db"; }
    std::string setting(const std::string& key) const;

    TempDir data, assets;
};

} // namespace testing_support
