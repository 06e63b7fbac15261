// Layout node types for the scrolling widgets: ScrollView (children go into its inner
// container), ListView (children are its items) and PageView (children are its pages). All
// three are panels, so the panel's background properties apply as well.
#include "engine/layout/LayoutValues.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace eng::layout {
namespace {

using ui::ScrollView;

constexpr Vec2 kCorner{0, 0};

// The view's own size first: the inner size and the indicator measure it.
void readSizeFirst(Props& p, Node* n) {
    // A negative size is skipped here without a report. The result stays on the node as its
    // content size, which createScrollView and createPageView read back when they measure their
    // own lengths.
    if (auto s = p.lengths("size", p.context().parentSize()); s && s->x >= 0 && s->y >= 0) n->setContentSize({s->x, s->y});
}

// Shared by the three create functions. It can hand the view to readPanel because a ScrollView is
// a Panel. A property that is absent calls no setter, so the widget keeps its own default.
void readScrolling(Props& p, ScrollView* v) {
    readPanel(p, v);
    if (auto b = p.boolean("bounce")) v->setBounceEnabled(*b);
    if (auto b = p.boolean("inertia")) v->setInertiaScrollEnabled(*b);
    if (auto b = p.boolean("scrollBar")) v->setScrollBarEnabled(*b);
    if (auto b = p.boolean("scrollBarAutoHide")) v->setScrollBarAutoHideEnabled(*b);
    if (auto c = p.color3("scrollBarColor")) v->setScrollBarColor(*c);
    // The 0 to 255 range is what makes the cast to uint8_t lossless.
    if (auto o = p.integer("scrollBarOpacity", 0, 255)) v->setScrollBarOpacity(uint8_t(*o));
    if (auto w = p.number("scrollBarWidth", 0, 1000)) v->setScrollBarWidth(*w);
    if (auto d = p.number("dragThreshold", 0, 10000)) v->setDragThreshold(*d);
}

RefPtr<Node> createScrollView(Props& p) {
    auto v = ScrollView::create();
    readSizeFirst(p, v.get());
    readScrolling(p, v.get());
    // The index of the matched word is cast straight to the enum, so this list must stay in the
    // order of ScrollView::Direction: "horizontal" gives 2.
    if (auto d = p.choice("direction", {"none", "vertical", "horizontal", "both"})) v->setDirection(ScrollView::Direction(*d));
    // Measured against the view's own size, so readSizeFirst must have run.
    if (auto s = p.lengths("innerSize", v->getContentSize())) {
        if (s->x < 0 || s->y < 0) p.fail("innerSize", "a size cannot be negative");
        v->setInnerContainerSize({s->x, s->y});
    }
    return v;
}

// The static_cast has no check; it holds because this function is registered for the ScrollView
// type alone.
void addToInner(Node* parent, Node* child, Context&) { static_cast<ScrollView*>(parent)->getInnerContainer()->addChild(child); }
Size innerSpace(Node* n) { return static_cast<ScrollView*>(n)->getInnerContainerSize(); }

RefPtr<Node> createListView(Props& p) {
    auto v = ui::ListView::create();
    readSizeFirst(p, v.get());
    readScrolling(p, v.get());
    // Mapped by hand because index 0 means vertical here, while PageView lists horizontal first.
    if (auto d = p.choice("direction", {"vertical", "horizontal"}))
        v->setDirection(*d == 0 ? ScrollView::Direction::Vertical : ScrollView::Direction::Horizontal);
    if (auto m = p.number("itemsMargin", 0, 100000)) v->setItemsMargin(*m);
    using G = ui::ListView::Gravity;
    // Another direct cast: the six words must follow the order of ListView::Gravity.
    if (auto g = p.choice("gravity", {"left", "right", "centerHorizontal", "top", "bottom", "centerVertical"}))
        v->setGravity(G(*g));
    return v;
}

// Takes widgets alone, since pushBackItem is given a Widget pointer. The push has no null check of
// its own and depends on fail leaving the function.
void addItem(Node* parent, Node* child, Context& ctx) {
    auto* item = dynamic_cast<ui::Widget*>(child);
    if (!item) ctx.fail(std::string("the items of a ListView are widgets (a Panel, a Button, ...), not a ") + child->getTypeName());
    static_cast<ui::ListView*>(parent)->pushBackItem(item);
}

RefPtr<Node> createPageView(Props& p) {
    auto v = ui::PageView::create();
    readSizeFirst(p, v.get());
    readScrolling(p, v.get());
    if (auto d = p.choice("direction", {"horizontal", "vertical"}))
        v->setDirection(*d == 0 ? ScrollView::Direction::Horizontal : ScrollView::Direction::Vertical);
    if (auto t = p.number("turnTime", 0, 60)) v->setPageTurnTime(*t);
    if (auto s = p.number("flickSpeed", 0, 1000000)) v->setFlickSpeed(*s);
    if (auto b = p.boolean("indicator")) v->setIndicatorEnabled(*b);
    // Like innerSize, this is measured against the content size set at the top.
    if (auto at = p.lengths("indicatorPosition", v->getContentSize())) v->setIndicatorPosition(*at);
    if (auto s = p.number("indicatorSpacing", 0, 10000)) v->setIndicatorSpacing(*s);
    if (auto s = p.number("indicatorDotSize", 0, 10000)) v->setIndicatorDotSize(*s);
    if (auto c = p.color3("indicatorColor")) v->setIndicatorColor(*c);
    if (auto c = p.color3("indicatorSelectedColor")) v->setIndicatorSelectedColor(*c);
    return v;
}

void addPage(Node* parent, Node* child, Context& ctx) {
    auto* page = dynamic_cast<ui::Panel*>(child);
    // A ScrollView is itself a Panel, so the first test would let a nested ScrollView, ListView or
    // PageView through; the second cast turns those away.
    if (!page || dynamic_cast<ScrollView*>(child))
        ctx.fail(std::string("the pages of a PageView are Panels, not a ") + child->getTypeName());
    static_cast<ui::PageView*>(parent)->addPage(page);
}

// Kept apart from createPageView because the index is checked against the page count, which is
// still zero while the view is being created. With 3 pages, 2 is accepted and 3 fails; with no
// pages even 0 fails.
void choosePage(Node* n, Props& p) {
    auto* v = static_cast<ui::PageView*>(n);
    if (auto i = p.integer("currentPage", 0, 100000)) {
        if (*i >= v->getPageCount()) p.fail("currentPage", "there are only " + std::to_string(v->getPageCount()) + " pages");
        v->setCurrentPageIndex(*i);
    }
}

Size ownSpace(Node* n) { return n->getContentSize(); }

} // namespace

void addScrollTypes(std::vector<NodeType>& types) {
    // The inner container both receives the children and supplies the size; the other two types
    // supply the view's own content size.
    types.push_back({"ScrollView", createScrollView, kCorner, addToInner, innerSpace});
    types.push_back({"ListView", createListView, kCorner, addItem, ownSpace});
    types.push_back({"PageView", createPageView, kCorner, addPage, ownSpace, choosePage});
}

} // namespace eng::layout
