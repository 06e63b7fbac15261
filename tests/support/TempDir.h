#pragma once
// A fresh directory below the system's temporary directory, removed with the object.
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // With a trailing "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The names of a directory's entries, sorted.
std::vector<std::string> entryNames(const std::string& dir);

// The built assets (build/assets/) and the build directory, with trailing "/".
std::string buildDir();
std::string assetDir();
std::string sourceDir();

} // namespace testing_support
