#pragma once
// The development screen as the camera screen leaves it: the built asset root, a data directory
// with the shipped catalogue and effects installed, the effects of the current preset loaded,
// a small capture in ImageManager, the picture store writing into the data directory, and
// stand-ins for the camera and the gallery screens. Driven through the real input path in the
// default 540 x 960 window on the stepped clock.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "TempDir.h"
#include "develop/screen/RenderScene.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/image/Image.h"

#include "host/linux/PictureStore.h"

namespace screentest {

// 2024-03-05 14:07:09 UTC; the cases run in UTC.
inline constexpr std::time_t kMoment = 1709647629;
inline constexpr const char* kPreset = "preset_golden_classic";

// The capture: a gradient, so a picture that is cut or squeezed shows.
eng::Image capture(int width, int height);

class RenderSceneTest : public testing_support::DefaultWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the screen the running scene and lets its first frame run.
    void open();
    void run(const std::string& line);
    static void frame();
    static void advance(double seconds);
    // The running scene's name: "RenderScene", "CameraStandIn" or "GalleryStandIn".
    static std::string running();
    // Whether a layer of that kind lies over the screen.
    template <class T> bool showing() const {
        for (const auto& child : scene->getChildren())
            if (dynamic_cast<T*>(child.get())) return true;
        return false;
    }
    // One full save at the size, through the size dialog, and the frames until it has ended.
    void saveAt(const char* button);
    std::string pictures() const { return data / "pictures/"; }
    std::string setting(const std::string& key) const;

    testing_support::TempDir data;
    eng::RefPtr<RenderScene> scene;
    std::unique_ptr<PictureStore> store;
    eng::ScriptRunner runner;
};

} // namespace screentest
