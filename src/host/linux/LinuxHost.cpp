/*
 * Answers the application's calls to its Java side on Linux by registering callables under the
 * class, name and signature that callers look up. The consent answer runs through a chain: a
 * configured "true" or "false" ends it at once, otherwise the locale name is read from the
 * environment, cut down to its territory and looked up in a fixed list. A locale without a usable
 * territory becomes an empty string, which the last step counts as needing consent.
 */
#include "host/linux/LinuxHost.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "engine/files/Config.h"
#include "host/JavaRegistry.h"
#include "host/linux/Notice.h"

namespace linuxhost {

namespace {

// ISO 3166 codes as locales spell them (Greece is "GR", the United Kingdom "GB").
constexpr std::array<std::string_view, 32> kConsentTerritories = {
    "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV",
    "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", // the European Union
    "IS", "LI", "NO",                                                 // the rest of the EEA
    "GB", "CH"};

// Territories that exist: a locale naming none of them is treated like one without a territory.
bool looksLikeTerritory(const std::string& t) {
    // Checks the shape only: two letters, or three digits as in "es_419". The casts matter because
    // the character functions are undefined for negative char values.
    return (t.size() == 2 && std::isalpha(static_cast<unsigned char>(t[0])) &&
            std::isalpha(static_cast<unsigned char>(t[1]))) ||
           (t.size() == 3 && std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
}

} // namespace

std::string currentLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

std::string localeTerritory(const std::string& locale) {
    size_t start = locale.find('_');
    if (start == std::string::npos) return {};
    size_t end = locale.find_first_of(".@", start + 1);
    // For "de_DE.UTF-8" start is 2 and end is 5, so 5 - 2 - 1 = 2 characters are taken: "DE".
    // Without an encoding or modifier the rest of the name is taken.
    std::string territory = locale.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    for (char& c : territory) c = char(std::toupper(static_cast<unsigned char>(c)));
    return looksLikeTerritory(territory) ? territory : std::string();
}

bool isConsentTerritory(const std::string& territory) {
    if (territory.empty()) return true;
    return std::find(kConsentTerritories.begin(), kConsentTerritories.end(), territory) != kConsentTerritories.end();
}

bool isConsentRegion() {
    // Any value other than these two exact words falls through to the locale.
    const std::string configured = eng::Config::getInstance().getString("privacy.consent_region");
    if (configured == "true") return true;
    if (configured == "false") return false;
    return isConsentTerritory(localeTerritory(currentLocaleName()));
}

} // namespace linuxhost

void registerLinuxHost() {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod<std::string()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;",
                                           [] { return std::to_string(ORV_VERSION_CODE); });
    registry.registerMethod<std::string()>(java::kUtils, "getVersionName", "()Ljava/lang/String;",
                                           [] { return std::string(ORV_VERSION_NAME); });
    // The caller gives milliseconds and showNotice takes seconds: 2500 becomes 2.5.
    registry.registerMethod<void(std::string, int)>(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V",
                                                    [](std::string text, int ms) { linuxhost::showNotice(text, ms / 1000.f); });
    registry.registerMethod<bool()>(java::kCountryDetector, "isGDPRCountry", "()Z", [] { return linuxhost::isConsentRegion(); });
}
