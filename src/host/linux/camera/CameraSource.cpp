#include "host/linux/camera/CameraSource.h"

namespace linuxhost {

std::unique_ptr<CameraSource> makeCameraSource(const std::string& name) {
    static const std::string kFile = "file:";
    if (name == "demo") return makeDemoSource();
    if (name.size() > kFile.size() && name.compare(0, kFile.size(), kFile) == 0)
        return makeFileSource(name.substr(kFile.size()));
    return nullptr;
}

} // namespace linuxhost
