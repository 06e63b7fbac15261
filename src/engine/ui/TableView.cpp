// Sections: creation and settings; the placing steps (lines, content size, index and offset);
// the cells in view and the reuse queue; touches on cells.
#include "engine/ui/TableView.h"

namespace eng::ui {

RefPtr<TableViewCell> TableViewCell::create() { return RefPtr<TableViewCell>::adopt(new TableViewCell()); }

TableView::TableView() { ScrollView::setDirection(Direction::Vertical); }
TableView::~TableView() = default;

RefPtr<TableView> TableView::create() { return RefPtr<TableView>::adopt(new TableView()); }

RefPtr<TableView> TableView::create(TableViewDataSource* dataSource, Size viewSize) {
    auto t = create();
    t->setDataSource(dataSource);
    // count_ is still 0 here, so no cell is fetched. The view size has to be set before
    // updateContentSize, which uses it for the side across the scrolling direction when there is
    // one cell per line.
    t->setContentSize(viewSize);
    t->updating_ = true; // no cells before the first reload
    t->updateCellPositions();
    t->updateContentSize();
    t->updating_ = false;
    return t;
}

void TableView::setDirection(Direction direction) {
    ScrollView::setDirection(direction == Direction::Horizontal ? Direction::Horizontal : Direction::Vertical);
}

void TableView::setVerticalFillOrder(FillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    // Cells already in view are only moved to their mirrored places, without asking the data
    // source. The container stays where it is, so other indices may now be in view, which the next
    // call settles.
    for (auto& [idx, cell] : used_) setIndexForCell(idx, cell.get());
    updateVisibleCells();
}

void TableView::setContentSize(Size size) {
    // Resizing may move the inner container and so call updateVisibleCells through
    // onInnerContainerMoved. The flag holds that back until the content size and the cell
    // positions agree again. The content size comes before the cells, since top-down offsets are
    // measured from the inner height.
    updating_ = true;
    ScrollView::setContentSize(size);
    if (!linePositions_.empty()) updateContentSize();
    for (auto& [idx, cell] : used_) setIndexForCell(idx, cell.get());
    updating_ = false;
    updateVisibleCells();
}

// ---- Placing ----

void TableView::updateCellPositions() {
    // The count is cached until the next reload, and a negative one is taken as 0. The size of
    // cell 0 is asked for only if there is a cell 0.
    count_ = dataSource_ ? std::max(0L, dataSource_->numberOfCellsInTableView(this)) : 0;
    cellSize_ = count_ > 0 ? dataSource_->tableCellSizeForIndex(this, 0) : Size();
    long lines = lineCount();
    // One entry more than there are lines, the last being the total length: cells 30, 40 and 50
    // high give 0, 30, 70, 120. Each line's extent is then the difference of two neighbours.
    linePositions_.assign(size_t(lines + 1), 0);
    float cursor = 0;
    for (long line = 0; line < lines; ++line) {
        linePositions_[size_t(line)] = cursor;
        // One cell per line: each its own size; a grid: all the size of cell 0.
        Size s = columns_ == 1 && line > 0 ? dataSource_->tableCellSizeForIndex(this, line) : cellSize_;
        cursor += vertical() ? s.height : s.width;
    }
    linePositions_[size_t(lines)] = cursor;
}

void TableView::updateContentSize() {
    Size view = getContentSize();
    float total = linePositions_.empty() ? 0 : linePositions_.back();
    if (vertical()) setInnerContainerSize({columns_ > 1 ? float(columns_) * cellSize_.width : view.width, total});
    else setInnerContainerSize({total, columns_ > 1 ? float(columns_) * cellSize_.height : view.height});
}

Vec2 TableView::offsetFromIndex(long idx) const {
    // The size check covers a column count changed since the last reload. Ten cells in 5 columns
    // have 3 entries, but 1 column would need 11, so the origin is returned instead of reading
    // past the end.
    if (idx < 0 || idx >= count_ || linePositions_.size() < size_t(lineCount() + 1)) return {};
    long line = idx / columns_;
    float across = float(idx % columns_);
    float start = linePositions_[size_t(line)], extent = linePositions_[size_t(line + 1)] - start;
    Size inner = getInnerContainerSize();
    bool topDown = fillOrder_ == FillOrder::TopDown;
    // y grows upwards, so top-down subtracts the line's far edge from the inner height. In a
    // content 120 high, a line that starts at 30 and is 40 high gets y = 120 - 30 - 40 = 50.
    if (vertical()) return {across * cellSize_.width, topDown ? inner.height - start - extent : start};
    return {start, topDown ? inner.height - (across + 1) * cellSize_.height : across * cellSize_.height};
}

long TableView::indexFromOffset(Vec2 p) const {
    if (count_ == 0 || linePositions_.size() < 2) return TableViewCell::kInvalidIndex;
    Size inner = getInnerContainerSize();
    bool topDown = fillOrder_ == FillOrder::TopDown;
    // The reverse of offsetFromIndex: the point becomes a distance along the lines and one across
    // them. In a top-down content 120 high, y = 60 is 60 from the start, which falls in the line
    // from 30 to 70.
    float along = vertical() ? (topDown ? inner.height - p.y : p.y) : p.x;
    float across = vertical() ? p.x : (topDown ? inner.height - p.y : p.y);
    float acrossSize = vertical() ? cellSize_.width : cellSize_.height;
    // Rejected here because lineAt clamps, and would report the last line for a point past the
    // end.
    if (along < 0 || along >= linePositions_.back()) return TableViewCell::kInvalidIndex;
    long line = lineAt(along);
    long column = 0;
    if (columns_ > 1) {
        if (across < 0 || acrossSize <= 0) return TableViewCell::kInvalidIndex;
        column = long(across / acrossSize);
        if (column >= columns_) return TableViewCell::kInvalidIndex;
    }
    long idx = line * columns_ + column;
    return idx < count_ ? idx : TableViewCell::kInvalidIndex;
}

long TableView::lineAt(float distance) const {
    long lines = lineCount();
    if (lines == 0) return 0;
    auto it = std::upper_bound(linePositions_.begin(), linePositions_.begin() + lines, distance);
    long line = long(it - linePositions_.begin()) - 1;
    return std::clamp(line, 0L, lines - 1);
}

void TableView::setIndexForCell(long idx, TableViewCell* cell) {
    // offsetFromIndex gives the bottom-left corner, so the anchor has to be there too.
    cell->setAnchorPoint({0, 0});
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
}

// ---- Cells in view ----

bool TableView::visibleRange(long& first, long& last) const {
    if (count_ == 0 || linePositions_.size() < size_t(lineCount() + 1)) return false;
    Size view = getContentSize(), inner = getInnerContainerSize();
    Vec2 pos = getInnerContainerPosition();
    float from, to; // distances from the start of the content
    if (!vertical()) {
        from = -pos.x, to = -pos.x + view.width;
    } else if (fillOrder_ == FillOrder::TopDown) {
        // With an inner height of 1000 and a view of 300, y = -700 shows 0 to 300, the first
        // lines, and y = 0 shows 700 to 1000, the last.
        from = inner.height + pos.y - view.height, to = inner.height + pos.y;
    } else {
        from = -pos.y, to = -pos.y + view.height;
    }
    // A line that only touches the far edge is not in view.
    long firstLine = lineAt(from), lastLine = std::max(lineAt(to - 0.01f), firstLine);
    first = firstLine * columns_;
    last = std::min(count_ - 1, (lastLine + 1) * columns_ - 1);
    return true;
}

void TableView::updateVisibleCells() {
    if (updating_) return;
    RefPtr<TableView> keep(this);
    long first = 0, last = -1;
    if (!visibleRange(first, last)) {
        // Walks a copy, because moveCellOutOfSight erases from used_.
        for (auto& [idx, cell] : std::map<long, RefPtr<TableViewCell>>(used_)) moveCellOutOfSight(cell.get());
        return;
    }
    // Called on every pass that has cells, so also after a reload or a resize, not only on a
    // scroll.
    if (delegate_) delegate_->tableViewDidScroll(this);
    // Out first, so the cells coming in can reuse them.
    for (auto& [idx, cell] : std::map<long, RefPtr<TableViewCell>>(used_))
        if (idx < first || idx > last) moveCellOutOfSight(cell.get());
    // An index for which the data source returned null is not in used_, so it is asked for again
    // on the next pass.
    for (long idx = first; idx <= last; ++idx)
        if (!used_.count(idx)) fetchCell(idx);
}

void TableView::fetchCell(long idx) {
    if (!dataSource_ || idx < 0 || idx >= count_) return;
    // The old cell is queued first, so the data source can dequeue it for the same index.
    if (auto it = used_.find(idx); it != used_.end()) moveCellOutOfSight(it->second.get());
    RefPtr<TableViewCell> cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) return;
    // A data source may hand back a cell without dequeuing it, or one still shown elsewhere.
    if (auto q = std::find(queue_.begin(), queue_.end(), cell); q != queue_.end()) queue_.erase(q);
    // used_ is keyed by index, so a cell that moves to a new index must lose its old entry, or two
    // indices would claim it.
    for (auto it = used_.begin(); it != used_.end(); ++it)
        if (it->second == cell) {
            used_.erase(it);
            break;
        }
    setIndexForCell(idx, cell.get());
    used_[idx] = cell;
    Panel* inner = getInnerContainer();
    if (cell->getParent() != inner) {
        if (cell->getParent()) cell->removeFromParent();
        inner->addChild(cell);
    }
}

void TableView::updateCellAtIndex(long idx) {
    long first = 0, last = -1;
    // An index in view without a cell passes as well, so a gap left by a null can be filled.
    if (!used_.count(idx) && !(visibleRange(first, last) && idx >= first && idx <= last)) return;
    fetchCell(idx);
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    RefPtr<TableViewCell> keep(cell);
    // The delegate comes first, while the cell still has its index and parent. reset() must wait
    // until the used_ lookup below, which needs that index.
    if (delegate_) delegate_->tableCellWillRecycle(this, cell);
    if (touchedCell_ == cell) forgetTouchedCell();
    if (auto it = used_.find(cell->getIdx()); it != used_.end() && it->second == cell) used_.erase(it);
    queue_.push_back(keep);
    cell->reset();
    cell->removeFromParent();
}

RefPtr<TableViewCell> TableView::dequeueCell() {
    if (queue_.empty()) return {};
    RefPtr<TableViewCell> cell = queue_.front();
    // The queue gives up its reference, so the caller now has to keep the cell.
    queue_.pop_front();
    return cell;
}

TableViewCell* TableView::cellAtIndex(long idx) const {
    auto it = used_.find(idx);
    return it == used_.end() ? nullptr : it->second.get();
}

std::vector<TableViewCell*> TableView::getCellsInView() const {
    std::vector<TableViewCell*> cells;
    for (auto& [idx, cell] : used_) cells.push_back(cell.get());
    return cells;
}

void TableView::reloadData(bool keepOffset) {
    RefPtr<TableView> keep(this);
    forgetTouchedCell();
    updating_ = true;
    for (auto& [idx, cell] : std::map<long, RefPtr<TableViewCell>>(used_)) moveCellOutOfSight(cell.get());
    updateCellPositions();
    updateContentSize();
    stopAutoScroll();
    // A vertical top-down table starts at the lowest y, where the top of the content is in view;
    // the others start at the origin.
    Vec2 start = vertical() && fillOrder_ == FillOrder::TopDown ? Vec2(0, getMinInnerContainerPosition().y) : Vec2();
    setInnerContainerPosition(keepOffset ? clampToEnds(getInnerContainerPosition()) : start);
    updating_ = false;
    updateVisibleCells();
}

void TableView::onInnerContainerMoved() { updateVisibleCells(); }

// ---- Touches ----

void TableView::forgetTouchedCell() {
    if (!touchedCell_) return;
    // Cleared before the delegate is told, so a nested call from the delegate finds nothing and
    // the cell is unhighlighted once.
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    touchedCell_ = nullptr;
    if (delegate_) delegate_->tableCellUnhighlight(this, cell.get());
}

bool TableView::onTouchBegan(const Touch& touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    RefPtr<TableView> keep(this);
    forgetTouchedCell();
    long idx = indexFromOffset(getInnerContainer()->convertToNodeSpace(touch.location));
    if (TableViewCell* cell = cellAtIndex(idx)) {
        touchedCell_ = cell;
        if (delegate_) delegate_->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(const Touch& touch) {
    RefPtr<TableView> keep(this);
    ScrollView::onTouchMoved(touch);
    // Only onTouchBegan sets touchedCell_, so a cell dropped here cannot be tapped later in the
    // same touch.
    if (isScrolling() || !isTouching()) forgetTouchedCell();
}

void TableView::onTouchEnded(const Touch& touch) {
    RefPtr<TableView> keep(this);
    bool tapped = isTouching() && !isScrolling();
    // Taken out before the base handler runs, so a cell recycled during it is not unhighlighted a
    // second time. `tapped` is read early because that handler may change the touch state.
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    touchedCell_ = nullptr;
    ScrollView::onTouchEnded(touch);
    if (!cell) return;
    if (delegate_) delegate_->tableCellUnhighlight(this, cell.get());
    // The unhighlight handler may have reloaded the table or cleared the delegate; a cell no
    // longer in the container is not reported.
    if (tapped && hitTest(touch.location) && cell->getParent() == getInnerContainer() && delegate_)
        delegate_->tableCellTouched(this, cell.get());
}

void TableView::onTouchCancelled(const Touch& touch) {
    RefPtr<TableView> keep(this);
    ScrollView::onTouchCancelled(touch);
    forgetTouchedCell();
}

} // namespace eng::ui
