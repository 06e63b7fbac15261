#pragma once
// The table view with its lines replaced by a grid of equal cells: the gallery's thumbnails
// and the effect picker. Every cell has the size the data source gives for index 0; index 0
// is at the top-left with top-down filling, indices run across a row, then row by row down.
// Only the cells of the rows in view exist; the table view's reuse queue, reload, data source
// and delegate serve unchanged. Horizontal grids (a fixed number of rows) are laid out and
// sized, but their cells in view are decided as the vertical grid's.
#include <vector>

#include "engine/ui/TableView.h"

namespace gallery {

// The cells of the grids: the table's cell, drawn as a plain node (only its children show).
class CustomTableViewCell : public eng::ui::TableViewCell {
public:
    static eng::RefPtr<CustomTableViewCell> create() {
        return eng::RefPtr<CustomTableViewCell>::adopt(new CustomTableViewCell());
    }
    const char* getTypeName() const override { return "CustomTableViewCell"; }

protected:
    CustomTableViewCell() = default;
};

class GridView : public eng::ui::TableView {
public:
    using TableViewDataSource = eng::ui::TableViewDataSource;

    // Positions and content size are computed at once; the cells come with the first reload.
    // The fill order starts bottom-up: owners set it, and the columns, before reloading.
    static eng::RefPtr<GridView> create(TableViewDataSource* dataSource, eng::Size viewSize);
    static eng::RefPtr<GridView> create();

    // Hide the table view's setter (which keeps at least one column): a grid with neither
    // rows nor columns lays nothing out. Take effect at the next reload.
    void setColumns(int columns) { columns_ = columns; }
    int getColumns() const { return columns_; }
    void setRows(int rows) { rows_ = rows; }
    int getRows() const { return rows_; }

    long rowOfIndex(long idx) const;
    long colOfIndex(long idx) const;
    long maxRowIdx() const;
    long maxColIdx() const;
    // The row and column under a point of the container, clamped to the grid.
    long rowFromOffset(eng::Vec2 point) const;
    long colFromOffset(eng::Vec2 point) const;

    // The origin of each cell in the grid's own layout (y from the bottom, before turning over).
    const std::vector<eng::Vec2>& getCellPositions() const { return cellPositions_; }
    eng::Vec2 offsetFromIndex(long idx) const override;
    // A negative index is taken as cell 0; a point past the last cell hits none.
    long indexFromOffset(eng::Vec2 containerPoint) const override;

    const char* getTypeName() const override { return "GridView"; }

protected:
    GridView();
    // The grid asks only whether it is shown itself; whether its parents are is the scroll
    // view's to decide.
    bool onTouchBegan(const eng::Touch& touch) override;
    void updateCellPositions() override;
    void updateContentSize() override;
    bool visibleRange(long& first, long& last) const override;

private:
    void refreshSizeAndCount();
    bool topDown() const { return getVerticalFillOrder() == FillOrder::TopDown; }
    // The integer height the rows are measured down from: the content's, or the view's when taller.
    long gridHeight() const;

    std::vector<eng::Vec2> cellPositions_;
    int rows_ = 0;
    int columns_ = 0;
    bool sized_ = false; // a direction has been sized since the last reload
    Direction sizedDirection_ = Direction::Vertical;
};

} // namespace gallery
