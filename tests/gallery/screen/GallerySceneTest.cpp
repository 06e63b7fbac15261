// The gallery screen through the real input path on the stepped clock: the grid, opening a
// picture from its cell, which pages hold their pictures while paging, taps on the page view,
// closing, leaving, and what the actions hand to the Java side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "GalleryFixture.h"
#include "app/plugins/PluginKit.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Director.h"
#include "engine/ui/PageView.h"
#include "gallery/grid/GridView.h"
#include "gallery/info/ImageInfoDialog.h"
#include "gallery/screen/GalleryPages.h"
#include "gallery/screen/PictureFiles.h"
#include "gallery/thumbnails/GalleryViewLayer.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;
using gallerytest::GalleryTest;

namespace {

bool cached(const std::string& key) { return TextureCache::getInstance().getTextureForKey(key) != nullptr; }

} // namespace

// Traced for the 1080 x 1440 portrait: by its height the scale would be 0.9 * 1920 / 1440 = 1.2,
// making it 1296 wide in a view of 1080, so the width decides and the scale is 0.9. The 1600 x
// 1200 picture in the wide view is the mirror case: 1.08 by its width gives a height of 1296 over
// 1080, so it drops to 0.81 by its height.
TEST(GalleryPagesFit, TheLargerSideTakesNineTenthsUnlessTheOtherOverflows) {
    struct Case {
        const char* what;
        Size picture, view;
        float scale;
    };
    const Case cases[] = {
        {"landscape by its width", {1440, 1080}, {1080, 1920}, 0.9f * 1080 / 1440},
        {"square counts as landscape", {540, 540}, {1080, 1920}, 0.9f * 1080 / 540},
        {"portrait by its height would overflow the width: by the width", {1080, 1440}, {1080, 1920}, 0.9f * 1080 / 1080},
        {"tall portrait by its height", {600, 1600}, {1080, 1920}, 0.9f * 1920 / 1600},
        {"wide view, landscape too tall by its width: by the height", {1600, 1200}, {1920, 1080}, 0.9f * 1080 / 1200},
    };
    for (const Case& c : cases) {
        const float k = gallery::GalleryPages::fitScale(c.picture, c.view);
        EXPECT_NEAR(k, c.scale, 1e-5) << c.what;
        EXPECT_LE(c.picture.width * k, c.view.width + 1e-3) << c.what;
        EXPECT_LE(c.picture.height * k, c.view.height + 1e-3) << c.what;
    }
}

TEST_F(GalleryTest, TheGridListsThePicturesNewestFirstAndTheScreenNameIsReported) {
    const std::vector<std::string> names = savePictures(4);
    // Analytics has to be running before open(), because the screen's name is looked for in the
    // record right after its first frame.
    Analytics::getInstance().setPrivacyProtection(false);
    ASSERT_TRUE(PluginKit::getInstance().init(std::string(32, 'a'), std::string(16, 'b'), "googleplay", false));
    ASSERT_TRUE(Analytics::getInstance().init());
    open();
    std::ifstream record(Analytics::getInstance().getRecordPath());
    const std::string reported((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    EXPECT_NE(reported.find("\"galleryScene\""), std::string::npos) << reported;
    GalleryViewLayer* grid = scene->getGridLayer();
    ASSERT_TRUE(grid) << "made once the screen is on stage";
    EXPECT_EQ(grid->getParent()->getName(), "panel_grid");
    ASSERT_EQ(grid->getImageListMax(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid->getPicture(i), names[size_t(i)]);
    run("expect-count panel_grid/cell 4");
    // runLine() returns an empty string on success, so this demands a failure: a check for a fifth
    // cell must not pass.
    EXPECT_NE(runner.runLine("expect-count panel_grid/cell 5"), "");
    run("expect-hidden text_empty");
    for (const char* hidden : {"panel_box", "panel_image", "panel_control"}) run(std::string("expect-hidden ") + hidden);
}

TEST_F(GalleryTest, AnEmptyGallerySaysSo) {
    // No savePictures() call comes first: the grid layer is still made, with an empty list,
    // instead of being left null.
    open();
    ASSERT_TRUE(scene->getGridLayer());
    EXPECT_EQ(scene->getGridLayer()->getImageListMax(), 0);
    run("expect-count panel_grid/cell 0");
    run("expect-visible text_empty");
    run("expect-text text_empty No pictures yet");
}

TEST_F(GalleryTest, OpeningAPictureGrowsThePageViewFromItsCell) {
    savePictures(4);
    open();
    ui::PageView* view = scene->getPageView();
    // Noted before the tap, because opening moves the view to the touched cell and back home
    // again.
    const Vec2 home = view->getPosition();
    tapCell(1);
    run("expect-visible pageview_image");
    run("expect-visible panel_box");
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(view->getPageCount(), 4);
    // The tap itself lets frames pass, so the growth may already have begun; hence a bound instead
    // of exactly 0.1.
    EXPECT_LT(view->getScale(), 0.2f) << "it starts at a tenth, at the touched cell";
    EXPECT_TRUE(scene->isLoading());
    // Opening has two stretches: the scale has reached 1 after kOpenSeconds, while the home
    // position and isLoading() are checked only once kSettleSeconds has passed as well.
    advance(GalleryScene::kOpenSeconds);
    EXPECT_NEAR(view->getScale(), 1, 1e-4);
    advance(GalleryScene::kSettleSeconds + 0.05);
    EXPECT_EQ(view->getPosition(), home);
    EXPECT_FALSE(scene->isLoading());
    EXPECT_EQ(pageState(0), "picture");
    EXPECT_EQ(pageState(2), "picture");
    // The picture fits the view, centred.
    Sprite* picture = scene->getPages().pictureOf(1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getPosition(), Vec2(view->getContentSize().width / 2, view->getContentSize().height / 2));
    EXPECT_NEAR(picture->getScale(),
                gallery::GalleryPages::fitScale(picture->getContentSize(), view->getContentSize()), 1e-5);
}

TEST_F(GalleryTest, PagingKeepsTwoPagesOnEachSideLoaded) {
    const std::vector<std::string> names = savePictures(10);
    open();
    // The gallery copy's path doubles as its texture's cache key.
    auto key = [&](int i) { return GalleryViewLayer::galleryImagePath(names[size_t(i)]); };
    // Opening at 0 loads 0 to 2, two pages being the reach on each side, and puts a placeholder at
    // distance 3. Nothing lies to the left to load.
    openPicture(0);
    for (int i : {0, 1, 2}) EXPECT_EQ(pageState(i), "picture") << i;
    EXPECT_EQ(pageState(3), "placeholder");
    for (int i = 4; i < 10; ++i) EXPECT_EQ(pageState(i), "empty") << i;
    EXPECT_FALSE(cached(key(3)));

    // One page at a time, so that each step moves the window: arriving at 3 leaves 1 to 5 loaded.
    // Page 0 falls out and goes back to a placeholder, while page 6, not yet inside any window,
    // has no sprite.
    for (int to = 1; to <= 3; ++to) {
        swipe(true);
        ASSERT_EQ(scene->getPageView()->getCurrentPageIndex(), to);
    }
    for (int i : {1, 2, 3, 4, 5}) EXPECT_EQ(pageState(i), "picture") << i;
    EXPECT_EQ(pageState(0), "placeholder");
    EXPECT_FALSE(cached(key(0))) << "a picture three pages away gives its texture up";
    EXPECT_TRUE(cached(key(5)));
    EXPECT_EQ(pageState(6), "empty");

    // Back at 2 the window is 0 to 4: page 0 is loaded again and page 5 gives up its picture for
    // the placeholder.
    swipe(false);
    EXPECT_EQ(scene->getCurrentPage(), 2);
    EXPECT_EQ(pageState(0), "picture");
    EXPECT_EQ(pageState(5), "placeholder");
}

TEST_F(GalleryTest, OpeningTheLastPictureTouchesNothingBeyondTheEnd) {
    savePictures(10);
    open();
    // 9 is the last index, so the window 7 to 11 is cut to 7 to 9, and only the left side has a
    // page at distance 3.
    openPicture(9);
    for (int i : {7, 8, 9}) EXPECT_EQ(pageState(i), "picture") << i;
    EXPECT_EQ(pageState(6), "placeholder");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pageState(i), "empty") << i;
}

TEST_F(GalleryTest, ASingleTapTogglesTheControlsADoubleTapAndASwipeHideThem) {
    savePictures(3);
    open();
    openPicture(0);
    run("expect-hidden panel_control");
    run("tap pageview_image");
    EXPECT_FALSE(scene->isControlsShown()) << "not before the tap window has passed";
    // A single tap is acted on only once no second tap can join it, so the toggle needs this wait
    // before it is checked.
    advance(0.15);
    EXPECT_TRUE(scene->isControlsShown());
    run("expect-visible panel_control");
    advance(0.2);
    run("tap pageview_image");
    advance(0.15);
    EXPECT_FALSE(scene->isControlsShown()) << "a second single tap hides them";

    // The controls are brought up first; otherwise a double tap that did nothing would pass as one
    // that hides.
    run("tap pageview_image");
    advance(0.15);
    ASSERT_TRUE(scene->isControlsShown());
    // Two taps of two frames each: the second begins within the tap window.
    run("tap pageview_image");
    run("tap pageview_image");
    EXPECT_FALSE(scene->isControlsShown());
    // Outlasts the tap window, so a single-tap toggle left pending by either tap would show itself
    // here.
    advance(0.3);
    EXPECT_FALSE(scene->isControlsShown()) << "a double tap hides, and nothing toggles after it";

    // A click held past the tap window is still a single tap: judged when the button comes up.
    run("press pageview_image");
    advance(0.3);
    EXPECT_FALSE(scene->isControlsShown()) << "nothing toggles while the button is held";
    run("release pageview_image");
    EXPECT_TRUE(scene->isControlsShown());
    // After the held click an ordinary tap has to toggle again; this one hides the controls and
    // the next shows them for the swipe.
    run("tap pageview_image");
    advance(0.15);
    ASSERT_FALSE(scene->isControlsShown());

    run("tap pageview_image");
    advance(0.15);
    ASSERT_TRUE(scene->isControlsShown());
    swipe(true);
    EXPECT_EQ(scene->getPageView()->getCurrentPageIndex(), 1);
    EXPECT_FALSE(scene->isControlsShown());
    run("expect-hidden panel_control");
}

TEST_F(GalleryTest, CloseIsIgnoredWhileOpeningAndThenLeavesTheGridAsItWas) {
    savePictures(5);
    open();
    tapCell(2);
    // 0.2 seconds falls inside the opening and the further 0.4 runs past its end, so the same
    // button is ignored first and obeyed later.
    advance(0.2);
    run("tap button_close");
    run("expect-visible pageview_image");
    advance(0.4);
    run("tap button_close");
    run("expect-hidden panel_image");
    run("expect-hidden panel_box");
    EXPECT_EQ(scene->getPageView()->getPageCount(), 0);
    EXPECT_EQ(scene->getGridLayer()->getImageListMax(), 5);
    // The grid takes touches again, and opens where it is touched.
    openPicture(4);
    EXPECT_EQ(scene->getPageView()->getCurrentPageIndex(), 4);
}

TEST_F(GalleryTest, TheCameraButtonAndTheBackKeyReturnToTheCamera) {
    savePictures(2);
    open();
    run("tap button_camera");
    EXPECT_EQ(running(), "CameraStandIn");

    open();
    openPicture(1);
    run("back");
    EXPECT_EQ(running(), "CameraStandIn") << "with the page view open too";
}

TEST_F(GalleryTest, DeletingAPictureRemovesItsFilesAndClosesThePageView) {
    const std::vector<std::string> names = savePictures(6);
    open();
    openPicture(4);
    run("tap pageview_image");
    advance(0.15);
    run("tap button_delete");
    ASSERT_TRUE(showing<ImageDeleteDialog>());
    run("tap text_cancel");
    EXPECT_TRUE(std::filesystem::exists(gallery::finalPicturePath(names[4])));

    // Cancelling leaves the page view and its controls up, so the button can be tapped again
    // straight away.
    run("tap button_delete");
    run("tap text_ok");
    for (const std::string& path : {gallery::finalPicturePath(names[4]),
                                    GalleryViewLayer::galleryImagePath(names[4]),
                                    GalleryViewLayer::thumbnailPath(names[4])})
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(gallery::finalPicturePath(names[3]))) << "only that one";
    run("expect-hidden panel_image");
    run("expect-hidden panel_control");
    GalleryViewLayer* grid = scene->getGridLayer();
    // With index 4 gone the later pictures move up by one: names[5], once at 5, is now at 4.
    ASSERT_EQ(grid->getImageListMax(), 5);
    EXPECT_EQ(grid->getPicture(4), names[5]);
    EXPECT_NEAR(grid->getGridView()->getScrolledPercentVertical(), 0, 1e-3) << "the grid shows its top";
    // The whole list is compared, so the cancelled attempt must have reported nothing.
    EXPECT_EQ(calls, std::vector<std::string>{"snackbar Picture deleted 1200"});
}

TEST_F(GalleryTest, AFileThatCannotBeRemovedKeepsThePictureAndSaysSo) {
    const std::vector<std::string> names = savePictures(3);
    // A final picture that is a directory holding a file: no user, root included, removes it
    // as a file.
    const std::string final = gallery::finalPicturePath(names[1]);
    // The saved file has to go first, since a directory cannot be created at a path that a file
    // occupies.
    std::filesystem::remove(final);
    std::filesystem::create_directories(final);
    std::ofstream(final + "/keep") << "x";
    open();
    openPicture(1);
    run("tap pageview_image");
    advance(0.15);
    run("tap button_delete");
    run("tap text_ok");
    ASSERT_TRUE(showing<AlertDialogERROR>());
    run("expect-text text_header The picture could not be deleted");
    EXPECT_TRUE(calls.empty()) << "no success message";
    EXPECT_EQ(scene->getGridLayer()->getImageListMax(), 3);
    // The grid is listed from the thumbnail files, so losing this one while the final picture
    // stays would drop the picture from the next listing.
    EXPECT_TRUE(std::filesystem::exists(GalleryViewLayer::thumbnailPath(names[1])));
    run("expect-visible pageview_image");
    EXPECT_EQ(scene->getPageView()->getCurrentPageIndex(), 1);
    // This is not a second confirmation: the error dialog has its own button of that name, and the
    // tap closes it.
    run("tap text_ok");
    EXPECT_FALSE(showing<AlertDialogERROR>());
}

TEST_F(GalleryTest, AMissingGalleryCopyOpensOnThePlaceholderAndIsSkippedWhenDeleting) {
    const std::vector<std::string> names = savePictures(3);
    // Only the copy for the page view goes; the thumbnail that lists the picture and the final
    // file that is exported stay.
    std::filesystem::remove(GalleryViewLayer::galleryImagePath(names[0]));
    open();
    openPicture(0);
    EXPECT_EQ(pageState(0), "placeholder");
    EXPECT_EQ(pageState(1), "picture");
    run("tap pageview_image");
    advance(0.15);
    run("tap button_save");
    EXPECT_EQ(calls, std::vector<std::string>{"export " + names[0] + ".jpg"}) << "the final picture is there";
    // Deleting skips the file that is gone and removes the others.
    run("tap button_delete");
    run("tap text_ok");
    EXPECT_EQ(calls.back(), "snackbar Picture deleted 1200");
    EXPECT_FALSE(std::filesystem::exists(gallery::finalPicturePath(names[0])));
    EXPECT_FALSE(std::filesystem::exists(GalleryViewLayer::thumbnailPath(names[0])));
    EXPECT_EQ(scene->getGridLayer()->getImageListMax(), 2);
}

TEST_F(GalleryTest, ExportAndShareHandTheFinalPictureOnAndAMissingOneIsSaidSo) {
    const std::vector<std::string> names = savePictures(2);
    // The gallery copy stays, so the page still opens and only the actions that need the final
    // file can notice.
    std::filesystem::remove(gallery::finalPicturePath(names[1]));
    open();
    openPicture(0);
    run("tap pageview_image");
    advance(0.15);
    run("tap button_save");
    run("tap button_share");
    EXPECT_EQ(calls, (std::vector<std::string>{"export " + names[0] + ".jpg",
                                               "share " + names[0] + ".jpg #orvelline orvelline"}));
    calls.clear();
    swipe(true);
    run("tap pageview_image");
    advance(0.15);
    // Each button has to report the missing file by itself, hence three equal messages below.
    for (const char* button : {"button_save", "button_share", "button_info"}) run(std::string("tap ") + button);
    const std::string missing = "snackbar The full-size picture is missing 1200";
    EXPECT_EQ(calls, (std::vector<std::string>{missing, missing, missing}));
    EXPECT_FALSE(showing<ImageInfoDialog>());
}

TEST_F(GalleryTest, DetailsShowTheSavedPicturesEffects) {
    savePictures(2);
    open();
    openPicture(1);
    run("tap pageview_image");
    advance(0.15);
    run("tap button_info");
    ASSERT_TRUE(showing<ImageInfoDialog>());
    run("expect-text text_resolution_text 160px x 120px"); // the older picture, the landscape one
    // The time comes from the store's fixed clock, not from the picture's name, which reads
    // 14:00:00.
    run("expect-text text_datum_text 2024-03-05 14:07:09");
    run("expect-text text_film Golden Hour");
    run("expect-text text_fx Fine Grain");
    run("expect-text text_border Square");
    // The back key closes the dialog and reaches the screen, which goes back to the camera.
    run("back");
    EXPECT_EQ(running(), "CameraStandIn");
}
