#pragma once
// The gallery's thumbnail grid: the saved pictures, newest name first, three square thumbnails
// to a row on a GridView. It owns the list of pictures the gallery screen pages through, and
// tells the screen which picture was touched ("gallerylayer_image_selected_event", the index in
// the user-data word itself) and where (getClickPosition).
//
// Listing reads names only; thumbnails are read and decoded off the main thread when their row
// comes into view and appear when ready, and rows that leave the view give their textures up
// again (but for the last kKeptRecycled, for a finger that turns back), so a gallery of any
// size costs about one screenful of thumbnails. Their pixels live on the GPU only (a lost
// context has them read again), and the heap pages they passed through are handed back to the
// system whenever the grid comes to rest.
//
// Texture cache keys: a picture's thumbnail is cached under thumbnailPath(name) and its display
// image is expected under galleryImagePath(name), the full paths the sprites are made from.
// The layer releases both for every listed picture when it is destroyed, and for a picture it
// removes: whoever shows the display images makes their sprites from galleryImagePath.
#include <deque>
#include <string>
#include <vector>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "gallery/grid/GridView.h"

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
    // Removes the picture from the grid and the list and shows the top of the grid; its two
    // textures leave the cache. An index outside the list is ignored.
    void removeCell(int index);

    // Picture directory + "thumbnails/" + name + ".zph": the thumbnail's file and texture key.
    static std::string thumbnailPath(const std::string& name);
    // Picture directory + "gallery/" + name + ".zph": the display image's file and texture key.
    static std::string galleryImagePath(const std::string& name);

    // The order: true when b's name is smaller than a's, byte by byte (newest first).
    static bool comparePicture(const Picture& a, const Picture& b);

    gallery::GridView* getGridView() const { return grid_; }
    eng::Size getCellSize() const { return cellSize_; }
    eng::Size getThumbnailSize() const { return thumbnailSize_; }

    static constexpr float kThumbnailScale = 0.9f;
    static constexpr int kColumns = 3;
    // Thumbnails of cells that left the view stay cached this long: three rows, since a row
    // leaves on the far side as each comes back, so a finger may turn back two rows without a
    // decode, and the cache stays bounded by about a screenful.
    static constexpr size_t kKeptRecycled = 3 * kColumns;

    // --- TableViewDataSource
    long numberOfCellsInTableView(eng::ui::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::ui::TableView* table, long idx) override;
    eng::RefPtr<eng::ui::TableViewCell> tableCellAtIndex(eng::ui::TableView* table, long idx) override;
    // --- TableViewDelegate
    void tableCellTouched(eng::ui::TableView* table, eng::ui::TableViewCell* cell) override;
    void tableCellWillRecycle(eng::ui::TableView* table, eng::ui::TableViewCell* cell) override;

    // Shows the thumbnails decoded since the last frame.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    const char* getTypeName() const override { return "GalleryViewLayer"; }

protected:
    GalleryViewLayer() = default;

private:
    // A cell in view and the thumbnail it waits for or shows.
    struct Shown {
        eng::RefPtr<gallery::CustomTableViewCell> cell;
        std::string key;
        eng::RefPtr<eng::Texture2D> texture; // null when the file could not be asked for
        bool waiting = true;
    };
    // Adds the thumbnail sprite once the texture has its pixels; true when nothing is left to wait for.
    bool showIfDecoded(Shown& shown);
    void releaseOldRecycled();
    void reloadGrid(bool keepOffset = false);
    void onRendererRecreated();
    bool inView(const std::string& key) const;

    gallery::GridView* grid_ = nullptr;
    eng::Size viewSize_;
    eng::Size cellSize_;
    eng::Size thumbnailSize_;
    eng::Vec2 clickPosition_;
    std::vector<Picture> pictures_;
    std::vector<Shown> shown_;
    std::deque<std::string> recycled_; // thumbnail keys of cells that left the view, oldest first
    bool reloading_ = false;
    bool releasedSinceRest_ = false; // thumbnails left the cache since the grid last came to rest
    eng::EventDispatcher::ListenerId rendererListener_ = 0;
};
