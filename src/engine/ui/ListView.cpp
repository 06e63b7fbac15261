/*
 * Keeps a row or column of child widgets in an inner container and turns touches on them into item
 * events. Changes to items or settings only set dirty_; the layout runs at the next visible visit
 * or scrollToItem, which also catch items whose scaled size has changed. Touches arrive directly
 * or, from a widget inside an item, through interceptTouchEvent; both paths set pressedItem_ at
 * the start and use it at the release.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {
namespace {
// The room an item takes in its parent. The scale is made positive so that a mirrored item, such
// as one 100 wide at scale -0.5, still takes 50.
Size scaledSize(const Node* n) {
    Size s = n->getContentSize();
    return {s.width * std::abs(n->getScaleX()), s.height * std::abs(n->getScaleY())};
}
} // namespace

ListView::ListView() { ScrollView::setDirection(Direction::Vertical); }

RefPtr<ListView> ListView::create() { return RefPtr<ListView>::adopt(new ListView()); }

void ListView::setDirection(Direction direction) {
    ScrollView::setDirection(direction == Direction::Horizontal ? Direction::Horizontal : Direction::Vertical);
    dirty_ = true;
}

void ListView::pushBackItem(Widget* item) { insertItem(item, getItemCount()); }

void ListView::insertItem(Widget* item, int index) {
    if (!item || getIndex(item) >= 0) return;
    index = std::clamp(index, 0, getItemCount());
    // The list takes its reference before the item leaves its old parent, whose reference may be
    // the last one.
    items_.insert(items_.begin() + index, RefPtr<Widget>(item));
    if (item->getParent()) item->removeFromParent();
    getInnerContainer()->addChild(item);
    // Indices at or after the insertion point move up with their items: with item 2 selected,
    // inserting at 2 makes it 3. The -1 for none is below every index and stays.
    if (selected_ >= index) ++selected_;
    if (pressedItem_ >= index) ++pressedItem_;
    dirty_ = true;
}

void ListView::removeItem(int index) {
    if (index < 0 || index >= getItemCount()) return;
    // Held here so that the item outlives its erasure from the vector; the indices are also
    // corrected before it is detached.
    RefPtr<Widget> item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    auto shift = [index](int& i) {
        if (i == index) i = -1;
        else if (i > index) --i;
    };
    shift(selected_);
    shift(pressedItem_);
    dirty_ = true;
    item->removeFromParent();
}

// On an empty list the index is -1, which removeItem ignores.
void ListView::removeLastItem() { removeItem(getItemCount() - 1); }

void ListView::removeAllItems() {
    auto items = std::move(items_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    items_.clear();
    selected_ = pressedItem_ = -1;
    dirty_ = true;
    for (auto& item : items) item->removeFromParent();
}

Widget* ListView::getItem(int index) const {
    return index >= 0 && index < getItemCount() ? items_[size_t(index)].get() : nullptr;
}

int ListView::getIndex(const Widget* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return int(i);
    return -1;
}

Widget* ListView::getItemByName(const std::string& name) const {
    for (auto& item : items_)
        if (item->getName() == name) return item.get();
    return nullptr;
}

void ListView::setItemsMargin(float points) {
    margin_ = points;
    dirty_ = true;
}

void ListView::setGravity(Gravity gravity) {
    gravity_ = gravity;
    dirty_ = true;
}

void ListView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    dirty_ = true;
}

// Besides the flag, only the item count and sizes are compared; a changed anchor or position needs
// requestDoLayout to take effect.
bool ListView::layoutOutdated() const {
    if (dirty_ || laidOutSizes_.size() != items_.size()) return true;
    for (size_t i = 0; i < items_.size(); ++i)
        if (scaledSize(items_[i].get()) != laidOutSizes_[i]) return true;
    return false;
}

void ListView::doLayout() {
    // Cleared first, so that a request made while the layout runs is kept for the next one.
    dirty_ = false;
    laidOutSizes_.clear();
    float total = 0;
    for (auto& item : items_) {
        laidOutSizes_.push_back(scaledSize(item.get()));
        total += vertical() ? laidOutSizes_.back().height : laidOutSizes_.back().width;
    }
    // Margins lie between items only. Without the check, size() - 1 would wrap to a huge unsigned
    // value on an empty list.
    if (!items_.empty()) total += margin_ * float(items_.size() - 1);
    Size view = getContentSize();
    setInnerContainerSize(vertical() ? Size(view.width, total) : Size(total, view.height));
    Size inner = getInnerContainerSize();

    // Each item's box is placed, then its position follows from its anchor.
    auto place = [](Widget* item, Size s, Vec2 origin) {
        Vec2 a = item->getAnchorPoint();
        item->setPosition({origin.x + a.x * s.width, origin.y + a.y * s.height});
    };
    // y grows upwards, so a vertical list fills from the top edge down. With an inner height of
    // 90, margin 10 and item heights 30 and 50, the lower edges land at 60 and 0.
    float cursor = vertical() ? inner.height : 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        Size s = laidOutSizes_[i];
        if (vertical()) {
            cursor -= s.height;
            float x = gravity_ == Gravity::Left    ? 0
                      : gravity_ == Gravity::Right ? inner.width - s.width
                                                   : (inner.width - s.width) / 2;
            place(items_[i].get(), s, {x, cursor});
            cursor -= margin_;
        } else {
            float y = gravity_ == Gravity::Bottom ? 0
                      : gravity_ == Gravity::Top  ? inner.height - s.height
                                                  : (inner.height - s.height) / 2;
            place(items_[i].get(), s, {cursor, y});
            cursor += s.width + margin_;
        }
    }
}

void ListView::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
    if (isVisible() && layoutOutdated()) doLayout();
    ScrollView::visit(r, parentTransform, parentOpacity, parentColor);
}

void ListView::scrollToItem(int index, Vec2 positionAnchor, Vec2 itemAnchor, float seconds) {
    // Item positions are read below, so pending changes must be laid out first.
    if (layoutOutdated()) doLayout();
    Widget* item = getItem(index);
    if (!item) return;
    Size s = scaledSize(item);
    Vec2 a = item->getAnchorPoint(), p = item->getPosition();
    Vec2 itemPoint{p.x - a.x * s.width + itemAnchor.x * s.width, p.y - a.y * s.height + itemAnchor.y * s.height};
    Size view = getContentSize();
    // Starting from the current position leaves the other axis alone. In a vertical view 200 high,
    // positionAnchor.y 0.5 and an item point at 300 give 100 - 300 = -200.
    Vec2 target = getInnerContainerPosition();
    if (vertical()) target.y = view.height * positionAnchor.y - itemPoint.y;
    else target.x = view.width * positionAnchor.x - itemPoint.x;
    scrollToInnerContainerPosition(target, seconds);
}

int ListView::itemHolding(const Node* node) const {
    // Climbs from the touched node to the direct child of the inner container, the level at which
    // items sit. A child there that is not an item gives -1.
    for (const Node* n = node; n; n = n->getParent())
        if (n->getParent() == getInnerContainer()) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].get() == n) return int(i);
            return -1;
        }
    return -1;
}

int ListView::itemAt(Vec2 worldPoint) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->hitTest(worldPoint)) return int(i);
    return -1;
}

void ListView::select(int index) {
    pressedItem_ = selected_ = index;
    if (!itemCallback_ || index < 0) return;
    auto callback = itemCallback_;
    callback(this, ItemEvent::SelectedStart, index);
}

void ListView::reportTap(int index) {
    if (!itemCallback_) return;
    auto callback = itemCallback_;
    callback(this, ItemEvent::SelectedEnd, index);
}

bool ListView::onTouchBegan(const Touch& touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    RefPtr<ListView> keep(this);
    int index = itemAt(touch.location);
    // A miss clears only pressedItem_; selected_ keeps the last item touched.
    if (index >= 0) select(index);
    else pressedItem_ = -1;
    return true;
}

void ListView::onTouchEnded(const Touch& touch) {
    RefPtr<ListView> keep(this);
    // Read before the base class handles the release, which may change the touch state.
    bool tapped = isTouching() && !isScrolling();
    int index = pressedItem_;
    pressedItem_ = -1;
    ScrollView::onTouchEnded(touch);
    if (tapped && index >= 0 && index < getItemCount() && items_[size_t(index)]->hitTest(touch.location))
        reportTap(index);
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) {
    RefPtr<ListView> keep(this);
    if (type == TouchEventType::Began) {
        // The touch began on a widget inside the list, so the item is found by ancestry rather
        // than by position.
        int index = itemHolding(sender);
        if (index >= 0) select(index);
        else pressedItem_ = -1;
    }
    int index = pressedItem_;
    // A drag taken over from the item cancels it: then no tap is reported.
    if (type == TouchEventType::Canceled || type == TouchEventType::Ended) pressedItem_ = -1;
    ScrollView::interceptTouchEvent(type, sender, touch);
    if (type == TouchEventType::Ended && index >= 0 && index < getItemCount() &&
        items_[size_t(index)]->hitTest(touch.location))
        reportTap(index);
}

std::string ListView::getDescriptionText() const { return std::to_string(items_.size()) + " items"; }

} // namespace eng::ui
