/*
 * Points the engine's files at the test's directory and the built assets, then installs the
 * content and turns the outcome into a gtest result.
 */
#include "ShippedScreen.h"

#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "storage/files/FileManager.h"
#include "storage/install/Installation.h"

namespace testing_support {

::testing::AssertionResult installBuiltAssets(const std::string& writableDir) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setWritablePath(writableDir);
    files.setAssetRoot(assetDir());
    // Called only to make the manager, after both paths are set.
    FileManager::getInstance();
    const InstallOutcome installed = installShippedContent("100", "1.0");
    if (!installed.ok) return ::testing::AssertionFailure() << installed.error;
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
