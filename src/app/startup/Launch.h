#pragma once
// The launch once the view exists and the design resolution is set: the splash scene, the
// plug-in kit with the privacy flag, and the hooks for leaving and re-entering the
// foreground. The Linux host must be registered before, so that the questions to the Java
// side have their answers.
#include <string>

// Runs the splash and configures the plug-in kit. Returns true.
bool launchApplication();

// The privacy flag for the plug-in kit's services. storedProtection is the stored
// "gdpr_protection" ("true" when there is no catalogue yet): "false" gives false, anything
// else — "empty" (not asked yet) included — follows the region answer.
bool pluginPrivacyFlag(const std::string& storedProtection, bool consentRegion);
// The stored value as the flag reads it: "true" when the catalogue does not exist yet.
std::string storedPrivacyProtection();

// Hands the flag to analytics, push notifications and the rating prompt, then initialises the
// kit from the configuration ("plugins.app_key", "plugins.app_secret") with the store name
// "googleplay" and debugging off, and the services in the order push notifications, rating
// prompt, analytics; the push subscription is switched on. False, with error, when the
// configured key or secret is malformed; the services then stay off.
bool startPluginKit(bool privacyFlag, std::string* error = nullptr);

// Leaving the foreground stops drawing, then pauses the sounds; returning restarts drawing,
// then resumes them.
void enterBackground();
void enterForeground();
// When the application object goes: the audio engine is shut down.
void shutDownApplication();
