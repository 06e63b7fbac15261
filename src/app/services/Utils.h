#pragma once
// The application's calls to the Java class Utils. Each call looks its method up anew; when
// the method is missing, getters return their default and the other calls do nothing.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Utils {
public:
    // The application's version code as decimal text; "0" when it cannot be asked.
    static std::string getVersionCode();
    // The version name; "empty" when it cannot be asked.
    static std::string getVersionName();
    // Hands over the finished picture (RGBA 8888, rows top to bottom) for the three save
    // calls that follow; the Java side keeps it until they have returned.
    static void cacheImage(std::span<const uint8_t> pixels, int byteCount, int width, int height);
    // effects: film key, FX key and border key joined by "|".
    static void saveFinalImage(const std::string& name, const std::string& effects);
    static void saveGalleryImage(const std::string& name);
    static void saveThumbImage(const std::string& name);
    // How the writing of the set asked for under `name` stands: kSaving while its files are
    // still being written, kSaved once they are done and the final picture is on disk,
    // kFailed otherwise, and when it cannot be asked (then nothing was written either).
    // (The host's picture store answers with the same words: change both together.)
    static std::string getSaveState(const std::string& name);
    static constexpr const char* kSaving = "saving";
    static constexpr const char* kSaved = "saved";
    static constexpr const char* kFailed = "failed";
    // fileName: the final picture's file name, name + ".jpg".
    static void exportImage(const std::string& fileName);
    static void shareImage(const std::string& fileName, const std::string& hashtag, const std::string& productWord);
    // The picture's information texts in the Java side's order; empty when it cannot be asked.
    static std::vector<std::string> infoImage(const std::string& name);
    static void showSnackbar(const std::string& text, int duration);
};

// The application's call to the Java class CountryDetector.
class GDPR {
public:
    // Whether the device is in a region that requires consent; true when it cannot be asked.
    static bool isGDPRCountry();
};
