#pragma once
// A scroll view of cells that exist only while they are in view. A data source tells the
// table how many cells there are, how large each one is and gives the cell for an index; as
// the table scrolls, cells that leave the view are taken out and queued for reuse, and the
// data source is asked for the cells that come into view (taking them from dequeueCell()
// when the queue has one). reloadData() rebuilds every cell after the data changed.
//
// Cells stand in lines along the scrolling direction: one cell per line by default, or a grid
// of setColumns() cells per line (columns of a vertical table, rows of a horizontal one), in
// which every cell has the size of cell 0. Index 0 is at the top (top-down fill order, the
// default) or at the bottom (bottom-up) of a vertical table, at the left of a horizontal one;
// in a grid, indices run across a line first. Content shorter than the view hangs from the
// top edge (top-down) or stands on the bottom edge (bottom-up).
//
// Touches that begin on a cell's plain content (not on a touchable widget inside it)
// highlight the cell; a release on the table without scrolling reports it touched, and a
// scroll unhighlights it. The placing steps are virtual, so other layouts can derive.
#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

class TableView;

class TableViewCell : public Node {
public:
    static constexpr long kInvalidIndex = -1;
    static RefPtr<TableViewCell> create();
    // The index the cell shows, kInvalidIndex while it waits in the reuse queue.
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    void reset() { idx_ = kInvalidIndex; }
    const char* getTypeName() const override { return "TableViewCell"; }

protected:
    TableViewCell() = default;

private:
    long idx_ = kInvalidIndex;
};

// The table does not own its data source or delegate; whoever outlives the other clears them.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
    virtual Size tableCellSizeForIndex(TableView* table, long idx) = 0;
    // A cell (new, or from table->dequeueCell()) filled for the index; null leaves a gap.
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, long idx) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    // The cell leaves the view for the reuse queue (or is dropped by a reload).
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableViewDidScroll(TableView* table) { (void)table; }
};

class TableView : public ScrollView {
public:
    enum class FillOrder { TopDown, BottomUp };

    // With a data source and a view size: cell positions and the content size are computed,
    // the cells come with the first reloadData().
    static RefPtr<TableView> create(TableViewDataSource* dataSource, Size viewSize);
    static RefPtr<TableView> create();
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return delegate_; }

    // Vertical or horizontal (Both and None are taken as vertical). Takes effect at the next reload.
    void setDirection(Direction direction) override;
    void setVerticalFillOrder(FillOrder order);
    FillOrder getVerticalFillOrder() const { return fillOrder_; }
    // Cells side by side across the scrolling direction (at least 1). Takes effect at the next reload.
    void setColumns(int columns) { columns_ = std::max(columns, 1); }
    int getColumns() const { return columns_; }

    // Drops every cell into the reuse queue, asks the data source again for the count and the
    // sizes, and fetches the cells in view. The view returns to the first cells unless
    // `keepOffset`, which keeps the position as far as the new content allows.
    void reloadData(bool keepOffset = false);
    // The cell showing `idx`, or null when it is not in view (or out of range).
    TableViewCell* cellAtIndex(long idx) const;
    // Asks the data source for the cell of `idx` again (when it is in view).
    void updateCellAtIndex(long idx);
    // A queued cell for the data source to fill, or null when the queue is empty.
    RefPtr<TableViewCell> dequeueCell();

    // The count of the last reload.
    long getNumberOfCells() const { return count_; }
    // The cells in view, by index.
    std::vector<TableViewCell*> getCellsInView() const;
    size_t getQueuedCellCount() const { return queue_.size(); }
    // Where the cell of `idx` stands in the inner container (its bottom-left corner).
    virtual Vec2 offsetFromIndex(long idx) const;
    // The index of the cell under a point of the inner container, or kInvalidIndex.
    virtual long indexFromOffset(Vec2 containerPoint) const;

    void setContentSize(Size size) override;
    const char* getTypeName() const override { return "TableView"; }

protected:
    TableView();
    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onInnerContainerMoved() override;

    // The placing steps, run by reloadData() (and on a change of the view's size).
    virtual void updateCellPositions();
    virtual void updateContentSize();
    // Takes cells that left the view out and fetches those that came in.
    virtual void updateVisibleCells();
    // Records the index in the cell and places it.
    virtual void setIndexForCell(long idx, TableViewCell* cell);
    // The first and last index of the lines in view; false when there are no cells.
    virtual bool visibleRange(long& first, long& last) const;

    bool vertical() const { return getDirection() != Direction::Horizontal; }
    long lineCount() const { return count_ == 0 ? 0 : (count_ + columns_ - 1) / columns_; }
    // The line holding `distance` (points from the start of the content), clamped to the lines.
    long lineAt(float distance) const;

    // Offsets of the lines from the start of the content: line i spans [i, i + 1).
    std::vector<float> linePositions_;
    Size cellSize_; // of cell 0, the size of every cell in a grid
    long count_ = 0;

private:
    void fetchCell(long idx);
    void moveCellOutOfSight(TableViewCell* cell);
    void forgetTouchedCell();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    FillOrder fillOrder_ = FillOrder::TopDown;
    int columns_ = 1;
    std::map<long, RefPtr<TableViewCell>> used_;
    std::deque<RefPtr<TableViewCell>> queue_;
    RefPtr<TableViewCell> touchedCell_;
    bool updating_ = false;
};

} // namespace eng::ui
