#pragma once
// Installing the shipped catalogue over the live one, on the first run and after an update.
#include <string>
#include <vector>

// Puts a copy of the shipped catalogue at livePath. When a live catalogue is already there,
// the new file keeps everything the user and the shop added to it: the user's presets, every
// bundle row, the films, FX, borders and presets of installed bundles (rows the shipped
// catalogue does not have) and every setting; rows the shipped catalogue has come from it.
// The new file is built beside the live one and moved into place in one rename, and the open
// SqLiteManager connection (if it is on livePath) is reopened on it. On failure the live
// file is left as it was, nothing is left behind, and error (when given) says what failed.
bool installCatalogue(const std::string& shippedPath, const std::string& livePath, std::string* error = nullptr);

// The catalogue's six tables that the file at path lacks, in the order Settings, Films, Fx,
// Borders, Favorites, Bundles: all six for an empty file. Throws storage::SqlError when the
// file cannot be read as a database.
std::vector<std::string> missingCatalogueTables(const std::string& path);
inline constexpr size_t kCatalogueTableCount = 6;
