/*
 * Forwards each call to a static Java method through callStatic or callStaticVoid, giving the
 * class, the method name, its JNI signature and, for getters, the value to return when the method
 * is missing. The signature must agree with the arguments behind it, so the two change together.
 */
#include "app/services/Utils.h"

#include "host/JavaRegistry.h"

using java::callStatic;
using java::callStaticVoid;

std::string Utils::getVersionCode() {
    return callStatic<std::string>(java::kUtils, "getVersionCode", "()Ljava/lang/String;", "0");
}

std::string Utils::getVersionName() {
    return callStatic<std::string>(java::kUtils, "getVersionName", "()Ljava/lang/String;", "empty");
}

void Utils::cacheImage(std::span<const uint8_t> pixels, int byteCount, int width, int height) {
    // In the signature, [B is the byte array taken from the span, and III are byteCount, width and
    // height in that order.
    callStaticVoid(java::kUtils, "cacheImage", "([BIII)V", pixels, byteCount, width, height);
}

void Utils::saveFinalImage(const std::string& name, const std::string& effects) {
    callStaticVoid(java::kUtils, "saveFinalImage", "(Ljava/lang/String;Ljava/lang/String;)V", name, effects);
}

void Utils::saveGalleryImage(const std::string& name) {
    callStaticVoid(java::kUtils, "saveGalleryImage", "(Ljava/lang/String;)V", name);
}

void Utils::saveThumbImage(const std::string& name) {
    callStaticVoid(java::kUtils, "saveThumbImage", "(Ljava/lang/String;)V", name);
}

std::string Utils::getSaveState(const std::string& name) {
    // The default stands before the Java arguments. With kFailed, a missing method reads as a
    // failed save and not as one still being written.
    return callStatic<std::string>(java::kUtils, "getSaveState", "(Ljava/lang/String;)Ljava/lang/String;", kFailed,
                                   name);
}

void Utils::exportImage(const std::string& fileName) {
    callStaticVoid(java::kUtils, "exportImage", "(Ljava/lang/String;)V", fileName);
}

void Utils::shareImage(const std::string& fileName, const std::string& hashtag, const std::string& productWord) {
    callStaticVoid(java::kUtils, "shareImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", fileName,
                   hashtag, productWord);
}

std::vector<std::string> Utils::infoImage(const std::string& name) {
    return callStatic<std::vector<std::string>>(java::kUtils, "infoImage", "(Ljava/lang/String;)[Ljava/lang/String;", {},
                                                name);
}

void Utils::showSnackbar(const std::string& text, int duration) {
    callStaticVoid(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V", text, duration);
}

// Defaults to true, so a device whose region is unknown is treated as one that requires consent.
bool GDPR::isGDPRCountry() { return callStatic<bool>(java::kCountryDetector, "isGDPRCountry", "()Z", true); }
