// The table view: only the cells in view exist and scrolling reuses them, reloads after the
// data changed, placement in lines and grids, cell touches through the real touch path, and
// what is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../ScrollTestSupport.h"
#include "../TableTestSupport.h"
#include "engine/ui/TableView.h"

using namespace eng;
using namespace eng::ui;
using scroll_test::drag;
using table_test::indicesInView;
using table_test::range;
using testing_support::pixelAt;
using testing_support::runScene;
using ui_test::frame;
using Dir = ScrollView::Direction;

class TableViewTest : public testing_support::GLTest {
protected:
    TableViewTest() { frameWidth = 100, frameHeight = 100; }
};

namespace {

// Answers the table's questions, counts what it is asked and records what it is told.
struct Source : TableViewDataSource, TableViewDelegate {
    long count = 100;
    Size cell{60, 20};
    std::function<Size(long)> sizeOf; // when cells differ
    bool reuse = true;
    int created = 0, requests = 0, recycled = 0;
    std::vector<std::string> told;

    long numberOfCellsInTableView(TableView*) override { return count; }
    Size tableCellSizeForIndex(TableView*, long idx) override { return sizeOf ? sizeOf(idx) : cell; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, long idx) override {
        ++requests;
        RefPtr<TableViewCell> c = reuse ? table->dequeueCell() : nullptr;
        if (!c) {
            c = TableViewCell::create();
            ++created;
            // Shows its index's colour: red grows with the index, so a drawn pixel names it.
            auto fill = LayerColor::create({0, 0, 0, 255});
            fill->setName("fill");
            c->addChild(fill);
        }
        Size s = sizeOf ? sizeOf(idx) : cell;
        c->setContentSize(s);
        auto* fill = static_cast<LayerColor*>(c->getChildByName("fill"));
        fill->setContentSize({s.width, s.height - 2}); // a 2-point gap under each cell
        fill->setPosition(0, 2);
        fill->setColor({uint8_t(idx * 10 % 250), 120, 200});
        return c;
    }
    void tableCellTouched(TableView*, TableViewCell* c) override { told.push_back("touched " + std::to_string(c->getIdx())); }
    void tableCellHighlight(TableView*, TableViewCell* c) override { told.push_back("highlight " + std::to_string(c->getIdx())); }
    void tableCellUnhighlight(TableView*, TableViewCell* c) override {
        told.push_back("unhighlight " + std::to_string(c->getIdx()));
    }
    void tableCellWillRecycle(TableView*, TableViewCell*) override { ++recycled; }
};

// A 60 x 60 table with its bottom-left corner at (20, 20) of the scene.
RefPtr<TableView> makeTable(Node* parent, Source& source, Size view = {60, 60}) {
    auto t = TableView::create(&source, view);
    t->setDelegate(&source);
    t->setPosition(20, 20);
    parent->addChild(t);
    return t;
}

} // namespace

TEST_F(TableViewTest, OnlyTheCellsInViewExistAndScrollingReusesThem) {
    auto scene = runScene();
    Source source;
    auto t = makeTable(scene, source);
    t->setInertiaScrollEnabled(false);
    EXPECT_EQ(source.requests, 0) << "cells come with the first reload";
    t->reloadData();
    EXPECT_EQ(t->getInnerContainerSize(), Size(60, 2000));
    EXPECT_EQ(indicesInView(t), range(0, 2)) << "three lines of 20 fill the view exactly";
    EXPECT_EQ(source.created, 3);
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 1980));

    // Through the real touch path: up by 15 shows part of a fourth line.
    frame();
    drag({50, 30}, {50, 45});
    EXPECT_EQ(t->getInnerContainerPosition().y, -1940 + 15);
    EXPECT_EQ(indicesInView(t), range(0, 3));

    // All the way down in steps that do not divide the cell height: the cells in view are
    // always exactly the lines the view overlaps, and no more than a screenful and a line
    // are ever made.
    for (float y = -1925; y <= 0; y += 7) {
        t->setInnerContainerPosition({0, std::min(y, 0.f)});
        float top = 2000 + std::min(y, 0.f) - 60; // distance of the view's top from the content's top
        long first = long(top / 20), last = long(std::ceil((top + 60) / 20)) - 1;
        ASSERT_EQ(indicesInView(t), range(first, last)) << "at " << y;
        ASSERT_EQ(t->getInnerContainer()->getChildren().size(), size_t(last - first + 1)) << "at " << y;
        for (TableViewCell* c : t->getCellsInView()) ASSERT_EQ(c->getPosition(), t->offsetFromIndex(c->getIdx()));
    }
    t->jumpToBottom();
    EXPECT_EQ(indicesInView(t), range(97, 99));
    EXPECT_LE(source.created, 5);
    EXPECT_GT(source.recycled, 90);
    EXPECT_EQ(long(t->getQueuedCellCount()), source.created - 3);

    // Without reuse every request makes a cell; the queue keeps what the data source leaves.
    Source fresh;
    fresh.reuse = false;
    auto u = makeTable(scene, fresh);
    u->reloadData();
    u->jumpToBottom();
    EXPECT_EQ(indicesInView(u), range(97, 99));
    EXPECT_EQ(fresh.created, 6);
}

TEST_F(TableViewTest, ReloadDataFollowsAChangeOfTheCount) {
    auto scene = runScene();
    Source source;
    auto t = makeTable(scene, source);
    t->reloadData();
    t->jumpToPercentVertical(50);
    ASSERT_NE(t->cellAtIndex(49), nullptr);

    source.count = 2;
    t->reloadData();
    EXPECT_EQ(t->getInnerContainerSize(), Size(60, 60));
    EXPECT_EQ(t->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(indicesInView(t), range(0, 1));
    // Shorter than the view: the cells hang from the top.
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 40));
    EXPECT_EQ(t->cellAtIndex(1)->getPosition(), Vec2(0, 20));
    EXPECT_EQ(t->cellAtIndex(49), nullptr);
    EXPECT_EQ(t->getInnerContainer()->getChildren().size(), 2u);

    source.count = 0;
    int asked = source.requests;
    t->reloadData();
    EXPECT_TRUE(t->getCellsInView().empty());
    EXPECT_EQ(t->getInnerContainer()->getChildren().size(), 0u);
    t->jumpToBottom();
    EXPECT_EQ(source.requests, asked) << "no cells, nothing asked";

    source.count = 50;
    t->reloadData();
    EXPECT_EQ(indicesInView(t), range(0, 2));
    t->jumpToPercentVertical(50); // top of the view 470 below the content's top
    t->reloadData(true);
    EXPECT_EQ(indicesInView(t), range(23, 26));
    t->reloadData();
    EXPECT_EQ(indicesInView(t), range(0, 2)) << "a plain reload returns to the first cells";

    // A single cell asked for again is replaced in place.
    int before = source.requests;
    t->updateCellAtIndex(1);
    EXPECT_EQ(source.requests, before + 1);
    EXPECT_EQ(indicesInView(t), range(0, 2));
    t->updateCellAtIndex(40); // not in view: nothing
    EXPECT_EQ(source.requests, before + 1);
}

TEST_F(TableViewTest, CellsStandInLinesOrGrids) {
    auto scene = runScene();
    // Seven 100 x 100 cells, three to a row, in a 300 x 250 view.
    Source source;
    source.count = 7;
    source.cell = {100, 100};
    auto grid = TableView::create(&source, {300, 250});
    grid->setColumns(3);
    scene->addChild(grid);
    grid->reloadData();
    EXPECT_EQ(grid->getInnerContainerSize(), Size(300, 300));
    EXPECT_EQ(grid->getInnerContainerPosition(), Vec2(0, -50)) << "the top shows";
    EXPECT_EQ(grid->offsetFromIndex(0), Vec2(0, 200));
    EXPECT_EQ(grid->offsetFromIndex(2), Vec2(200, 200));
    EXPECT_EQ(grid->offsetFromIndex(4), Vec2(100, 100));
    EXPECT_EQ(grid->offsetFromIndex(6), Vec2(0, 0));
    EXPECT_EQ(grid->indexFromOffset({150, 250}), 1);
    EXPECT_EQ(grid->indexFromOffset({50, 20}), 6);
    EXPECT_EQ(grid->indexFromOffset({150, 20}), TableViewCell::kInvalidIndex) << "cell 7 does not exist";
    EXPECT_EQ(grid->indexFromOffset({350, 250}), TableViewCell::kInvalidIndex);
    EXPECT_EQ(indicesInView(grid), range(0, 6));

    source.count = 2;
    grid->reloadData();
    EXPECT_EQ(grid->getInnerContainerSize(), Size(300, 250));
    EXPECT_EQ(grid->cellAtIndex(0)->getPosition(), Vec2(0, 150));
    EXPECT_EQ(grid->cellAtIndex(1)->getPosition(), Vec2(100, 150));

    // Bottom-up: index 0 at the bottom.
    source.count = 7;
    grid->setVerticalFillOrder(TableView::FillOrder::BottomUp);
    grid->reloadData();
    EXPECT_EQ(grid->offsetFromIndex(0), Vec2(0, 0));
    EXPECT_EQ(grid->offsetFromIndex(6), Vec2(0, 200));
    EXPECT_EQ(grid->indexFromOffset({250, 50}), 2);

    // One cell to a line, each its own height.
    Source tall;
    tall.count = 4;
    tall.sizeOf = [](long i) { return Size(60, 10.f * float(i + 1)); };
    auto lines = makeTable(scene, tall);
    lines->reloadData();
    EXPECT_EQ(lines->getInnerContainerSize(), Size(60, 100));
    EXPECT_EQ(lines->offsetFromIndex(0), Vec2(0, 90));
    EXPECT_EQ(lines->offsetFromIndex(1), Vec2(0, 70));
    EXPECT_EQ(lines->offsetFromIndex(3), Vec2(0, 0));
    EXPECT_EQ(lines->indexFromOffset({5, 65}), 2);
    EXPECT_EQ(indicesInView(lines), range(0, 2)) << "the view shows 60 of the 100";

    // Horizontal: left to right.
    Source wide;
    wide.count = 10;
    wide.cell = {25, 60};
    auto row = makeTable(scene, wide);
    row->setDirection(Dir::Horizontal);
    row->reloadData();
    EXPECT_EQ(row->getInnerContainerSize(), Size(250, 60));
    EXPECT_EQ(row->offsetFromIndex(3), Vec2(75, 0));
    EXPECT_EQ(indicesInView(row), range(0, 2));
    row->jumpToRight();
    EXPECT_EQ(indicesInView(row), range(7, 9));
}

TEST_F(TableViewTest, TapsOnCellsAreReportedAndDragsOnlyHighlightForAMoment) {
    auto scene = runScene();
    Source source;
    source.count = 10;
    auto t = makeTable(scene, source);
    t->setInertiaScrollEnabled(false);
    t->reloadData();
    frame();
    // Cell i spans y 60 - 20 i to 80 - 20 i on screen.
    ui_test::tap({50, 50});
    EXPECT_EQ(source.told, (std::vector<std::string>{"highlight 1", "unhighlight 1", "touched 1"}));

    source.told.clear();
    drag({50, 65}, {50, 80});
    EXPECT_EQ(source.told, (std::vector<std::string>{"highlight 0", "unhighlight 0"}));
    EXPECT_EQ(t->getInnerContainerPosition().y, -140 + 15);

    // A touch that began on a touchable widget in a cell is the widget's, not the cell's.
    frame();
    source.told.clear();
    auto button = Widget::create();
    button->setTouchEnabled(true);
    button->setContentSize({60, 18});
    t->cellAtIndex(2)->addChild(button);
    frame();
    ui_test::Recorder rec;
    rec.attach(button, "b");
    Vec2 onButton = button->convertToWorldSpace({30, 9});
    ui_test::tap(onButton);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:ended", "b:click"}));
    EXPECT_TRUE(source.told.empty());

    // Below the last cell of a short table there is nothing to touch.
    source.count = 2;
    t->reloadData();
    frame();
    source.told.clear();
    ui_test::tap({50, 30});
    EXPECT_TRUE(source.told.empty());
}

TEST_F(TableViewTest, DrawsTheCellsInViewCutToTheView) {
    auto scene = runScene();
    Source source;
    auto t = makeTable(scene, source);
    t->reloadData();
    frame();
    Image shot = Director::getInstance().captureScreen();
    // Screen (x, y) with y up; the capture's rows run top to bottom.
    auto at = [&shot](int x, int y) { return pixelAt(shot, x, 99 - y); };
    auto red = [](long idx) { return int(idx * 10 % 250); };
    EXPECT_NEAR(at(50, 70).g, 120, 2) << "a cell at the top";
    EXPECT_NEAR(at(50, 70).r, red(0), 2);
    EXPECT_NEAR(at(50, 50).r, red(1), 2);
    EXPECT_NEAR(at(50, 30).r, red(2), 2);
    EXPECT_NEAR(at(50, 61).g, 0, 2) << "the gap under cell 0";
    EXPECT_NEAR(at(10, 50).g, 0, 2) << "beside the table";

    t->setInnerContainerPosition({0, -1940 + 20 * 40}); // cell 40 at the top
    frame();
    shot = Director::getInstance().captureScreen();
    EXPECT_NEAR(at(50, 70).r, red(40), 2);
    EXPECT_NEAR(at(50, 30).r, red(42), 2);
    EXPECT_NEAR(at(50, 85).g, 0, 2) << "cell 39 is not drawn above the view";
}
