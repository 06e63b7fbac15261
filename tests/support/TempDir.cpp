/*
 * Makes and removes the tests' scratch directories, lists directory entries, and builds the paths
 * of the build and source trees from macros set at compile time.
 */
#include "TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvelline-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing filesystem errors out of the
    // destructor.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> entryNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string buildDir() { return std::string(ORV_TEST_BUILD_DIR) + "/"; }
std::string assetDir() { return buildDir() + "assets/"; }
std::string sourceDir() { return std::string(ORV_TEST_SOURCE_DIR) + "/"; }

} // namespace testing_support
