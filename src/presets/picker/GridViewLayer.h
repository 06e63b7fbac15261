#pragma once
// The effect picker on the preset editor's film, FX and border pages: every effect of one
// kind as a grid of icons, four to a row, scrolling vertically. An effect the user has not
// picked yet wears the "new" badge; the chosen one is framed. A touch on an icon sends the
// kind's event (app/events/Events.h) with the cell's position in the user-data word, the
// position in the list the layer was filled from, and then moves the frame there.
//
// Only the rows in view have cells; a cell is built afresh each time it comes into view, and
// one built at the framed position is framed again, so the choice stays marked after scrolling.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "gallery/grid/GridView.h"
#include "storage/db/Records.h"

class GridViewLayer : public eng::Layer, public eng::ui::TableViewDataSource, public eng::ui::TableViewDelegate {
public:
    // Chooses the event a touch sends.
    enum class Kind : int32_t { Films = 0, Fx = 1, Borders = 2 };

    // One per cell, in the order of the effect list the layer was filled from.
    struct GridEntry {
        int32_t id = 0;
        std::string iconPath; // the icon directory + the record's file name
        bool isNew = false;
    };

    // Empty: no entries, zero sizes, films, the frame at position 0.
    static eng::RefPtr<GridViewLayer> create();
    ~GridViewLayer() override;

    // Append one entry per record in list order and set the kind. Each layer is filled once,
    // before initGridView.
    void initGridViewFilm(const std::vector<Film>& films);
    void initGridViewFx(const std::vector<Fx>& fx);
    void initGridViewBorder(const std::vector<Border>& borders);

    // Builds the grid filling width x height at the layer's origin: cells a quarter of the
    // width square, icons 0.9 of a cell, the top row first. `selected` is the framed position.
    void initGridView(float width, float height, int32_t selected);
    // Moves the frame to the cell at `position`; cells out of view are skipped, and the frame
    // appears on that cell when it is built.
    void updateSelectedCell(int32_t position);
    // Rebuilds every cell.
    void reloadData();

    gallery::GridView* getGridView() const { return grid_.get(); }
    const std::vector<GridEntry>& getEntries() const { return entries_; }
    Kind getKind() const { return kind_; }
    int32_t getSelectedPosition() const { return selectedPosition_; }
    eng::Size getCellSize() const { return cellSize_; }
    eng::Size getImageSize() const { return imageSize_; }

    // The grid's questions and touches.
    long numberOfCellsInTableView(eng::ui::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::ui::TableView* table, long idx) override;
    eng::RefPtr<eng::ui::TableViewCell> tableCellAtIndex(eng::ui::TableView* table, long idx) override;
    void tableCellTouched(eng::ui::TableView* table, eng::ui::TableViewCell* cell) override;

    const char* getTypeName() const override { return "GridViewLayer"; }

private:
    GridViewLayer() = default;
    template <class Record>
    void append(const std::vector<Record>& records, Kind kind);
    // Icons, badges and frames: the image size, centred in the cell, under `name`.
    void placeImage(eng::Node* cell, eng::RefPtr<eng::Sprite> image, const char* name) const;
    void addFrame(eng::Node* cell);

    eng::RefPtr<gallery::GridView> grid_;
    eng::Size viewSize_;
    eng::Size cellSize_;
    eng::Size imageSize_;
    float imageFactor_ = 0.9f;
    int32_t selectedPosition_ = 0;
    Kind kind_ = Kind::Films;
    std::vector<GridEntry> entries_;
};
