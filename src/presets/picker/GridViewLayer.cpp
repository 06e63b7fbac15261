/*
 * Shows films, effects or borders as a scrolling grid of icons and reports which one is touched.
 * The records are first turned into entries, then initGridView works out the sizes and builds a
 * grid that has this layer as both data source and delegate, so the entries must be filled in
 * before it. The grid asks back for cells as it needs them. A touch sends the event of the layer's
 * kind with the cell's position, then moves the selection frame. Positions are indexes into the
 * entries, not record ids.
 */
#include "presets/picker/GridViewLayer.h"

#include "app/events/Events.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "storage/files/FileManager.h"

using namespace eng;
using namespace eng::ui;

namespace {
// Goes with the share of the width below: 4 x 0.25 fills the row exactly, so change both together.
constexpr int kColumns = 4;
constexpr float kCellShareOfWidth = 0.25f;
constexpr const char* kBadgeFile = "new.webp"; // in the icon directory
constexpr const char* kFrameName = "preset_frame.png";
// The sheet of the editor's layouts that holds the frame, for a layer shown without them.
constexpr const char* kFrameSheet = "edit.json";
// updateSelectedCell finds the frame in a cell by this name in order to remove it.
constexpr const char* kFrameChild = "select";

const char* eventOf(GridViewLayer::Kind kind) {
    switch (kind) {
    case GridViewLayer::Kind::Films: return events::kSelectlayerFilmSelectedEvent;
    case GridViewLayer::Kind::Fx: return events::kSelectlayerFxSelectedEvent;
    case GridViewLayer::Kind::Borders: return events::kSelectlayerBorderSelectedEvent;
    }
    // Reached only by a value outside the enum; it keeps the function returning something.
    return events::kSelectlayerFilmSelectedEvent;
}
} // namespace

RefPtr<GridViewLayer> GridViewLayer::create() { return RefPtr<GridViewLayer>::adopt(new GridViewLayer()); }

GridViewLayer::~GridViewLayer() {
    // The grid keeps plain pointers to the layer; someone may still hold the grid.
    if (grid_) grid_->setDataSource(nullptr), grid_->setDelegate(nullptr);
}

template <class Record>
void GridViewLayer::append(const std::vector<Record>& records, Kind kind) {
    const std::string icons = FileManager::getInstance().getIconPath();
    // Entries are added in the order of the records, so a touched position is also the index in
    // the caller's list. Nothing is cleared first, and kind_ holds for the whole layer, so fill a
    // layer with one kind.
    for (const Record& r : records) entries_.push_back({r.id, icons + r.filename, r.isNew});
    kind_ = kind;
}

void GridViewLayer::initGridViewFilm(const std::vector<Film>& films) { append(films, Kind::Films); }
void GridViewLayer::initGridViewFx(const std::vector<Fx>& fx) { append(fx, Kind::Fx); }
void GridViewLayer::initGridViewBorder(const std::vector<Border>& borders) { append(borders, Kind::Borders); }

void GridViewLayer::initGridView(float width, float height, int32_t selected) {
    // Set before reloadData below, because building the cells compares their index with it. It is
    // a position, despite records having ids.
    selectedPosition_ = selected;
    viewSize_ = {width, height};
    cellSize_ = {width * kCellShareOfWidth, width * kCellShareOfWidth};
    // With a width of 400 and a factor of 0.9, cells are 100 x 100 and images 90 x 90.
    imageSize_ = {cellSize_.width * imageFactor_, cellSize_.height * imageFactor_};
    if (grid_) { // built again: the old grid goes
        grid_->setDataSource(nullptr), grid_->setDelegate(nullptr);
        grid_->removeFromParent();
    }
    grid_ = gallery::GridView::create(this, viewSize_);
    grid_->setPosition(0, 0);
    grid_->setAnchorPoint({0, 0});
    grid_->setBounceEnabled(false);
    grid_->setDirection(ScrollView::Direction::Vertical);
    grid_->setVerticalFillOrder(TableView::FillOrder::TopDown);
    grid_->setColumns(kColumns);
    grid_->setDelegate(this);
    addChild(grid_);
    grid_->reloadData();
}

void GridViewLayer::reloadData() {
    if (grid_) grid_->reloadData();
}

void GridViewLayer::placeImage(Node* cell, RefPtr<Sprite> image, const char* name) const {
    // Lets callers pass on a sprite that could not be created without checking it.
    if (!image) return;
    image->setAnchorPoint({0, 0});
    // Centres the image in its cell: a 90 wide image in a 100 wide cell starts at 5.
    image->setPosition((cellSize_.width - imageSize_.width) / 2, (cellSize_.height - imageSize_.height) / 2);
    image->setContentSize(imageSize_);
    image->setName(name);
    cell->addChild(image);
}

long GridViewLayer::numberOfCellsInTableView(TableView*) { return long(entries_.size()); }

Size GridViewLayer::tableCellSizeForIndex(TableView*, long) { return cellSize_; }

RefPtr<TableViewCell> GridViewLayer::tableCellAtIndex(TableView* table, long idx) {
    // Every cell is built afresh, so the ones the grid queued for reuse would only pile up
    // as the user scrolls.
    while (table->dequeueCell()) {
    }
    if (idx < 0 || size_t(idx) >= entries_.size()) return nullptr;
    const GridEntry& entry = entries_[size_t(idx)];
    RefPtr<gallery::CustomTableViewCell> cell = gallery::CustomTableViewCell::create();
    cell->setAnchorPoint({0, 0});
    cell->setContentSize(cellSize_);
    // Named by record id, while selection and events go by position.
    cell->setName(std::to_string(entry.id));
    // An icon that cannot be loaded leaves the cell empty; it takes touches all the same.
    placeImage(cell.get(), Sprite::create(entry.iconPath), "icon");
    if (entry.isNew) placeImage(cell.get(), Sprite::create(FileManager::getInstance().getIconPath() + kBadgeFile), "new");
    // A selected cell that scrolls out and is built again gets its frame back here.
    if (idx == selectedPosition_) addFrame(cell.get());
    return cell;
}

void GridViewLayer::addFrame(Node* cell) {
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    // The sheet is loaded only when the frame is missing and the sheet is not in yet, so a sheet
    // lacking the frame is not read again for every cell.
    if (!frames.getSpriteFrame(kFrameName) && !frames.isSheetLoaded(kFrameSheet)) frames.addSpriteFramesWithFile(kFrameSheet);
    placeImage(cell, Sprite::createWithSpriteFrameName(kFrameName), kFrameChild);
}

void GridViewLayer::updateSelectedCell(int32_t position) {
    if (grid_) {
        // The new position is cleared too, so touching the selected cell again does not stack a
        // second frame on it. A cell the grid does not currently have is skipped.
        for (long at : {long(selectedPosition_), long(position)})
            if (TableViewCell* cell = grid_->cellAtIndex(at))
                if (Node* frame = cell->getChildByName(kFrameChild)) frame->removeFromParent();
        if (TableViewCell* cell = grid_->cellAtIndex(position)) addFrame(cell);
    }
    // Recorded even without a grid or a cell, so that tableCellAtIndex frames the right one when
    // it is built.
    selectedPosition_ = position;
}

void GridViewLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    RefPtr<GridViewLayer> keep(this); // the editor hears the event first and may close its page
    // Read before the event goes out, since a listener may change the grid and the cell with it.
    const long position = cell->getIdx();
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(eventOf(kind_), events::numberPayload(position));
    updateSelectedCell(int32_t(position));
}
