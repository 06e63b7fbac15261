/*
 * Checks how the Linux host decides whether the user is in a region that needs consent, and that
 * it registers its Java methods. The locale name is read from the environment, the territory is
 * cut out of it and looked up, and a territory that cannot be told counts as needing consent. The
 * words true and false under privacy.consent_region override the locale.
 */
#include "host/linux/LinuxHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/files/Config.h"
#include "host/JavaRegistry.h"

using namespace linuxhost;

namespace {

// Each case runs in its own process, so changing the environment here touches no other case.
void setLocaleEnvironment(const char* all, const char* messages, const char* lang) {
    // Null removes the variable, while an empty string leaves it set but empty; the cases need
    // both states.
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    put("LC_ALL", all);
    put("LC_MESSAGES", messages);
    put("LANG", lang);
}

} // namespace

TEST(LinuxHost, ConsentRegionFollowsTheLocaleTerritory) {
    struct Case { const char* locale; const char* territory; bool consent; };
    // The codeset after the dot and the modifier after the @ are dropped and letters are raised,
    // so sv_SE@euro gives SE and de_de gives DE. Three digits pass as a territory, but a mix such
    // as U5 gives none.
    for (const Case& c : {Case{"de_DE.UTF-8", "DE", true}, Case{"fr_CH", "CH", true}, Case{"en_GB.utf8", "GB", true},
                          Case{"nb_NO.UTF-8", "NO", true}, Case{"el_GR", "GR", true}, Case{"sv_SE@euro", "SE", true},
                          Case{"en_US.UTF-8", "US", false}, Case{"pt_BR", "BR", false}, Case{"ja_JP.eucJP", "JP", false},
                          Case{"sr_RS@latin", "RS", false}, Case{"es_419.UTF-8", "419", false},
                          Case{"de_de", "DE", true}, Case{"C", "", true}, Case{"POSIX", "", true},
                          Case{"C.UTF-8", "", true}, Case{"en", "", true}, Case{"", "", true},
                          Case{"xx_", "", true}, Case{"en_U5", "", true}}) {
        EXPECT_EQ(localeTerritory(c.locale), c.territory) << c.locale;
        EXPECT_EQ(isConsentTerritory(localeTerritory(c.locale)), c.consent) << c.locale;
    }
}

TEST(LinuxHost, LocaleVariablesAreTakenInPosixPrecedence) {
    setLocaleEnvironment("en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8");
    EXPECT_EQ(currentLocaleName(), "en_US.UTF-8");
    EXPECT_FALSE(isConsentRegion());
    // An empty LC_ALL counts as not set, so LC_MESSAGES decides; LANG names a territory without
    // consent, so a wrong pick would show.
    setLocaleEnvironment("", "de_DE.UTF-8", "en_US.UTF-8");
    EXPECT_EQ(currentLocaleName(), "de_DE.UTF-8");
    EXPECT_TRUE(isConsentRegion());
    setLocaleEnvironment(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_FALSE(isConsentRegion());
    setLocaleEnvironment(nullptr, nullptr, nullptr);
    EXPECT_EQ(currentLocaleName(), "");
    EXPECT_TRUE(isConsentRegion());
}

TEST(LinuxHost, ConfigurationDecidesTheConsentRegionWhenSet) {
    setLocaleEnvironment(nullptr, nullptr, "de_DE.UTF-8");
    // The setting is put against what the locale says, here false against DE and then true against
    // US, so only the setting can explain the answer.
    eng::Config::getInstance().set("privacy.consent_region", "false");
    EXPECT_FALSE(isConsentRegion());
    setLocaleEnvironment(nullptr, nullptr, "en_US.UTF-8");
    eng::Config::getInstance().set("privacy.consent_region", "true");
    EXPECT_TRUE(isConsentRegion());
    // Anything but the two words leaves the decision to the locale.
    eng::Config::getInstance().set("privacy.consent_region", "maybe");
    EXPECT_FALSE(isConsentRegion());
}

TEST(LinuxHost, RegistersTheVersionAndTheRegionQuestion) {
    setLocaleEnvironment(nullptr, nullptr, "en_US.UTF-8");
    registerLinuxHost();
    JavaRegistry& registry = JavaRegistry::getInstance();
    auto* code = registry.find<std::string()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;");
    auto* name = registry.find<std::string()>(java::kUtils, "getVersionName", "()Ljava/lang/String;");
    auto* region = registry.find<bool()>(java::kCountryDetector, "isGDPRCountry", "()Z");
    // Stops the case before a missing method is called through a null pointer.
    ASSERT_TRUE(code && name && region);
    EXPECT_EQ((*code)(), BUILD_VERSION_CODE);
    EXPECT_EQ((*name)(), BUILD_VERSION_NAME);
    EXPECT_FALSE((*region)());
    // The region is asked on every call, not fixed at registration.
    eng::Config::getInstance().set("privacy.consent_region", "true");
    EXPECT_TRUE((*region)());
    // The snackbar is the host's notice (NoticeTest); the camera registers itself.
    EXPECT_TRUE(registry.contains(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V"));
    EXPECT_FALSE(registry.contains(java::kCameraControl, "startCamera", "()V"));
}
