#pragma once
// The shipped assets of tests/support plus the splash's logo. The host's version answers are
// registered by each case.
#include <gtest/gtest.h>

#include <string>

#include "ShippedCatalogue.h"

namespace startup_test {

void writeLogo(const std::string& path, int width, int height);
// Registers Utils.getVersionCode and getVersionName with these answers.
void reportVersion(const std::string& code, const std::string& name);

struct ShippedAssets : testing_support::ShippedAssets {
    ShippedAssets();
};

class InstallationTest : public ::testing::Test {
protected:
    ShippedAssets shipped;
};

} // namespace startup_test
