// Sections: listing and order; building the grid; cells and their thumbnails (made, shown when
// decoded, given up when recycled); touches and removal.
#include "gallery/thumbnails/GalleryViewLayer.h"

#include <algorithm>
#include <cstdint>

#include "app/events/Events.h"
#include "engine/base/Memory.h"
#include "engine/device/Device.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Director.h"
#include "storage/files/FileManager.h"

using namespace eng;
using namespace eng::ui;
using gallery::CustomTableViewCell;
using gallery::GridView;

namespace {
constexpr float kVibrationSeconds = 0.02f;
constexpr const char* kThumbnailDir = "thumbnails/";
constexpr const char* kGalleryDir = "gallery/";
constexpr const char* kExtension = ".zph";
// The picture file's name without its extension and dot.
constexpr size_t kExtensionLength = 4;
} // namespace

RefPtr<GalleryViewLayer> GalleryViewLayer::create() { return RefPtr<GalleryViewLayer>::adopt(new GalleryViewLayer()); }

GalleryViewLayer::~GalleryViewLayer() {
    if (grid_) grid_->setDataSource(nullptr), grid_->setDelegate(nullptr);
    TextureCache& cache = TextureCache::getInstance();
    for (const Picture& p : pictures_) {
        cache.removeTextureForKey(thumbnailPath(p.name));
        cache.removeTextureForKey(galleryImagePath(p.name));
    }
}

std::string GalleryViewLayer::thumbnailPath(const std::string& name) {
    return FileManager::getInstance().getPicturePath() + kThumbnailDir + name + kExtension;
}

std::string GalleryViewLayer::galleryImagePath(const std::string& name) {
    return FileManager::getInstance().getPicturePath() + kGalleryDir + name + kExtension;
}

// ---- Listing ----

bool GalleryViewLayer::initImageList() {
    pictures_.clear();
    const std::string dir = FileManager::getInstance().getPicturePath() + kThumbnailDir;
    FileUtils& files = FileUtils::getInstance();
    if (!files.isDirectoryExist(dir)) return false;
    // Names only: nothing is opened or decoded, whatever the number of pictures. The saving
    // step never makes directories here, and its unfinished files are not pictures yet.
    for (const std::string& entry : files.listDirectory(dir)) {
        if (entry.back() == '/' || isTemporaryFileName(entry)) continue;
        pictures_.push_back({entry.size() < kExtensionLength ? std::string() : entry.substr(0, entry.size() - kExtensionLength)});
    }
    std::sort(pictures_.begin(), pictures_.end(), comparePicture);
    return true;
}

bool GalleryViewLayer::comparePicture(const Picture& a, const Picture& b) {
    // std::string compares as unsigned bytes, a prefix before the longer name.
    return b.name < a.name;
}

const std::string& GalleryViewLayer::getPicture(int index) const { return pictures_.at(size_t(index)).name; }

int GalleryViewLayer::getImageListMax() const { return int(pictures_.size()); }

// ---- The grid ----

bool GalleryViewLayer::initGridView(float width, float height, int) {
    viewSize_ = {width, height};
    cellSize_ = {width / kColumns, width / kColumns};
    thumbnailSize_ = cellSize_ * kThumbnailScale;
    if (grid_) grid_->removeFromParent(), shown_.clear();
    RefPtr<GridView> grid = GridView::create(this, viewSize_);
    grid->setPosition({0, 0});
    grid->setAnchorPoint({0, 0});
    grid->setBounceEnabled(false);
    grid->setDirection(ScrollView::Direction::Vertical);
    grid->setVerticalFillOrder(TableView::FillOrder::TopDown);
    grid->setColumns(kColumns);
    grid->setDelegate(this);
    addChild(grid);
    grid_ = grid.get();
    reloadGrid();
    return true;
}

long GalleryViewLayer::numberOfCellsInTableView(TableView*) { return long(pictures_.size()); }

Size GalleryViewLayer::tableCellSizeForIndex(TableView*, long) { return cellSize_; }

// ---- Cells ----

RefPtr<TableViewCell> GalleryViewLayer::tableCellAtIndex(TableView* table, long idx) {
    // Cells are not reused, but the queue is emptied as it fills, so it stays a row long.
    table->dequeueCell();
    auto cell = CustomTableViewCell::create();
    cell->setName("cell");
    cell->setAnchorPoint({0, 0});
    if (idx < 0 || size_t(idx) >= pictures_.size()) return cell;

    Shown shown{cell, thumbnailPath(pictures_[size_t(idx)].name), nullptr, true};
    recycled_.erase(std::remove(recycled_.begin(), recycled_.end(), shown.key), recycled_.end());
    // Read and decoded on a worker; a thumbnail still cached from an earlier visit is there at once.
    shown.texture = TextureCache::getInstance().addImageInBackground(shown.key);
    showIfDecoded(shown);
    shown_.push_back(std::move(shown));
    return cell;
}

bool GalleryViewLayer::showIfDecoded(Shown& shown) {
    if (!shown.waiting) return true;
    Texture2D* tex = shown.texture.get();
    if (tex && !tex->completeIfDecoded()) return false;
    shown.waiting = false;
    // The pixels are on the GPU; a lost context reads the file again (onRendererRecreated).
    if (tex) tex->setKeepDataForRecreate(false);
    if (!tex || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) return true; // an empty cell
    // The centred square of the picture, stretched to the thumbnail size.
    const float w = float(tex->getPixelsWide()), h = float(tex->getPixelsHigh());
    Rect square(0, 0, w, h);
    if (h > w) square = Rect(0, h / 2 - w / 2, w, w);
    else if (w > h) square = Rect(w / 2 - h / 2, 0, h, h);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(tex, square);
    sprite->setName("thumbnail");
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setContentSize(thumbnailSize_);
    sprite->setPosition({cellSize_.width / 2, cellSize_.height / 2});
    shown.cell->addChild(sprite);
    return true;
}

void GalleryViewLayer::tableCellWillRecycle(TableView*, TableViewCell* cell) {
    auto it = std::find_if(shown_.begin(), shown_.end(), [cell](const Shown& s) { return s.cell.get() == cell; });
    if (it == shown_.end()) return;
    std::string key = std::move(it->key);
    shown_.erase(it);
    recycled_.erase(std::remove(recycled_.begin(), recycled_.end(), key), recycled_.end());
    recycled_.push_back(std::move(key));
    // Not while reloading: a reload recycles every cell and asks for the same thumbnails again.
    if (!reloading_) releaseOldRecycled();
}

bool GalleryViewLayer::inView(const std::string& key) const {
    return std::any_of(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.key == key; });
}

void GalleryViewLayer::releaseOldRecycled() {
    TextureCache& cache = TextureCache::getInstance();
    while (recycled_.size() > kKeptRecycled) {
        // A thumbnail not yet decoded is then never decoded: its worker finds nobody waiting.
        if (!inView(recycled_.front())) cache.removeTextureForKey(recycled_.front()), releasedSinceRest_ = true;
        recycled_.pop_front();
    }
}

void GalleryViewLayer::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
    if (!rendererListener_)
        rendererListener_ = Director::getInstance().getEventDispatcher().addCustomEventListener(
            kEventRendererRecreated, [this](EventCustom*) { onRendererRecreated(); }, this);
}

void GalleryViewLayer::onExit() {
    Layer::onExit();
    if (rendererListener_) Director::getInstance().getEventDispatcher().removeListener(rendererListener_);
    rendererListener_ = 0;
}

void GalleryViewLayer::update(float) {
    for (Shown& s : shown_) showIfDecoded(s);
    // The thumbnails that came and went while scrolling left their pages in the allocator's
    // heaps (several decoded at once, on the workers): give them back once the grid rests.
    if (releasedSinceRest_ && grid_ && !grid_->isTouching() && !grid_->isScrolling() && !grid_->isAutoScrolling()) {
        releaseFreeMemory();
        releasedSinceRest_ = false;
    }
}

void GalleryViewLayer::onRendererRecreated() {
    // The thumbnails kept no pixels for a new context: read them again, where the grid stands.
    TextureCache& cache = TextureCache::getInstance();
    for (const Shown& s : shown_) cache.removeTextureForKey(s.key);
    for (const std::string& key : recycled_) cache.removeTextureForKey(key);
    recycled_.clear();
    if (grid_) reloadGrid(true);
}

void GalleryViewLayer::reloadGrid(bool keepOffset) {
    reloading_ = true;
    grid_->reloadData(keepOffset);
    reloading_ = false;
    releaseOldRecycled();
}

// ---- Touches and removal ----

void GalleryViewLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    RefPtr<GalleryViewLayer> keep(this); // the screen's handler may take the layer down
    Device::vibrate(kVibrationSeconds);
    // Cells have no content size of their own: this is the bottom-left corner of the cell's slot.
    const Size half = cell->getContentSize() / 2;
    clickPosition_ = cell->getParent()->convertToWorldSpace(cell->getPosition()) + Vec2(half.width, half.height);
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kGallerylayerImageSelectedEvent,
                                                                    events::numberPayload(cell->getIdx()));
}

void GalleryViewLayer::removeCell(int index) {
    if (index < 0 || size_t(index) >= pictures_.size()) return;
    // The picture is gone: its textures would otherwise stay cached, no longer listed.
    TextureCache& cache = TextureCache::getInstance();
    const std::string name = pictures_[size_t(index)].name;
    cache.removeTextureForKey(thumbnailPath(name));
    cache.removeTextureForKey(galleryImagePath(name));
    pictures_.erase(pictures_.begin() + index);
    if (grid_) reloadGrid();
}
