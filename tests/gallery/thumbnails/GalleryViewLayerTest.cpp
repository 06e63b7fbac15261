// The gallery's thumbnail grid on real files in a temporary picture directory, drawn through
// headless GL: the listing and its order, the grid's sizes, centred square thumbnails that
// appear only once decoded off the main thread, touches through the real input path, removal,
// and a long drag after which only about a screenful of thumbnails is cached.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../engine/ui/ScrollTestSupport.h"
#include "../../engine/ui/TableTestSupport.h"
#include "TempDir.h"
#include "WorkerGate.h"
#include "app/events/Events.h"
#include "engine/device/Device.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "gallery/thumbnails/GalleryViewLayer.h"
#include "storage/files/FileManager.h"

using namespace eng;
using namespace eng::ui;
using testing_support::pixelAt;
using ui_test::frame;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Red, then green, then blue in equal thirds along the longer side: the middle third is the
// centred square of a 400 x 300 or 300 x 400 picture only when the crop is right.
Image threeBands(int w, int h) {
    return testing_support::makePicture(w, h, [w, h](int x, int y) {
        const int along = w >= h ? x : y, edge = (std::max(w, h) - std::min(w, h)) / 2;
        return along < edge ? kRed : along >= std::max(w, h) - edge ? kBlue : kGreen;
    });
}

Sprite* thumbnailOf(TableViewCell* cell) { return cell ? dynamic_cast<Sprite*>(cell->getChildByName("thumbnail")) : nullptr; }

} // namespace

class GalleryViewLayerTest : public testing_support::GLTest {
protected:
    // A 300-point-wide grid: cells of 100, thumbnails of 90; four rows in the view.
    GalleryViewLayerTest() { frameWidth = 300, frameHeight = 400; }
    void SetUp() override {
        GLTest::SetUp();
        FileUtils::getInstance().setWritablePath(data.path());
    }
    void TearDown() override {
        layer.reset();
        scene.reset();
        GLTest::TearDown();
    }

    std::string thumbnails() const { return FileManager::getInstance().getPicturePath() + "thumbnails/"; }
    void addFile(const std::string& fileName, const Bytes& bytes) {
        ASSERT_TRUE(FileUtils::getInstance().createDirectory(thumbnails()));
        ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(bytes, thumbnails() + fileName));
    }
    void addThumbnail(const std::string& name, const Image& picture) { addFile(name + ".zph", encodePNG(picture)); }

    // The layer in a running scene, listed and built as the gallery screen does it.
    void open(float width = 300, float height = 400) {
        scene = testing_support::runScene();
        layer = GalleryViewLayer::create();
        scene->addChild(layer);
        listed = layer->initImageList();
        layer->initGridView(width, height, 0);
        frame();
    }
    // Waits (here, on the test's thread) for the thumbnails in view, then lets a frame show them.
    void finishDecodes() {
        for (TableViewCell* c : layer->getGridView()->getCellsInView())
            if (Texture2D* t = TextureCache::getInstance().getTextureForKey(keyOf(c))) t->keptPixels();
        frame();
    }
    std::string keyOf(TableViewCell* c) const { return GalleryViewLayer::thumbnailPath(layer->getPicture(int(c->getIdx()))); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < layer->getImageListMax(); ++i) out.push_back(layer->getPicture(i));
        return out;
    }

    testing_support::TempDir data;
    RefPtr<Scene> scene;
    RefPtr<GalleryViewLayer> layer;
    bool listed = false;
};

TEST_F(GalleryViewLayerTest, ListsNamesNewestFirstSkippingDirectoriesAndUnfinishedFiles) {
    for (const char* file : {"IMG_20200101_101010.zph", "IMG_20200302_090000.zph", "IMG_20191231_235959.zph",
                             ".IMG_20200401_000000.zph.tmp-Ab12Cd", "notes.txt", "ab"})
        addFile(file, Bytes{1, 2, 3});
    ASSERT_TRUE(FileUtils::getInstance().createDirectory(thumbnails() + "IMG_20300101_000000.zph/"));
    open();
    EXPECT_TRUE(listed);
    // A stray file is a picture all the same (its other files are missing); a name shorter than
    // the extension becomes empty. Nothing was decoded to list them.
    EXPECT_EQ(names(), (std::vector<std::string>{"notes", "IMG_20200302_090000", "IMG_20200101_101010",
                                                 "IMG_20191231_235959", ""}));

    struct Order {
        const char *a, *b;
        bool aFirst;
    };
    const Order orders[] = {
        {"IMG_20200302_090000", "IMG_20200101_101010", true}, {"IMG_20200101_101010", "IMG_20200302_090000", false},
        {"IMG_1", "IMG_1", false},  {"IMG_1_001", "IMG_1", true}, // a prefix is the smaller
        {"\xc3\xa9", "z", true}, // bytes compare unsigned
    };
    for (const Order& o : orders)
        EXPECT_EQ(GalleryViewLayer::comparePicture({o.a}, {o.b}), o.aFirst) << o.a << " before " << o.b;
}

TEST_F(GalleryViewLayerTest, WithoutAThumbnailDirectoryTheListIsEmptyAndTheGridHasNoCells) {
    open();
    EXPECT_FALSE(listed);
    EXPECT_EQ(layer->getImageListMax(), 0);
    EXPECT_TRUE(layer->getGridView()->getCellsInView().empty());
}

TEST_F(GalleryViewLayerTest, TheGridIsThreeSquareCellsWideWithThumbnailsAtNineTenths) {
    open(1080, 1700);
    EXPECT_EQ(layer->getCellSize(), Size(360, 360));
    EXPECT_EQ(layer->getThumbnailSize(), Size(324, 324));
    gallery::GridView* grid = layer->getGridView();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->getParent(), layer.get());
    EXPECT_EQ(grid->getContentSize(), Size(1080, 1700));
    EXPECT_EQ(grid->getPosition(), Vec2(0, 0));
    EXPECT_EQ(grid->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(grid->getColumns(), 3);
    EXPECT_FALSE(grid->isBounceEnabled());
    EXPECT_EQ(grid->getVerticalFillOrder(), TableView::FillOrder::TopDown);
}

TEST_F(GalleryViewLayerTest, ThumbnailsShowTheirCentredSquareStretchedToTheThumbnailSize) {
    addThumbnail("IMG_3", threeBands(400, 300)); // index 0: wider than tall
    addThumbnail("IMG_2", threeBands(300, 400)); // taller than wide
    addThumbnail("IMG_1", testing_support::solidPicture(50, 50, kGreen));
    addFile("IMG_0.zph", Bytes{'n', 'o', 'p', 'e'}); // cannot be decoded: an empty cell
    open();
    finishDecodes();
    gallery::GridView* grid = layer->getGridView();
    struct Want {
        long index;
        Rect square;
    };
    for (const Want& w : {Want{0, {50, 0, 300, 300}}, Want{1, {0, 50, 300, 300}}, Want{2, {0, 0, 50, 50}}}) {
        SCOPED_TRACE(w.index);
        TableViewCell* cell = grid->cellAtIndex(w.index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->getName(), "cell");
        EXPECT_STREQ(cell->getTypeName(), "CustomTableViewCell");
        Sprite* s = thumbnailOf(cell);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getTextureRect(), w.square);
        EXPECT_EQ(s->getContentSize(), Size(90, 90));
        EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(s->getPosition(), Vec2(50, 50));
        EXPECT_EQ(s->getTexture(), TextureCache::getInstance().getTextureForKey(keyOf(cell)));
    }
    ASSERT_TRUE(grid->cellAtIndex(3));
    EXPECT_FALSE(thumbnailOf(grid->cellAtIndex(3)));

    // Drawn: the thumbnails of the top row span 5 ... 95 of each cell, green to their edges.
    Image screen = Director::getInstance().captureScreen();
    for (int x : {7, 50, 93, 107, 150, 193, 207, 293}) EXPECT_EQ(pixelAt(screen, x, 50).g, 255) << x;
    for (int y : {7, 93}) EXPECT_EQ(pixelAt(screen, 150, y).g, 255) << y;
    EXPECT_EQ(pixelAt(screen, 2, 50).a, 255);
    EXPECT_EQ(pixelAt(screen, 2, 50).g, 0) << "the margin around a thumbnail is empty";
}

TEST_F(GalleryViewLayerTest, AThumbnailAppearsAfterItsDecodeAndNotBeforeWithoutTheMainThreadWaiting) {
    addThumbnail("IMG_1", testing_support::solidPicture(40, 30, kGreen));
    addThumbnail("IMG_2", testing_support::solidPicture(40, 30, kBlue));
    std::vector<TableViewCell*> cells;
    {
        // While the workers are held, a frame that waited for a decode would have decoded it
        // itself and shown it.
        testing_support::WorkerGate gate;
        open();
        for (int i = 0; i < 3; ++i) frame();
        cells = layer->getGridView()->getCellsInView();
        ASSERT_EQ(cells.size(), 2u);
        for (TableViewCell* c : cells) {
            EXPECT_FALSE(thumbnailOf(c));
            Texture2D* t = TextureCache::getInstance().getTextureForKey(keyOf(c));
            ASSERT_TRUE(t);
            EXPECT_TRUE(t->isPending());
        }
    }
    for (TableViewCell* c : cells) TextureCache::getInstance().getTextureForKey(keyOf(c))->keptPixels();
    for (TableViewCell* c : cells) EXPECT_FALSE(thumbnailOf(c)) << "shown by the next frame, not in between";
    frame();
    for (TableViewCell* c : cells) EXPECT_TRUE(thumbnailOf(c));
    EXPECT_EQ(pixelAt(Director::getInstance().captureScreen(), 50, 50).b, 255);
}

TEST_F(GalleryViewLayerTest, TouchingACellVibratesRecordsItsSlotCornerAndNamesItsIndex) {
    for (const char* name : {"IMG_1", "IMG_2", "IMG_3"}) addThumbnail(name, testing_support::solidPicture(8, 8, kGreen));
    open();
    layer->setPosition(0, 0);
    std::vector<intptr_t> selected;
    const auto listener = Director::getInstance().getEventDispatcher().addCustomEventListenerWithFixedPriority(
        events::kGallerylayerImageSelectedEvent, [&](EventCustom* e) { selected.push_back(events::payloadNumber(e->getUserData())); }, 1);
    const int vibrations = Device::getVibrationCount();
    ui_test::tap({150, 350}); // cell 1, the top row's middle
    EXPECT_EQ(selected, std::vector<intptr_t>{1});
    EXPECT_EQ(Device::getVibrationCount(), vibrations + 1);
    EXPECT_FLOAT_EQ(Device::getLastVibrationSeconds(), 0.02f);
    EXPECT_EQ(layer->getClickPosition(), Vec2(100, 300));

    // Through a layer moved within its parent, the world position moves with it.
    layer->setPosition(0, -100);
    frame();
    ui_test::tap({50, 250});
    EXPECT_EQ(selected, (std::vector<intptr_t>{1, 0}));
    EXPECT_EQ(layer->getClickPosition(), Vec2(0, 200));
    Director::getInstance().getEventDispatcher().removeListener(listener);
}

TEST_F(GalleryViewLayerTest, RemovingAPictureShiftsTheListReleasesItsTexturesAndShowsTheTop) {
    // Fifteen pictures in five rows: the content is taller than the view.
    for (int i = 10; i < 25; ++i) addThumbnail("IMG_" + std::to_string(i), testing_support::solidPicture(8, 8, kGreen));
    open();
    finishDecodes();
    gallery::GridView* grid = layer->getGridView();
    const std::string first = layer->getPicture(0), second = layer->getPicture(1);
    TextureCache& cache = TextureCache::getInstance();
    cache.addImage(testing_support::solidPicture(4, 4, kRed), GalleryViewLayer::galleryImagePath(first));
    ASSERT_TRUE(cache.getTextureForKey(GalleryViewLayer::thumbnailPath(first)));
    grid->setInnerContainerPosition({0, 0}); // the bottom
    frame();

    layer->removeCell(0);
    EXPECT_EQ(layer->getImageListMax(), 14);
    EXPECT_EQ(layer->getPicture(0), second);
    EXPECT_EQ(grid->getNumberOfCells(), 14);
    EXPECT_EQ(grid->getInnerContainerPosition().y, grid->getMinInnerContainerPosition().y) << "the top shows";
    EXPECT_EQ(table_test::indicesInView(grid), table_test::range(0, 13));
    EXPECT_FALSE(cache.getTextureForKey(GalleryViewLayer::thumbnailPath(first)));
    EXPECT_FALSE(cache.getTextureForKey(GalleryViewLayer::galleryImagePath(first)));
    finishDecodes();
    EXPECT_EQ(thumbnailOf(grid->cellAtIndex(0))->getTexture(), cache.getTextureForKey(GalleryViewLayer::thumbnailPath(second)));

    layer->removeCell(14);
    layer->removeCell(-1);
    EXPECT_EQ(layer->getImageListMax(), 14) << "an index outside the list changes nothing";
}

TEST_F(GalleryViewLayerTest, DestroyingTheLayerReleasesBothTexturesOfEveryListedPicture) {
    for (const char* name : {"IMG_1", "IMG_2"}) addThumbnail(name, testing_support::solidPicture(8, 8, kGreen));
    open();
    finishDecodes();
    TextureCache& cache = TextureCache::getInstance();
    std::vector<std::string> keys;
    for (const std::string& name : names()) {
        keys.push_back(GalleryViewLayer::thumbnailPath(name));
        keys.push_back(GalleryViewLayer::galleryImagePath(name));
        cache.addImage(testing_support::solidPicture(4, 4, kRed), keys.back()); // as the page view loads them
    }
    EXPECT_EQ(keys[0], FileManager::getInstance().getPicturePath() + "thumbnails/IMG_2.zph");
    EXPECT_EQ(keys[1], FileManager::getInstance().getPicturePath() + "gallery/IMG_2.zph");
    for (const std::string& k : keys) ASSERT_TRUE(cache.getTextureForKey(k)) << k;
    layer->removeFromParent();
    layer.reset();
    for (const std::string& k : keys) EXPECT_FALSE(cache.getTextureForKey(k)) << k;
}

TEST_F(GalleryViewLayerTest, DraggingThroughHundredsOfPicturesKeepsAboutAScreenfulCached) {
    // 300 pictures (100 rows) from three files under many names, as hard links.
    const Color4B colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) addThumbnail("IMG_000" + std::to_string(i), testing_support::solidPicture(24, 18, colours[i]));
    for (int i = 3; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.zph", i);
        std::filesystem::create_hard_link(thumbnails() + "IMG_000" + std::to_string(i % 3) + ".zph", thumbnails() + name);
    }
    open();
    gallery::GridView* grid = layer->getGridView();
    auto cachedThumbnails = [&] {
        size_t n = 0;
        for (const std::string& name : names()) n += TextureCache::getInstance().getTextureForKey(GalleryViewLayer::thumbnailPath(name)) != nullptr;
        return n;
    };
    // Up by 300 points a drag, with a few frames of coasting between: to the end of the grid.
    size_t mostCells = 0;
    for (int drag = 0; drag < 40 && grid->getInnerContainerPosition().y < 0; ++drag) {
        scroll_test::drag({150, 60}, {150, 360}, 3);
        for (int f = 0; f < 5; ++f) frame();
        const size_t cells = grid->getCellsInView().size();
        mostCells = std::max(mostCells, cells);
        ASSERT_LE(cachedThumbnails(), cells + GalleryViewLayer::kKeptRecycled) << "after drag " << drag;
    }
    scroll_test::framesUntilRest(grid);
    EXPECT_EQ(grid->getInnerContainerPosition().y, 0) << "the end of the grid";
    EXPECT_EQ(table_test::indicesInView(grid).back(), 299);
    EXPECT_LE(mostCells, 15u) << "five rows at most in the 400-point view";
    EXPECT_LE(grid->getQueuedCellCount(), 3u) << "cells are not kept for reuse";
    finishDecodes();
    for (TableViewCell* c : grid->getCellsInView()) EXPECT_TRUE(thumbnailOf(c)) << c->getIdx();

    // Back by a row: its thumbnails were kept, so nothing is read or decoded again.
    std::vector<Texture2D*> kept;
    for (const std::string& name : names())
        if (Texture2D* t = TextureCache::getInstance().getTextureForKey(GalleryViewLayer::thumbnailPath(name))) kept.push_back(t);
    grid->setInertiaScrollEnabled(false); // exactly the finger's way
    scroll_test::drag({150, 200}, {150, 90}, 1);
    scroll_test::framesUntilRest(grid);
    ASSERT_LT(grid->getCellsInView().front()->getIdx(), 288) << "rows came back";
    finishDecodes(); // those that were recycled before their decode had finished
    for (TableViewCell* c : grid->getCellsInView()) {
        ASSERT_TRUE(thumbnailOf(c)) << c->getIdx();
        EXPECT_NE(std::find(kept.begin(), kept.end(), thumbnailOf(c)->getTexture()), kept.end()) << c->getIdx();
    }
}

TEST_F(GalleryViewLayerTest, AfterALostContextTheThumbnailsAreReadAgainWhereTheGridStands) {
    for (int i = 10; i < 25; ++i) addThumbnail("IMG_" + std::to_string(i), testing_support::solidPicture(8, 8, kGreen));
    open();
    finishDecodes();
    gallery::GridView* grid = layer->getGridView();
    grid->setInnerContainerPosition({0, -50});
    frame();
    finishDecodes();
    Texture2D* before = thumbnailOf(grid->cellAtIndex(3))->getTexture();
    EXPECT_FALSE(before->keepsPixels()) << "a thumbnail keeps no copy of what is on the GPU";

    ASSERT_TRUE(view()->recreateContext());
    Director::getInstance().onContextRecreated();
    EXPECT_EQ(grid->getInnerContainerPosition(), Vec2(0, -50));
    finishDecodes();
    Sprite* again = thumbnailOf(grid->cellAtIndex(3));
    ASSERT_TRUE(again);
    EXPECT_NE(again->getTexture(), before);
    EXPECT_FALSE(again->getTexture()->isPending());
    // Cell 3 (row 1) stands 50 ... 150 points from the top of the frame.
    EXPECT_EQ(pixelAt(Director::getInstance().captureScreen(), 50, 100).g, 255);
}
