#pragma once
// Screen tests run on the built asset root: layouts, sheets, texts and the shipped catalogue
// and effects, installed into a writable directory of the test's own as a first run does.
#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Points the engine's files at the writable directory and the built assets, makes the file
// manager and installs; a failure says why.
::testing::AssertionResult installBuiltAssets(const std::string& writableDir);

} // namespace testing_support
