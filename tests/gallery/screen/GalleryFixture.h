#pragma once
// The gallery screen as the camera screen opens it, in the default 540 x 960 window on the
// stepped clock: the built asset root, a data directory with the shipped catalogue, saved
// pictures written by the real picture store, a stand-in for the camera screen, and the Java
// side's export, share and snackbar calls recorded instead of carried out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "gallery/screen/GalleryScene.h"
#include "host/linux/PictureStore.h"

namespace gallerytest {

class GalleryTest : public testing_support::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Saves `count` pictures through the picture store, oldest first; returns their names
    // newest first, the grid's order. Each one's effects are "warm|grain|square".
    std::vector<std::string> savePictures(int count);
    // Makes the screen the running scene and lets its first frame run.
    void open();
    // Touches the grid's cell at that index (three to a row, the first rows in view).
    void tapCell(int index);
    // A cell touched and the opening run to its end.
    void openPicture(int index);
    // A swipe over the page view to the next (or the previous) page, and its snap.
    void swipe(bool forward);
    // Whether a layer of that kind lies over the screen.
    template <class T> bool showing() const { return ScreenTest::showing<T>(scene.get()); }
    std::string pictures() const { return data / "pictures/"; }
    // The page loads its picture (true), shows the placeholder (false); no sprite at all is an
    // empty page ("empty").
    std::string pageState(int page) const;
    // The Java side's calls, in order: "export NAME", "share NAME HASHTAG WORD", "snackbar TEXT 1200".
    std::vector<std::string> calls;

    eng::RefPtr<GalleryScene> scene;
    std::unique_ptr<PictureStore> store;
};

} // namespace gallerytest
