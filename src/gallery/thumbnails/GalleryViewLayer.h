#pragma once
// The gallery's thumbnail grid: the saved pictures, newest name first, three square thumbnails
// to a row on a GridView. It owns the list of pictures the gallery screen pages through, and
// tells the screen which picture was touched ("gallerylayer_image_selected_event", the index in
// the user-data word itself) and where (getClickPosition).
//
// Listing reads names only; thumbnails are decoded off the main thread when their row comes
// into view and appear when ready, and rows that leave the view give their textures up again,
// so a gallery of any size costs about one screenful of thumbnails.
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"

namespace gallery {
class GridView;
}

class GalleryViewLayer : public eng::Layer, public eng::ui::TableViewDataSource, public eng::ui::TableViewDelegate {
public:
    // One saved picture: the name its three files share ("IMG_20240305_140709").
    struct Picture {
        std::string name;
    };

    static eng::RefPtr<GalleryViewLayer> create();
    ~GalleryViewLayer() override;

    // Lists picture directory + "thumbnails/" and sorts the list; false, with the list empty,
    // when the directory does not exist. Files the saving step had not finished (their
    // temporary names) are not pictures.
    bool initImageList();
    // Builds the grid for a view of that size (three columns, square cells of width / 3,
    // thumbnails at 0.9 of a cell). The third argument has no effect. Returns true.
    bool initGridView(float width, float height, int unused);

    // The name of the picture at that index of the sorted list; the index must be valid.
    const std::string& getPicture(int index) const;
    int getImageListMax() const;
    // The world position recorded at the last cell touch.
    eng::Vec2 getClickPosition() const { return clickPosition_; }
    // Removes the picture from the grid and the list and shows the top of the grid.
    void removeCell(int index);

    // The order: true when b's name is smaller than a's, byte by byte (newest first).
    static bool comparePicture(const Picture& a, const Picture& b);

    gallery::GridView* getGridView() const { return grid_; }
    eng::Size getCellSize() const { return cellSize_; }
    eng::Size getThumbnailSize() const { return thumbnailSize_; }

    static constexpr float kThumbnailScale = 0.9f;
    static constexpr int kColumns = 3;

    // --- TableViewDataSource
    long numberOfCellsInTableView(eng::ui::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::ui::TableView* table, long idx) override;
    eng::RefPtr<eng::ui::TableViewCell> tableCellAtIndex(eng::ui::TableView* table, long idx) override;
    // --- TableViewDelegate
    void tableCellTouched(eng::ui::TableView* table, eng::ui::TableViewCell* cell) override;

    const char* getTypeName() const override { return "GalleryViewLayer"; }

protected:
    GalleryViewLayer() = default;

private:
    gallery::GridView* grid_ = nullptr;
    eng::Size viewSize_;
    eng::Size cellSize_;
    eng::Size thumbnailSize_;
    eng::Vec2 clickPosition_;
    std::vector<Picture> pictures_;
};
