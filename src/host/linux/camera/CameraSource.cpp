#include "host/linux/camera/CameraSource.h"

namespace linuxhost {

std::unique_ptr<CameraSource> makeCameraSource(const std::string& name) {
    // The rest of `name` after `prefix`, when it starts so and something follows.
    auto after = [&](const std::string& prefix) -> std::optional<std::string> {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
        return std::nullopt;
    };
    if (name == "auto") return makeAutoSource(listCameras());
    if (name == "demo") return makeDemoSource();
    if (name == "pipewire") return makePipeWireSource();
    if (auto path = after("file:")) return makeFileSource(*path);
    if (auto path = after("v4l2:")) return makeV4l2Source(*path);
    return nullptr;
}

} // namespace linuxhost
