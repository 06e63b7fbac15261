// The grid view: its arithmetic (cell positions, content size, placed offsets, the index and
// row under a point, the rows in view) checked in tables of hand-computed cases, and a grid
// scrolled and tapped through the real touch path, reusing its cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../engine/ui/ScrollTestSupport.h"
#include "../../engine/ui/TableTestSupport.h"
#include "gallery/grid/GridView.h"

using namespace eng;
using namespace eng::ui;
using gallery::GridView;
using scroll_test::drag;
using table_test::indicesInView;
using table_test::range;
using testing_support::runScene;
using ui_test::frame;

class GridViewTest : public testing_support::GLTest {
protected:
    GridViewTest() { frameWidth = 400, frameHeight = 400; }
};

namespace {

// Answers the grid's questions and logs what it is asked and told, in order.
struct Source : TableViewDataSource, TableViewDelegate {
    long count = 0;
    Size cell{100, 100};
    int created = 0;
    std::vector<std::string> log;

    long numberOfCellsInTableView(TableView*) override { return count; }
    Size tableCellSizeForIndex(TableView*, long) override { return cell; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, long idx) override {
        log.push_back("cell " + std::to_string(idx));
        RefPtr<TableViewCell> c = table->dequeueCell();
        if (!c) c = TableViewCell::create(), ++created;
        c->setContentSize(cell);
        return c;
    }
    void tableCellWillRecycle(TableView*, TableViewCell* c) override { log.push_back("out " + std::to_string(c->getIdx())); }
    void tableCellTouched(TableView*, TableViewCell* c) override { log.push_back("touched " + std::to_string(c->getIdx())); }
};

// A top-down grid of `columns`, reloaded; the owner's steps after creation.
RefPtr<GridView> makeGrid(Source& source, long count, Size view = {300, 250}, int columns = 3) {
    source.count = count;
    auto g = GridView::create(&source, view);
    g->setDelegate(&source);
    g->setVerticalFillOrder(TableView::FillOrder::TopDown);
    g->setColumns(columns);
    g->reloadData();
    return g;
}

} // namespace

TEST_F(GridViewTest, LaysOutSizesAndFindsCellsByTheGridFormulas) {
    struct Case {
        long count;
        Size content;
        long maxRow;
        std::vector<Vec2> placed; // of cells 0, 2 and the last
    };
    // 100 x 100 cells, three columns, a 300 x 250 view: a grid shorter than the view hangs
    // from its top edge.
    const Case cases[] = {
        {7, {300, 300}, 2, {{0, 200}, {200, 200}, {0, 0}}},
        {2, {300, 250}, 0, {{0, 150}, {100, 150}, {100, 150}}},
        {3, {300, 250}, 0, {{0, 150}, {200, 150}, {200, 150}}},
        {10, {300, 400}, 3, {{0, 300}, {200, 300}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Source source;
        auto g = makeGrid(source, c.count);
        EXPECT_EQ(g->getInnerContainerSize(), c.content);
        EXPECT_EQ(g->maxRowIdx(), c.maxRow);
        EXPECT_EQ(g->maxColIdx(), 2);
        ASSERT_EQ(g->getCellPositions().size(), size_t(c.count));
        EXPECT_EQ(g->getCellPositions()[size_t(c.count - 1)],
                  Vec2(float((c.count - 1) % 3) * 100, float((c.count - 1) / 3) * 100));
        EXPECT_EQ(g->offsetFromIndex(0), c.placed[0]);
        EXPECT_EQ(g->offsetFromIndex(std::min(2L, c.count - 1)), c.placed[1]);
        EXPECT_EQ(g->offsetFromIndex(c.count - 1), c.placed[2]);
        for (TableViewCell* cell : g->getCellsInView()) EXPECT_EQ(cell->getPosition(), g->offsetFromIndex(cell->getIdx()));
        EXPECT_EQ(g->getInnerContainerPosition().y, g->getMinInnerContainerPosition().y) << "a reload shows the top";
    }

    // Points of the container of the 7-cell grid (content 300 x 300).
    Source source;
    auto g = makeGrid(source, 7);
    struct Hit {
        Vec2 point;
        long index, row, col;
    };
    const Hit hits[] = {
        {{50, 250}, 0, 0, 0},
        {{250, 250}, 2, 0, 2},
        {{50, 50}, 6, 2, 0},
        {{150, 20}, TableViewCell::kInvalidIndex, 2, 1}, // the empty place after the last cell
        {{150, 150}, 4, 1, 1},
        {{-150, 350}, 0, 0, 0}, // a negative index is cell 0; rows and columns clamp
        {{50, -10}, TableViewCell::kInvalidIndex, 2, 0},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << h.point.x << ", " << h.point.y);
        EXPECT_EQ(g->indexFromOffset(h.point), h.index);
        EXPECT_EQ(g->rowFromOffset(h.point), h.row);
        EXPECT_EQ(g->colFromOffset(h.point), h.col);
    }
    EXPECT_EQ(g->rowOfIndex(5), 1);
    EXPECT_EQ(g->colOfIndex(5), 2);
}

TEST_F(GridViewTest, TheCellsInViewAreThoseOfTheRowsTheOffsetShows) {
    // 20 cells in 7 rows of three: the rows are measured down from a height of 700, and the
    // top of the content is shown at offset 250 - 700.
    Source source;
    auto g = makeGrid(source, 20);
    struct Row {
        float offsetY;
        long first, last;
    };
    const Row rows[] = {
        {-450, 0, 8},    {-449.5f, 0, 8}, {-400, 0, 11}, {-351, 0, 11},
        {-350, 3, 11},   {-250, 6, 14},   {-100, 9, 19}, {0, 12, 19},
    };
    for (const Row& r : rows) {
        g->setInnerContainerPosition({0, r.offsetY});
        EXPECT_EQ(indicesInView(g), range(r.first, r.last)) << "at " << r.offsetY;
        for (TableViewCell* c : g->getCellsInView()) EXPECT_EQ(c->getParent(), g->getInnerContainer());
    }
    EXPECT_EQ(g->getInnerContainer()->getChildren().size(), size_t(8)) << "only the cells in view are in the container";
    g->reloadData();
    EXPECT_EQ(g->getInnerContainerPosition().y, -450) << "a reload shows the top, wherever the grid was";
    EXPECT_EQ(indicesInView(g), range(0, 8));
}

TEST_F(GridViewTest, AGridWithoutCellsOrColumnsLaysNothingOut) {
    Source none;
    auto empty = makeGrid(none, 0);
    // The scroll view keeps its container at least as large as the view: nothing to scroll.
    EXPECT_EQ(empty->getInnerContainerSize(), Size(300, 250));
    empty->setInnerContainerPosition({0, -40});
    EXPECT_TRUE(none.log.empty()) << "no cell is asked for";

    Source source;
    source.count = 7;
    auto g = GridView::create(&source, {300, 250});
    Size before = g->getInnerContainerSize();
    g->setVerticalFillOrder(TableView::FillOrder::TopDown);
    g->reloadData(); // columns never set
    EXPECT_EQ(g->getInnerContainerSize(), before);
    EXPECT_EQ(g->getCellPositions(), std::vector<Vec2>(7)) << "no positions are computed";
}

TEST_F(GridViewTest, ADragScrollsTheRowsIntoViewReusingTheCellsThatLeft) {
    auto scene = runScene();
    Source source;
    // 30 cells in ten rows; the 300 x 250 view's bottom-left corner at (50, 50) of the scene.
    auto g = makeGrid(source, 30);
    g->setInertiaScrollEnabled(false);
    g->setPosition(50, 50);
    scene->addChild(g);
    EXPECT_EQ(indicesInView(g), range(0, 8));
    EXPECT_EQ(source.created, 9);
    std::vector<TableViewCell*> topRow = {g->cellAtIndex(0), g->cellAtIndex(1), g->cellAtIndex(2)};

    // Up by 200 in two moves: each move takes a row out and brings one in, so the cells that
    // left are the ones filled for the new rows and no cell is made.
    frame();
    source.log.clear();
    drag({200, 80}, {200, 280}, 2);
    EXPECT_EQ(g->getInnerContainerPosition().y, -750 + 200);
    EXPECT_EQ(indicesInView(g), range(6, 14));
    EXPECT_EQ(source.created, 9);
    EXPECT_EQ(g->getQueuedCellCount(), 0u);
    EXPECT_EQ(source.log, (std::vector<std::string>{"out 0", "out 1", "out 2", "cell 9", "cell 10", "cell 11", "out 3", "out 4",
                                                    "out 5", "cell 12", "cell 13", "cell 14"}));
    for (TableViewCell* c : topRow) EXPECT_EQ(c->getParent(), g->getInnerContainer()) << "reused, in view again";
    for (TableViewCell* c : g->getCellsInView()) EXPECT_EQ(c->getPosition(), g->offsetFromIndex(c->getIdx()));

    // A tap on the middle of the top row in view (row 2, 50 points of it showing) touches cell 7.
    frame();
    source.log.clear();
    ui_test::tap({200, 280});
    EXPECT_EQ(source.log, std::vector<std::string>{"touched 7"});
}

TEST_F(GridViewTest, AHiddenGridTakesNoTouchAndASecondFingerForgetsTheTouchedCell) {
    auto scene = runScene();
    Source source;
    auto g = makeGrid(source, 9);
    g->setPosition(50, 50);
    scene->addChild(g);
    std::vector<std::string> seen;
    struct Watch : TableViewDelegate {
        std::vector<std::string>* seen;
        void tableCellHighlight(TableView*, TableViewCell* c) override { seen->push_back("on " + std::to_string(c->getIdx())); }
        void tableCellUnhighlight(TableView*, TableViewCell* c) override { seen->push_back("off " + std::to_string(c->getIdx())); }
        void tableCellTouched(TableView*, TableViewCell* c) override { seen->push_back("touched " + std::to_string(c->getIdx())); }
    } watch;
    watch.seen = &seen;
    g->setDelegate(&watch);
    frame();

    g->setVisible(false);
    frame();
    ui_test::tap({100, 280}); // on cell 0
    EXPECT_TRUE(seen.empty()) << "a hidden grid refuses the touch";

    g->setVisible(true);
    frame();
    ui_test::began({100, 280});
    ui_test::began({300, 180}); // a second finger, on cell 5: the first touch is over
    EXPECT_EQ(seen, (std::vector<std::string>{"on 0", "off 0", "on 5"}));
    ui_test::ended({300, 180});
    EXPECT_EQ(seen.back(), "touched 5");
}
