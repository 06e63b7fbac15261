#pragma once
// What the Linux host answers of the phone's Java side. The picture store, exporting, sharing
// and the camera register their own methods (PictureStore.h, Export.h, Share.h,
// camera/CameraControl.h), bound to objects that the application keeps for the run.
#include <string>

// Registers Utils.getVersionCode and Utils.getVersionName (from the build), Utils.showSnackbar
// (a notice, Notice.h; its duration in milliseconds) and CountryDetector.isGDPRCountry in
// JavaRegistry.
void registerLinuxHost();

namespace linuxhost {

// Whether the device counts as being in a region that requires consent for data
// processing: the configuration value "privacy.consent_region" ("true" or "false") when it
// is set, otherwise the territory of the user's locale.
bool isConsentRegion();

// The locale name the user's messages follow: LC_ALL, then LC_MESSAGES, then LANG (the first
// that is set and not empty); empty when none is.
std::string currentLocaleName();

// The territory of a locale name, upper-case: "de_DE.UTF-8" -> "DE", "sr_RS@latin" -> "RS";
// empty when the name has none ("C", "POSIX", "en").
std::string localeTerritory(const std::string& locale);

// EU and EEA countries, the United Kingdom and Switzerland. An empty or unknown territory
// also counts as a consent region: without knowing where the user is, privacy comes first.
bool isConsentTerritory(const std::string& territory);

} // namespace linuxhost
