/*
 * Builds the world the gallery tests run in and drives it the way a finger would. SetUp puts a
 * real picture store in place and registers three Java utilities as recorders that append to
 * calls. A test saves its pictures, calls open() and only then taps cells or swipes, since those
 * need the screen on stage and pageState() reads its pages. Taps on the grid go by position in
 * design points, which the grid constants work out from a cell's index.
 */
#include "GalleryFixture.h"

#include <cstdio>

#include "MakePicture.h"
#include "app/screens/Screens.h"
#include "engine/scene/Director.h"
#include "gallery/screen/GalleryPages.h"
#include "host/JavaRegistry.h"

using namespace eng;

namespace gallerytest {

namespace {

// The grid panel of the layout in design points: 18 from the left, 18 under the 200-point bar,
// cells 348 points square.
constexpr float kGridLeft = 18, kGridTop = 1702, kCell = 348;

} // namespace

void GalleryTest::SetUp() {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;

    // The store's clock is fixed: 1709647629 is 2024-03-05 14:07:09 UTC, the date the details test
    // expects.
    store = std::make_unique<PictureStore>(pictures(), [] { return std::time_t(1709647629); }, "Orvelline test");
    registerPictureStore(*store);
    JavaRegistry& java = JavaRegistry::getInstance();
    java.registerMethod<void(std::string)>(java::kUtils, "exportImage", "(Ljava/lang/String;)V",
                                           [this](std::string file) { calls.push_back("export " + file); });
    java.registerMethod<void(std::string, std::string, std::string)>(
        java::kUtils, "shareImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [this](std::string file, std::string tag, std::string word) {
            calls.push_back("share " + file + " " + tag + " " + word);
        });
    java.registerMethod<void(std::string, int)>(
        java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V",
        [this](std::string text, int ms) { calls.push_back("snackbar " + text + " " + std::to_string(ms)); });
    screens::setFactory(screens::Screen::Camera, [] { return standIn("CameraStandIn"); });
    testing_support::runScene();
}

void GalleryTest::TearDown() {
    // The registration was given a reference to *store, so it is withdrawn before the store is
    // destroyed.
    unregisterPictureStore();
    scene.reset();
    store.reset();
    GLTest::TearDown();
}

std::vector<std::string> GalleryTest::savePictures(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Landscape and portrait by turns, each its own colour.
        const bool wide = i % 2 == 0;
        // The red value fits its byte up to i = 10 (240); at 11 it would wrap from 260 to 4.
        const Image picture = testing_support::solidPicture(wide ? 160 : 120, wide ? 120 : 160,
                                                            Color4B{uint8_t(40 + 20 * i), 90, 160, 255});
        char name[32];
        // Two digits keep the names' text order equal to their age for up to 100 pictures.
        std::snprintf(name, sizeof name, "IMG_20240305_1400%02d", i);
        EXPECT_TRUE(store->cacheImage(picture.pixels, int(picture.pixels.size()), picture.width, picture.height));
        EXPECT_TRUE(store->saveFinalImage(name, "warm|grain|square")) << store->lastError();
        EXPECT_TRUE(store->saveGalleryImage(name));
        EXPECT_TRUE(store->saveThumbImage(name));
        names.insert(names.begin(), store->storedName(name));
    }
    return names;
}

void GalleryTest::open() {
    scene = GalleryScene::createScene();
    ASSERT_TRUE(scene);
    Director::getInstance().replaceScene(scene.get());
    frame();
}

void GalleryTest::tapCell(int index) {
    // Index 4 is column 1, row 1: x = 18 + 348 + 174 = 540 and y = 1702 - 348 - 174 = 1180. y
    // counts upwards, so lower rows subtract.
    const float x = kGridLeft + kCell * float(index % 3) + kCell / 2;
    const float y = kGridTop - kCell * float(index / 3) - kCell / 2;
    run("tap-at " + std::to_string(x) + " " + std::to_string(y));
}

void GalleryTest::openPicture(int index) {
    tapCell(index);
    advance(GalleryScene::kOpenSeconds + GalleryScene::kSettleSeconds + 0.05);
}

void GalleryTest::swipe(bool forward) {
    run(forward ? "drag pageview_image 140 960" : "drag pageview_image 940 960");
    advance(0.5); // the snap to the page
}

std::string GalleryTest::pageState(int page) const {
    const gallery::GalleryPages& pages = scene->getPages();
    if (pages.pictureOf(page)) return "picture";
    if (pages.placeholderOf(page)) return "placeholder";
    return "empty";
}

} // namespace gallerytest
