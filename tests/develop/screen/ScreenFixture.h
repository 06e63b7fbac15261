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

#include "ScreenTest.h"
#include "develop/screen/RenderScene.h"
#include "engine/image/Image.h"

#include "host/linux/PictureStore.h"

namespace screentest {

// 2024-03-05 14:07:09 UTC; the cases run in UTC.
inline constexpr std::time_t kMoment = 1709647629;
inline constexpr const char* kPreset = "preset_golden_classic";

// The capture: a gradient, so a picture that is cut or squeezed shows.
eng::Image capture(int width, int height);

// The running scene is "RenderScene", "CameraStandIn" or "GalleryStandIn".
class RenderSceneTest : public testing_support::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the screen the running scene and lets its first frame run.
    void open();
    // Whether a layer of that kind lies over the screen.
    template <class T> bool showing() const { return ScreenTest::showing<T>(scene.get()); }
    // One full save at the size, through the size dialog, and the frames until it has ended.
    void saveAt(const char* button);
    std::string pictures() const { return data / "pictures/"; }
    std::string setting(const std::string& key) const;

    eng::RefPtr<RenderScene> scene;
    std::unique_ptr<PictureStore> store;
};

} // namespace screentest
