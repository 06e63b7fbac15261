#pragma once
// A scroll view of items stacked one after another with a margin between them: top-down in a
// vertical list, left to right in a horizontal one, each placed across the list by the
// gravity. The list lays itself out before it draws (and when asked), so items may change
// size after they were added.
//
// The list remembers the item on which the last touch began (the item itself or anything
// touchable inside it); it forgets it when that item is removed and when the list is
// emptied. A touch that begins on an item reports SelectedStart with the item's index; a tap
// on it (released without scrolling) reports SelectedEnd.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

class ListView : public ScrollView {
public:
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };
    enum class ItemEvent { SelectedStart, SelectedEnd };
    using ItemCallback = std::function<void(ListView*, ItemEvent, int index)>;

    static RefPtr<ListView> create();

    // Vertical or horizontal (Both and None are taken as vertical).
    void setDirection(Direction direction) override;

    void pushBackItem(Widget* item);
    // At `index` (0 … count; beyond the end it goes last).
    void insertItem(Widget* item, int index);
    void removeItem(int index);
    void removeLastItem();
    void removeAllItems();
    // Null when the index is out of range.
    Widget* getItem(int index) const;
    const std::vector<RefPtr<Widget>>& getItems() const { return items_; }
    int getItemCount() const { return int(items_.size()); }
    // -1 when the widget is not an item of this list.
    int getIndex(const Widget* item) const;
    // The first item of that name, or null.
    Widget* getItemByName(const std::string& name) const;

    void setItemsMargin(float points);
    float getItemsMargin() const { return margin_; }
    // Left, Right or CenterHorizontal for a vertical list; Top, Bottom or CenterVertical for a
    // horizontal one (the other kind is ignored by that list).
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return gravity_; }

    // Lays the items out now (it also happens before every frame is drawn).
    void doLayout();
    void requestDoLayout() { dirty_ = true; }

    // Scrolls so that the point `itemAnchor` of the item (fractions of its size) sits at the
    // point `positionAnchor` of the view, as far as the ends allow; at once when `seconds` is
    // not positive.
    void scrollToItem(int index, Vec2 positionAnchor, Vec2 itemAnchor, float seconds = 1.0f);
    void jumpToItem(int index, Vec2 positionAnchor, Vec2 itemAnchor) { scrollToItem(index, positionAnchor, itemAnchor, 0); }

    // The remembered item's index, -1 when none.
    int getCurSelectedIndex() const { return selected_; }
    // One callback; a new one replaces the old.
    void setItemCallback(ItemCallback callback) { itemCallback_ = std::move(callback); }

    void setContentSize(Size size) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) override;
    void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) override;
    const char* getTypeName() const override { return "ListView"; }
    std::string getDescriptionText() const override;

protected:
    ListView();
    bool onTouchBegan(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;

private:
    bool vertical() const { return getDirection() != Direction::Horizontal; }
    // The index of the item that holds `node` (the item itself or a descendant), or -1.
    int itemHolding(const Node* node) const;
    int itemAt(Vec2 worldPoint) const;
    void select(int index);
    void reportTap(int index);
    bool layoutOutdated() const;

    std::vector<RefPtr<Widget>> items_;
    std::vector<Size> laidOutSizes_; // each item's scaled size at the last layout
    float margin_ = 0;
    Gravity gravity_ = Gravity::CenterHorizontal;
    bool dirty_ = true;
    int selected_ = -1;
    int pressedItem_ = -1; // the item the current touch began on
    ItemCallback itemCallback_;
};

} // namespace eng::ui
