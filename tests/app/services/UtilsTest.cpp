/*
 * Checks the Utils and GDPR wrappers against three states of the Java registry: no methods,
 * lambdas in place of the Java methods, and the set the Linux host registers. A wrapper looks its
 * method up at each call and falls back to a fixed default when there is none. The registry is a
 * singleton, so what a test registers is seen by every wrapper call that follows in that process
 * while it stays registered.
 */
#include "app/services/Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/files/Config.h"
#include "host/JavaRegistry.h"
#include "host/linux/LinuxHost.h"

// Needs a registry without these methods. The defaults differ by call: "0" for the code, "empty"
// for the name, true for the consent region and an empty list for the picture's details.
TEST(JavaWrappers, MissingMethodsGiveTheDefaults) {
    EXPECT_EQ(Utils::getVersionCode(), "0");
    EXPECT_EQ(Utils::getVersionName(), "empty");
    EXPECT_TRUE(GDPR::isGDPRCountry());
    EXPECT_TRUE(Utils::infoImage("IMG_1").empty());
    // Without a Java side nothing was written: a screen must not count the picture as saved.
    EXPECT_EQ(Utils::getSaveState("IMG_1"), Utils::kFailed);
    // 16 bytes make a picture of 2 x 2 pixels at four bytes each, which agrees with the size
    // arguments below.
    const std::vector<uint8_t> pixels(16, 0xff);
    // The calls without a result do nothing and must not fail.
    Utils::cacheImage(pixels, 16, 2, 2);
    Utils::saveFinalImage("IMG_1", "neutral|clean|none");
    Utils::saveGalleryImage("IMG_1");
    Utils::saveThumbImage("IMG_1");
    Utils::exportImage("IMG_1.jpg");
    Utils::shareImage("IMG_1.jpg", "#orvelline", "orvelline");
    Utils::showSnackbar("preset_saved", 1200);
}

// Each lambda writes its arguments into one string, so the single comparison of seen covers the
// values, their order and the order of the calls.
TEST(JavaWrappers, CallsReachTheRegisteredMethodsWithTheirArguments) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    std::vector<std::string> seen;
    // The lambdas capture this and seen by reference, so they may be called only while the test
    // runs.
    auto record = [&](const std::string& what) { seen.push_back(what); };
    // The C++ type and the JNI signature describe the same method and must agree: "([BIII)V" is a
    // byte array, three ints and no result, here a span and three ints.
    registry.registerMethod<void(std::span<const uint8_t>, int, int, int)>(
        java::kUtils, "cacheImage", "([BIII)V", [&](std::span<const uint8_t> p, int bytes, int w, int h) {
            // Gives "cache 16 42 16 2x2": the span's length, its byte 5, the byte count passed
            // separately, then width and height.
            record("cache " + std::to_string(p.size()) + " " + std::to_string(p[5]) + " " + std::to_string(bytes) + " " +
                   std::to_string(w) + "x" + std::to_string(h));
        });
    registry.registerMethod<void(std::string, std::string)>(java::kUtils, "saveFinalImage",
                                                            "(Ljava/lang/String;Ljava/lang/String;)V",
                                                            [&](std::string n, std::string e) { record("final " + n + " " + e); });
    registry.registerMethod<void(std::string)>(java::kUtils, "saveGalleryImage", "(Ljava/lang/String;)V",
                                               [&](std::string n) { record("gallery " + n); });
    registry.registerMethod<void(std::string)>(java::kUtils, "saveThumbImage", "(Ljava/lang/String;)V",
                                               [&](std::string n) { record("thumb " + n); });
    registry.registerMethod<void(std::string)>(java::kUtils, "exportImage", "(Ljava/lang/String;)V",
                                               [&](std::string n) { record("export " + n); });
    registry.registerMethod<void(std::string, std::string, std::string)>(
        java::kUtils, "shareImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [&](std::string f, std::string t, std::string w) { record("share " + f + " " + t + " " + w); });
    // Methods with a result are not recorded; what the wrapper returns is checked directly.
    registry.registerMethod<std::vector<std::string>(std::string)>(
        java::kUtils, "infoImage", "(Ljava/lang/String;)[Ljava/lang/String;",
        [](std::string n) { return std::vector<std::string>{n + ".jpg", "2026-01-02", "neutral|clean|none"}; });
    registry.registerMethod<void(std::string, int)>(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V",
                                                    [&](std::string t, int d) { record("snack " + t + " " + std::to_string(d)); });
    registry.registerMethod<std::string()>(java::kUtils, "getVersionName", "()Ljava/lang/String;",
                                           [] { return std::string("2.1"); });
    // Answers false because the default is true; otherwise a call that missed the method would
    // look the same.
    registry.registerMethod<bool()>(java::kCountryDetector, "isGDPRCountry", "()Z", [] { return false; });

    std::vector<uint8_t> pixels(16);
    // One byte that differs from the zeros around it shows that the content arrives, not just the
    // length.
    pixels[5] = 42;
    Utils::cacheImage(pixels, 16, 2, 2);
    Utils::saveFinalImage("IMG_1", "neutral|clean|none");
    Utils::saveGalleryImage("IMG_1");
    Utils::saveThumbImage("IMG_1");
    Utils::exportImage("IMG_1.jpg");
    Utils::shareImage("IMG_1.jpg", "#orvelline", "orvelline");
    Utils::showSnackbar("preset_saved", 1200);
    EXPECT_EQ(seen, (std::vector<std::string>{"cache 16 42 16 2x2", "final IMG_1 neutral|clean|none", "gallery IMG_1",
                                              "thumb IMG_1", "export IMG_1.jpg", "share IMG_1.jpg #orvelline orvelline",
                                              "snack preset_saved 1200"}));
    EXPECT_EQ(Utils::infoImage("IMG_1"), (std::vector<std::string>{"IMG_1.jpg", "2026-01-02", "neutral|clean|none"}));
    EXPECT_EQ(Utils::getVersionName(), "2.1");
    // getVersionCode is left unregistered on purpose: methods of the same class beside it do not
    // change its default.
    EXPECT_EQ(Utils::getVersionCode(), "0");
    EXPECT_FALSE(GDPR::isGDPRCountry());
}

// The answers go "0", "5", "0". The "5" shows that an earlier miss is not remembered, the last "0"
// that a found method is not kept after it is unregistered.
TEST(JavaWrappers, EachCallLooksTheMethodUpAgain) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    EXPECT_EQ(Utils::getVersionCode(), "0");
    registry.registerMethod<std::string()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;", [] { return std::string("5"); });
    EXPECT_EQ(Utils::getVersionCode(), "5");
    registry.unregisterMethod(java::kUtils, "getVersionCode", "()Ljava/lang/String;");
    EXPECT_EQ(Utils::getVersionCode(), "0");
}

TEST(JavaWrappers, TheLinuxHostAnswersTheStartUpQuestions) {
    setenv("LANG", "it_IT.UTF-8", 1);
    // LC_ALL and LC_MESSAGES take precedence over LANG, so values from the machine running the
    // test would hide the Italian locale.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    registerLinuxHost();
    EXPECT_EQ(Utils::getVersionCode(), BUILD_VERSION_CODE);
    EXPECT_NE(Utils::getVersionName(), "empty");
    // True is also the default, so this alone does not prove that the host answered; the false
    // after the setting below does.
    EXPECT_TRUE(GDPR::isGDPRCountry());
    // The setting wins over the locale, which is still Italian at this point.
    eng::Config::getInstance().set("privacy.consent_region", "false");
    EXPECT_FALSE(GDPR::isGDPRCountry());
    // Not implemented by this host: still the default.
    EXPECT_TRUE(Utils::infoImage("IMG_1").empty());
}
