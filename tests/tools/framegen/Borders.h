#pragma once
// The shipped border descriptions, read from the source tree as the build reads them.
#include <string>
#include <vector>

#include "TempDir.h"
#include "framegen/Frame.h"

namespace framegen_test {

inline std::string descriptionPath() { return testing_support::sourceDir() + "assets/effects/border/frames.json"; }

inline std::vector<framegen::FrameSpec> shippedBorders() {
    std::vector<framegen::FrameSpec> specs;
    std::string error;
    if (!framegen::readDescriptions(descriptionPath(), specs, error)) return {};
    return specs;
}

inline std::vector<std::string> shippedKeys(bool framedOnly = false) {
    std::vector<std::string> keys;
    for (const framegen::FrameSpec& s : shippedBorders())
        if (!framedOnly || !s.borderless) keys.push_back(s.key);
    return keys;
}

} // namespace framegen_test
