// Sections: creation; the grid arithmetic; touches; the placing steps that replace the table view's.
#include "gallery/grid/GridView.h"

#include <algorithm>
#include <cmath>

using namespace eng;
using namespace eng::ui;

namespace gallery {

namespace {
// Rounds up for a count that is not negative: 10 cells in 3 columns give (10 + 3 - 1) / 3 = 4
// rows. A divisor of 0 gives 0, so a grid without columns does not divide by zero.
long ceilDiv(long a, long b) { return b <= 0 ? 0 : (a + b - 1) / b; }
} // namespace

GridView::GridView() {
    setVerticalFillOrder(FillOrder::BottomUp);
    setDirection(Direction::Vertical);
}

RefPtr<GridView> GridView::create() { return RefPtr<GridView>::adopt(new GridView()); }

RefPtr<GridView> GridView::create(TableViewDataSource* dataSource, Size viewSize) {
    auto g = create();
    g->setDataSource(dataSource);
    // The view size first, so the content is sized against it; no cells before the first reload.
    g->ScrollView::setContentSize(viewSize);
    // Rows and columns are still 0 here, so these calls record the cell count and size and fill
    // the positions with zeros; real positions need a further pass once columns or rows are set.
    g->updateCellPositions();
    g->updateContentSize();
    return g;
}

// ---- Grid arithmetic ----

long GridView::rowOfIndex(long idx) const {
    // A vertical grid fills across first: with 3 columns, index 7 is row 7 / 3 = 2, column 7 % 3 =
    // 1. A horizontal grid fills down first, so with 3 rows the same index is row 1, column 2.
    if (vertical()) return columns_ > 0 ? idx / columns_ : 0;
    return rows_ > 0 ? idx % rows_ : 0;
}

long GridView::colOfIndex(long idx) const {
    if (vertical()) return columns_ > 0 ? idx % columns_ : 0;
    return rows_ > 0 ? idx / rows_ : 0;
}

long GridView::maxRowIdx() const {
    // Gives -1 when no rows are set, which is why rowFromOffset raises the upper bound to 0 before
    // it clamps.
    if (!vertical()) return rows_ - 1;
    return count_ < columns_ ? 0 : ceilDiv(count_, columns_) - 1;
}

long GridView::maxColIdx() const {
    if (vertical()) return columns_ - 1;
    return count_ < rows_ ? 0 : ceilDiv(count_, rows_) - 1;
}

long GridView::gridHeight() const {
    return long(std::max(cellSize_.height * float(ceilDiv(count_, columns_)), getContentSize().height));
}

long GridView::rowFromOffset(Vec2 point) const {
    if (cellSize_.height <= 0) return 0;
    // The point's y counts upwards while rows count down from the top: with a height of 400 and
    // cells 100 high, y = 350 gives 50 / 100, row 0.
    long row = long((float(gridHeight()) - point.y) / cellSize_.height);
    return std::clamp(row, 0L, std::max(0L, maxRowIdx()));
}

long GridView::colFromOffset(Vec2 point) const {
    if (cellSize_.width <= 0) return 0;
    return std::clamp(long(point.x / cellSize_.width), 0L, std::max(0L, maxColIdx()));
}

// ---- Touches ----

bool GridView::onTouchBegan(const Touch& touch) {
    if (!isVisible()) return false;
    return TableView::onTouchBegan(touch);
}

// ---- Placing ----

void GridView::refreshSizeAndCount() {
    TableViewDataSource* source = getDataSource();
    count_ = source ? std::max(0L, source->numberOfCellsInTableView(this)) : 0;
    cellSize_ = source ? source->tableCellSizeForIndex(this, 0) : Size();
}

void GridView::updateCellPositions() {
    refreshSizeAndCount();
    // The table view re-sizes the content on a change of the view's size only once it has lines.
    linePositions_.assign(1, 0);
    // Filled before the early return, so the vector has one entry per cell even when nothing is
    // laid out.
    cellPositions_.assign(size_t(count_), Vec2());
    if ((rows_ == 0 && columns_ == 0) || count_ == 0) return;
    for (long i = 0; i < count_; ++i)
        cellPositions_[size_t(i)] = {float(colOfIndex(i)) * cellSize_.width, float(rowOfIndex(i)) * cellSize_.height};
}

void GridView::updateContentSize() {
    refreshSizeAndCount();
    if (rows_ == 0 && columns_ == 0) return;
    Size view = getContentSize(), content;
    if (count_ > 0 && vertical())
        content = {cellSize_.width * float(columns_), std::max(view.height, cellSize_.height * float(ceilDiv(count_, columns_)))};
    else if (count_ > 0)
        content = {std::max(view.width, cellSize_.width * float(ceilDiv(count_, rows_))), cellSize_.height * float(rows_)};
    setInnerContainerSize(content);
    // The scroll position is set on the first sizing and after a change of direction; other calls
    // skip this, so that refreshing the content does not throw the user back to the start.
    if (!sized_ || sizedDirection_ != getDirection()) {
        setInnerContainerPosition(vertical() ? Vec2(0, getMinInnerContainerPosition().y) : Vec2());
        sized_ = true, sizedDirection_ = getDirection();
    }
}

Vec2 GridView::offsetFromIndex(long idx) const {
    if (idx < 0 || size_t(idx) >= cellPositions_.size()) return {};
    Vec2 p = cellPositions_[size_t(idx)];
    // A cell's origin is its bottom edge, so its own height comes off as well: in content 400
    // high, row 0 of cells 100 high starts at 400 - 0 - 100 = 300.
    if (topDown()) p.y = getInnerContainerSize().height - p.y - cellSize_.height;
    return p;
}

long GridView::indexFromOffset(Vec2 p) const {
    if (count_ == 0 || cellSize_.width <= 0 || cellSize_.height <= 0) return TableViewCell::kInvalidIndex;
    // Only mirrored, without the cell height, because this is a point and not a cell's origin.
    if (topDown()) p.y = getInnerContainerSize().height - p.y;
    long idx = vertical() ? long(p.x / cellSize_.width) + columns_ * long(p.y / cellSize_.height)
                          : long(p.y / cellSize_.height) + rows_ * long(p.x / cellSize_.width);
    if (idx < 0) return 0;
    return idx < count_ ? idx : TableViewCell::kInvalidIndex;
}

bool GridView::visibleRange(long& first, long& last) const {
    // On false, first and last are left unset and must not be read.
    if (count_ == 0 || columns_ <= 0 || cellSize_.height <= 0) return false;
    float oy = getInnerContainerPosition().y, h = float(gridHeight());
    float viewHeight = getContentSize().height / getInnerContainer()->getScaleY();
    long maxRow = maxRowIdx();
    // Example: 4 rows of 100, a view 200 high and oy = -200 give bottom (-200 + 400) / 100 = 2 and
    // top (-200 - 200 + 400) / 100 = 0, so rows 0 to 2 are kept.
    long bottom = std::clamp(long((oy + h) / cellSize_.height), 0L, maxRow);
    long top = std::clamp(long((oy - viewHeight + h) / cellSize_.height), 0L, maxRow);
    long firstRow = top, lastRow = bottom;
    if (!topDown()) // rows count up from the content's bottom edge instead
        firstRow = std::clamp(long(-oy / cellSize_.height), 0L, maxRow),
        lastRow = std::clamp(long((viewHeight - oy) / cellSize_.height), 0L, maxRow);
    first = firstRow * columns_;
    // The last row may be only partly filled, so its end is cut to the last cell.
    last = std::min(count_ - 1, lastRow * columns_ + columns_ - 1);
    return true;
}

} // namespace gallery
