/*
 * Prepares what a start-up test needs from outside the application: a logo among the assets and
 * version answers from the host registry.
 */
#include "StartupFixture.h"

#include <filesystem>

#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"
#include "host/JavaRegistry.h"

namespace startup_test {

// Every byte is 255, so the picture is opaque white. The cast widens the product before it is
// multiplied, and the folder must exist before the write.
void writeLogo(const std::string& path, int width, int height) {
    eng::Image image;
    image.width = width, image.height = height;
    image.pixels.assign(size_t(width) * height * 4, 255);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(eng::writeFileAtomically(path, eng::encodePNG(image)));
}

// The lambdas hold copies of the strings, so later calls do not depend on the caller's arguments.
void reportVersion(const std::string& code, const std::string& name) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod<std::string()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;", [code] { return code; });
    registry.registerMethod<std::string()>(java::kUtils, "getVersionName", "()Ljava/lang/String;", [name] { return name; });
}

ShippedAssets::ShippedAssets() { writeLogo(assets / "res/splashScreen/logo.png", 32, 32); }

} // namespace startup_test
