// The effect picker on real icon files in a temporary icon directory and the built interface
// sheet's frame, driven through the real touch path on the stepped clock: the grid's
// geometry, the events a touch sends, the badge, and the frame across scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../engine/ui/ScrollTestSupport.h"
#include "../../engine/ui/TableTestSupport.h"
#include "GLFixture.h"
#include "MakePicture.h"
#include "TempDir.h"
#include "app/events/Events.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/scene/SpriteFrameCache.h"
#include "presets/picker/GridViewLayer.h"
#include "storage/files/FileManager.h"

using namespace eng;
using namespace eng::ui;
using table_test::indicesInView;
using table_test::range;
using testing_support::pixelAt;
using ui_test::frame;
using gallery::GridView;
using ui_test::tap;

namespace {

constexpr Color4B kRed{220, 30, 30, 255};
constexpr Color4B kBlue{30, 30, 220, 255};

class GridViewLayerTest : public testing_support::GLTest {
protected:
    GridViewLayerTest() { frameWidth = 800, frameHeight = 600; }

    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        FileUtils& files = FileUtils::getInstance();
        files.setWritablePath(data.path());
        icons = FileManager::getInstance().getIconPath();
        // The frame comes from the interface sheets; the icons by their full paths.
        files.setSearchPaths({testing_support::assetDir() + "res/gui/"});
        ASSERT_TRUE(files.createDirectory(icons));
        writeIcon("red.png", kRed);
        writeIcon("blue.png", kBlue);
        writeIcon("new.webp", {250, 250, 40, 255});
        scene = testing_support::runScene();
        for (const char* name : {events::kSelectlayerFilmSelectedEvent, events::kSelectlayerFxSelectedEvent,
                                 events::kSelectlayerBorderSelectedEvent}) {
            std::string event = name;
            Director::getInstance().getEventDispatcher().addCustomEventListenerWithFixedPriority(
                event, [this, event](EventCustom* e) {
                    heard.push_back(event + " " + std::to_string(events::payloadNumber(e->getUserData())) +
                                    " framed " + std::to_string(layer->getSelectedPosition()));
                }, 1);
        }
    }
    void TearDown() override {
        layer.reset();
        scene.reset();
        GLTest::TearDown();
    }

    void writeIcon(const std::string& name, Color4B colour) {
        ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(encodePNG(testing_support::solidPicture(64, 64, colour)),
                                                             icons + name));
    }

    // `count` records: red icons, blue at each position in `blue`, new at each in `fresh`, and
    // "missing.png" at each in `missing`.
    template <class Record>
    static std::vector<Record> records(int count, std::vector<int> blue = {}, std::vector<int> fresh = {},
                                       std::vector<int> missing = {}) {
        auto has = [](const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); };
        std::vector<Record> out(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            out[size_t(i)].id = 100 + i;
            out[size_t(i)].filename = has(missing, i) ? "missing.png" : has(blue, i) ? "blue.png" : "red.png";
            out[size_t(i)].isNew = has(fresh, i);
        }
        return out;
    }

    // The editor's steps: fill, build 800 x 500 at the scene's origin, frame the chosen cell.
    template <class Fill>
    void build(Fill fill, int32_t selected = 0) {
        layer = GridViewLayer::create();
        fill(*layer);
        layer->initGridView(800, 500, selected);
        layer->updateSelectedCell(selected);
        layer->getGridView()->setInertiaScrollEnabled(false);
        scene->addChild(layer);
        frame();
    }

    Node* child(long idx, const char* name) const {
        TableViewCell* cell = layer->getGridView()->cellAtIndex(idx);
        return cell ? cell->getChildByName(name) : nullptr;
    }
    // The indices of the cells in view that show the frame.
    std::vector<long> framed() const {
        std::vector<long> out;
        for (TableViewCell* c : layer->getGridView()->getCellsInView())
            if (c->getChildByName("select")) out.push_back(c->getIdx());
        return out;
    }
    // Drags the grid's content up by `points` (a finger moving up shows the rows below).
    static void scrollUp(float points) {
        frame();
        scroll_test::drag({400, 100}, {400, 100 + points}, 4);
        frame();
    }

    testing_support::TempDir data;
    std::string icons;
    RefPtr<Scene> scene;
    RefPtr<GridViewLayer> layer;
    std::vector<std::string> heard;
};

} // namespace

TEST_F(GridViewLayerTest, CellsAndIconsAreSizedFromTheWidthInRowsOfFour) {
    build([](GridViewLayer& l) { l.initGridViewFilm(records<Film>(10, {1})); });
    EXPECT_EQ(layer->getKind(), GridViewLayer::Kind::Films);
    ASSERT_EQ(layer->getEntries().size(), 10u);
    EXPECT_EQ(layer->getEntries()[1].id, 101);
    EXPECT_EQ(layer->getEntries()[1].iconPath, icons + "blue.png");
    EXPECT_EQ(layer->getCellSize(), Size(200, 200));
    EXPECT_EQ(layer->getImageSize(), Size(180, 180));

    GridView* grid = layer->getGridView();
    EXPECT_EQ(grid->getParent(), layer.get());
    EXPECT_EQ(grid->getPosition(), Vec2(0, 0));
    EXPECT_EQ(grid->getContentSize(), Size(800, 500));
    EXPECT_FALSE(grid->isBounceEnabled());
    // Ten films: three rows, the last with two cells; the top row first.
    EXPECT_EQ(grid->getInnerContainerSize(), Size(800, 600));
    EXPECT_EQ(grid->maxRowIdx(), 2);
    EXPECT_EQ(grid->rowOfIndex(9), 2);
    EXPECT_EQ(grid->colOfIndex(9), 1);
    EXPECT_EQ(grid->offsetFromIndex(0), Vec2(0, 400));
    EXPECT_EQ(grid->offsetFromIndex(9), Vec2(200, 0));
    EXPECT_EQ(indicesInView(grid), range(0, 9)) << "two and a half rows in view";

    Node* icon = child(0, "icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getPosition(), Vec2(10, 10));
    EXPECT_EQ(icon->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(icon->getContentSize(), Size(180, 180));
    EXPECT_EQ(grid->cellAtIndex(0)->getName(), "100") << "a cell is named after its effect's id";

    // On screen (rows top to bottom): cell 0's icon fills 10..190 of the top-left 200 x 200,
    // cell 1 is blue, and the gaps between icons show nothing.
    Image shot = Director::getInstance().captureScreen();
    const int top = 600 - 500; // the grid's top edge, in image rows
    EXPECT_EQ(pixelAt(shot, 100, top + 100).r, kRed.r);
    EXPECT_EQ(pixelAt(shot, 300, top + 100).b, kBlue.b);
    EXPECT_EQ(pixelAt(shot, 12, top + 12).r, kRed.r);
    EXPECT_EQ(pixelAt(shot, 5, top + 100).r, 0) << "the gap left of the icon";
    EXPECT_EQ(pixelAt(shot, 100, top + 195).r, 0) << "the gap below the icon";
}

TEST_F(GridViewLayerTest, TouchingTheThirdFxCellSendsTwoAndMovesTheFrame) {
    build([](GridViewLayer& l) { l.initGridViewFx(records<Fx>(6, {}, {}, {4})); });
    EXPECT_EQ(framed(), std::vector<long>{0});
    Node* frameSprite = child(0, "select");
    ASSERT_NE(frameSprite, nullptr);
    EXPECT_EQ(frameSprite->getPosition(), Vec2(10, 10));
    EXPECT_EQ(frameSprite->getContentSize(), Size(180, 180));
    SpriteFrame shown;
    ASSERT_TRUE(frameSprite->getShownFrame(shown));
    const SpriteFrame* sheet = SpriteFrameCache::getInstance().getSpriteFrame("preset_frame.png");
    ASSERT_NE(sheet, nullptr) << "the layer loads the editor's sheet when nothing has";
    EXPECT_EQ(shown.rect, sheet->rect);
    EXPECT_EQ(shown.texture, sheet->texture);

    // The top row spans y 300..500 of the scene; the third cell x 400..600.
    tap({500, 400});
    // The editor hears the position before the frame moves.
    EXPECT_EQ(heard, std::vector<std::string>{"selectlayer_fx_selected_event 2 framed 0"});
    EXPECT_EQ(layer->getSelectedPosition(), 2);
    EXPECT_EQ(framed(), std::vector<long>{2});

    // The fifth cell's icon is missing: the cell is empty and still takes the touch.
    EXPECT_EQ(child(4, "icon"), nullptr);
    frame();
    tap({100, 200});
    EXPECT_EQ(heard.back(), "selectlayer_fx_selected_event 4 framed 2");
    EXPECT_EQ(framed(), std::vector<long>{4});
}

TEST_F(GridViewLayerTest, ANewEffectWearsTheBadgeUntilTheGridIsBuiltAgain) {
    build([](GridViewLayer& l) { l.initGridViewBorder(records<Border>(5, {}, {1, 4})); });
    EXPECT_EQ(layer->getKind(), GridViewLayer::Kind::Borders);
    EXPECT_EQ(child(0, "new"), nullptr);
    Node* badge = child(1, "new");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getPosition(), Vec2(10, 10));
    EXPECT_EQ(badge->getContentSize(), Size(180, 180));
    EXPECT_NE(child(4, "new"), nullptr);
    // Over the icon: drawn after it.
    Node* cell = layer->getGridView()->cellAtIndex(1);
    EXPECT_GT(badge->getDrawOrder(), cell->getChildByName("icon")->getDrawOrder());

    tap({300, 400});
    EXPECT_EQ(heard, std::vector<std::string>{"selectlayer_border_selected_event 1 framed 0"});
    EXPECT_NE(child(1, "new"), nullptr) << "the editor, not the grid, clears the flag";
    EXPECT_NE(child(1, "select"), nullptr);
}

TEST_F(GridViewLayerTest, ScrollingTheFramedCellOutAndTouchingAnotherMovesTheFrame) {
    // Twenty films in five rows; the content (1000 high) shows 500 at a time.
    build([](GridViewLayer& l) { l.initGridViewFilm(records<Film>(20)); }, 1);
    EXPECT_EQ(framed(), std::vector<long>{1});
    scrollUp(300);
    ASSERT_EQ(layer->getGridView()->cellAtIndex(1), nullptr) << "the framed row has left the view";
    EXPECT_TRUE(framed().empty());

    // Row 3 (cells 12..15) now spans y 0..200 of the view.
    tap({500, 100});
    EXPECT_EQ(heard, std::vector<std::string>{"selectlayer_film_selected_event 14 framed 1"});
    EXPECT_EQ(layer->getSelectedPosition(), 14);
    EXPECT_EQ(framed(), std::vector<long>{14});

    // And back to the top: the old framed cell is built without the frame.
    scrollUp(-300);
    EXPECT_NE(layer->getGridView()->cellAtIndex(1), nullptr);
    EXPECT_TRUE(framed().empty());
}

TEST_F(GridViewLayerTest, ACellBuiltAgainAtTheFramedPositionShowsTheFrame) {
    build([](GridViewLayer& l) { l.initGridViewFilm(records<Film>(20)); }, 2);
    scrollUp(300);
    scrollUp(-300);
    ASSERT_NE(layer->getGridView()->cellAtIndex(2), nullptr);
    EXPECT_EQ(framed(), std::vector<long>{2});

    // A frame moved to a cell out of view appears once that cell is built.
    layer->updateSelectedCell(17);
    EXPECT_TRUE(framed().empty());
    scrollUp(500);
    EXPECT_EQ(framed(), std::vector<long>{17});

    layer->reloadData();
    EXPECT_EQ(indicesInView(layer->getGridView()), range(0, 11)) << "a reload shows the top";
    EXPECT_TRUE(framed().empty());
    scrollUp(500);
    EXPECT_EQ(framed(), std::vector<long>{17});
    // Cells are built afresh; the grid's reuse queue keeps at most the cells that left since
    // the last one was built, not every cell that ever scrolled out.
    for (int i = 0; i < 3; ++i) scrollUp(-500), scrollUp(500);
    EXPECT_LE(layer->getGridView()->getQueuedCellCount(), 12u);
}
