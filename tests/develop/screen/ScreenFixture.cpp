/*
 * Fixes the time, the random seed and the capture, so that what a test saves can be predicted.
 * SetUp leaves no development screen yet: a test calls open first, again for a fresh one, and
 * saveAt only after that.
 */
#include "ScreenFixture.h"

#include <cstdlib>

#include "MakePicture.h"
#include "app/screens/Screens.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "host/linux/PictureStore.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "storage/install/Installation.h"

using namespace eng;

namespace screentest {

eng::Image capture(int width, int height) {
    return testing_support::makePicture(width, height, [width, height](int x, int y) {
        // Integer steps stay within a byte: at width 640 red runs from 40 to 40 + 179 = 219.
        return Color4B{uint8_t(40 + 180 * x / width), uint8_t(60 + 150 * y / height), 120, 255};
    });
}

void RenderSceneTest::SetUp() {
    ScreenTest::SetUp();
    // A fatal assertion in the base only returns from the base's SetUp, so it is checked here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SqLiteManager::getInstance().updateKeyValue("Settings", "preset", kPreset));

    store = std::make_unique<PictureStore>(pictures(), [] { return kMoment; }, "Orvelline test");
    registerPictureStore(*store);
    screens::setFactory(screens::Screen::Camera, [] { return standIn("CameraStandIn"); });
    screens::setFactory(screens::Screen::Gallery, [] { return standIn("GalleryStandIn"); });

    testing_support::runScene();
    FXManager::getInstance().seedRandom(1);
}

void RenderSceneTest::TearDown() {
    // Pending writes end before the store is unregistered and destroyed.
    if (store) store->waitIdle();
    unregisterPictureStore();
    scene.reset();
    store.reset();
    GLTest::TearDown();
}

void RenderSceneTest::open() {
    // What the camera screen has done by the time it hands over: the current preset's effects
    // loaded and the capture in place.
    FXManager::getInstance().initStructs();
    ASSERT_TRUE(ImageManager::getInstance().setRenderTexture(capture(640, 480)));
    scene = RenderScene::createScene();
    ASSERT_TRUE(scene);
    scene->setClock([] { return kMoment; });
    Director::getInstance().replaceScene(scene.get());
    frame();
}

void RenderSceneTest::saveAt(const char* button) {
    run("tap button_save");
    run(std::string("tap ") + button);
    // 0.2 s until the size event, 1.2 s of counter steps up to closing, 0.1 s to spare.
    advance(0.2 + 1.2 + 0.1);
    store->waitIdle();
    // The screen learns how the writing ended in a frame after it.
    frame();
}

std::string RenderSceneTest::setting(const std::string& key) const {
    return SqLiteManager::getInstance().getKeyValue("Settings", key);
}

} // namespace screentest
