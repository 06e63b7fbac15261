#pragma once
// A host camera whose sinks record what reaches the main thread.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "host/linux/camera/HostCamera.h"

namespace testing_support {

// How long a test waits for frames; only reached when they never come.
constexpr auto kPatience = std::chrono::seconds(20);

struct Recorder {
    std::vector<linuxhost::PreviewFrame> frames;
    std::vector<eng::Image> pictures;
    std::vector<std::string> errors;

    std::unique_ptr<linuxhost::HostCamera> make(std::unique_ptr<linuxhost::CameraSource> source) {
        if (!source) return nullptr;
        return std::make_unique<linuxhost::HostCamera>(
            std::move(source), [this](const linuxhost::PreviewFrame& f) { frames.push_back(f); },
            [this](const eng::Image& p) { pictures.push_back(p); },
            [this](const std::string& e) { errors.push_back(e); });
    }
    std::unique_ptr<linuxhost::HostCamera> make(const std::string& name) { return make(linuxhost::makeCameraSource(name)); }
};

} // namespace testing_support
