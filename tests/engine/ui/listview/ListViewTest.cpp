// The list view: stacking with margin and gravity, inserting and removing items, scrolling an
// item to given anchors, item taps through the real touch path, and what is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ScrollTestSupport.h"
#include "engine/ui/ListView.h"

using namespace eng;
using namespace eng::ui;
using scroll_test::drag;
using testing_support::pixelAt;
using testing_support::runScene;
using ui_test::frame;
using Dir = ScrollView::Direction;
using Gravity = ListView::Gravity;

// Checks a list view through item rectangles, container offsets, reported taps and drawn pixels.
// Items are pushed into a 60 x 60 list and laid out by a frame or by doLayout, after which their
// boxes can be compared or touched. Coordinates inside the list run upwards, so the first item of
// a vertical list has the highest y, and a list longer than its view starts at a negative
// container offset that rises to 0 at the bottom. Screen points are list points plus 20 and that
// offset.
class ListViewTest : public testing_support::GLTest {
protected:
    // googletest runs the constructor before SetUp, so the size is in place for set-up work done
    // there. The 100 x 100 frame leaves 20 points around the list, where the drawing test looks
    // for items spilling out.
    ListViewTest() { frameWidth = 100, frameHeight = 100; }
};

namespace {

// A 60 x 60 list with its bottom-left corner at (20, 20) of the scene.
RefPtr<ListView> makeList(Node* parent, Dir direction = Dir::Vertical) {
    // The scene offset of 20 on both axes is built into the touch points and pixel positions of
    // the tests, so moving the list means recomputing them.
    auto list = ListView::create();
    list->setDirection(direction);
    list->setPosition(20, 20);
    list->setContentSize({60, 60});
    parent->addChild(list);
    return list;
}

// The size is set explicitly because the tests compute stacking positions from it; name and colour
// matter only to the tests that look items up or sample pixels.
RefPtr<Panel> item(Size size, const std::string& name = "", Color3B color = {255, 255, 255}) {
    auto p = Panel::create();
    p->setContentSize(size);
    p->setName(name);
    p->setBackgroundColor(color);
    return p;
}

// Gives the item order as text, so one comparison covers order, count and identity.
std::vector<std::string> names(const ListView* list) {
    std::vector<std::string> out;
    for (auto& i : list->getItems()) out.push_back(i->getName());
    return out;
}

// Turns item events into strings such as "start 0" and "end 0". The callback holds a pointer to
// this log, so the log has to outlive the last touch sent to the list.
struct ItemLog {
    std::vector<std::string> events;
    void attach(ListView* list) {
        list->setItemCallback([this](ListView*, ListView::ItemEvent e, int index) {
            events.push_back((e == ListView::ItemEvent::SelectedStart ? "start " : "end ") + std::to_string(index));
        });
    }
};

} // namespace

TEST_F(ListViewTest, ItemsStackWithTheMarginAndSitByTheGravity) {
    struct Case {
        const char* what;
        Dir direction;
        Gravity gravity;
        std::vector<Rect> want; // boxes in the inner container
    };
    // Items 20 x 10, 40 x 10 (anchored in its middle) and 30 x 20, 5 apart.
    const std::vector<Case> cases = {
        {"vertical, left", Dir::Vertical, Gravity::Left, {{0, 50, 20, 10}, {0, 35, 40, 10}, {0, 10, 30, 20}}},
        {"vertical, right", Dir::Vertical, Gravity::Right, {{40, 50, 20, 10}, {20, 35, 40, 10}, {30, 10, 30, 20}}},
        {"vertical, centre", Dir::Vertical, Gravity::CenterHorizontal,
         {{20, 50, 20, 10}, {10, 35, 40, 10}, {15, 10, 30, 20}}},
        {"horizontal, top", Dir::Horizontal, Gravity::Top, {{0, 50, 20, 10}, {25, 50, 40, 10}, {70, 40, 30, 20}}},
        {"horizontal, bottom", Dir::Horizontal, Gravity::Bottom, {{0, 0, 20, 10}, {25, 0, 40, 10}, {70, 0, 30, 20}}},
        {"horizontal, centre", Dir::Horizontal, Gravity::CenterVertical,
         {{0, 25, 20, 10}, {25, 25, 40, 10}, {70, 20, 30, 20}}},
    };
    // A fresh scene and list for each case keep earlier items out of the measurements. In the
    // vertical cases the first item sits at 60 - 10 = 50, the second at 50 - 5 - 10 = 35 and the
    // third at 35 - 5 - 20 = 10. Right gravity puts x at 60 minus the width, and centring halves
    // that.
    for (const Case& c : cases) {
        auto scene = runScene();
        auto list = makeList(scene, c.direction);
        list->setItemsMargin(5);
        list->setGravity(c.gravity);
        list->pushBackItem(item({20, 10}));
        auto middle = item({40, 10});
        // Placing by position alone would shift this item by half its size; its expected box shows
        // that the layout allows for the anchor.
        middle->setAnchorPoint({0.5f, 0.5f});
        list->pushBackItem(middle);
        list->pushBackItem(item({30, 20}));
        frame(); // lays out before drawing
        for (int i = 0; i < 3; ++i) EXPECT_EQ(list->getItem(i)->getBoundingBox(), c.want[size_t(i)]) << c.what << " " << i;
    }

    // Longer than the view: the content grows and its top shows; a grown item moves the rest.
    auto scene = runScene();
    auto list = makeList(scene);
    for (int i = 0; i < 10; ++i) list->pushBackItem(item({60, 10}));
    list->setItemsMargin(5);
    list->doLayout();
    // Ten items of 10 and nine gaps of 5 make 145. Showing the top of that in a view of 60 puts
    // the container at 60 - 145 = -85.
    EXPECT_EQ(list->getInnerContainerSize(), Size(60, 145));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -85));
    // No layout is asked for here: the size change alone must make the next frame lay out again.
    // The content grows by 15 to 160, and item 1 sits at 160 - 25 - 5 - 10 = 120.
    list->getItem(0)->setContentSize({60, 25});
    frame();
    EXPECT_EQ(list->getInnerContainerSize(), Size(60, 160));
    EXPECT_EQ(list->getItem(1)->getBoundingBox(), Rect(0, 120, 60, 10));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -100));
}

TEST_F(ListViewTest, InsertRemoveAndLookUp) {
    auto scene = runScene();
    auto list = makeList(scene);
    for (const char* n : {"a", "b", "c"}) list->pushBackItem(item({60, 10}, n));
    auto d = item({60, 10}, "d");
    // d is kept in a variable because it is inserted again below and looked up by pointer.
    list->insertItem(d, 1);
    list->insertItem(item({60, 10}, "e"), 99); // past the end: last
    list->insertItem(d, 0);                    // already an item: ignored
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "d", "b", "c", "e"}));
    EXPECT_EQ(list->getIndex(d), 1);
    auto stranger = item({10, 10});
    EXPECT_EQ(list->getIndex(stranger), -1);
    // There are five items, so 5 is the first index past the end.
    EXPECT_EQ(list->getItem(5), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
    EXPECT_EQ(list->getItemByName("c"), list->getItem(3));
    EXPECT_EQ(list->getItemByName("nothing"), nullptr);

    list->removeItem(0);
    list->removeLastItem();
    list->removeItem(7); // out of range: nothing
    EXPECT_EQ(names(list), (std::vector<std::string>{"d", "b", "c"}));
    // Removing items does not by itself promise new positions, so the layout is run before the box
    // is read.
    list->doLayout();
    EXPECT_EQ(d->getBoundingBox(), Rect(0, 50, 60, 10)) << "the first item moved up";

    Widget* removed = list->getItem(1);
    // This reference keeps the item alive after the list lets go of it, so that its parent can
    // still be read.
    RefPtr<Widget> keep(removed);
    list->removeItem(1);
    EXPECT_EQ(removed->getParent(), nullptr);
    list->removeAllItems();
    EXPECT_EQ(list->getItemCount(), 0);
    EXPECT_TRUE(list->getInnerContainer()->getChildren().empty());
}

// The remembered index names an item, not a slot: it shifts when something is inserted or removed
// before that item, stays when the change is behind it, and becomes -1 when the item itself goes.
TEST_F(ListViewTest, TheRememberedItemFollowsInsertsAndIsForgottenWithItsItem) {
    auto scene = runScene();
    auto list = makeList(scene);
    for (int i = 0; i < 5; ++i) list->pushBackItem(item({60, 10}, std::to_string(i)));
    frame();
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    ui_test::tap({50, 55}); // item 2 spans y 50 to 60 on screen
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->insertItem(item({60, 10}), 0);
    EXPECT_EQ(list->getCurSelectedIndex(), 3);
    // Removing index 0 moves the remembered item from 3 back to 2. Index 4 is then the last of
    // five items, behind it, so the second removal changes nothing.
    list->removeItem(0);
    list->removeItem(4);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->removeItem(2);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    // The remaining items need a layout before the tap, so that item 0 really covers y 70 to 80.
    frame();
    ui_test::tap({50, 75});
    EXPECT_EQ(list->getCurSelectedIndex(), 0);
    list->removeAllItems();
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
}

// The container's y is the view's anchor point minus the item's anchor point, held between 60 -
// 200 = -140 and 0. Centring item 10 gives 30 - 95 = -65. Centring item 0 would give 30 - 195 =
// -165 and stops at -140; item 19 would give 30 - 5 = 25 and stops at 0.
TEST_F(ListViewTest, ScrollToItemPutsTheItemsAnchorAtTheViewsAnchor) {
    struct Case {
        const char* what;
        int index;
        Vec2 positionAnchor, itemAnchor;
        float wantY; // of the inner container
    };
    // 20 items of 60 x 10: content 200 high, item i spans 190 - 10 i to 200 - 10 i.
    const std::vector<Case> cases = {
        {"centred", 10, {0.5f, 0.5f}, {0.5f, 0.5f}, 30 - 95},
        {"top to top", 10, {0.5f, 1}, {0.5f, 1}, 60 - 100},
        {"bottom to bottom", 10, {0, 0}, {0, 0}, 0 - 90},
        {"item's top at the view's bottom", 10, {0, 0}, {0, 1}, 0 - 100},
        {"the first cannot be centred: the top shows", 0, {0.5f, 0.5f}, {0.5f, 0.5f}, -140},
        {"the last cannot be centred: the bottom shows", 19, {0.5f, 0.5f}, {0.5f, 0.5f}, 0},
    };
    auto scene = runScene();
    auto list = makeList(scene);
    for (int i = 0; i < 20; ++i) list->pushBackItem(item({60, 10}));
    for (const Case& c : cases) {
        // The first jump comes before any frame or doLayout, so jumpToItem has to cope with items
        // that were only just pushed.
        list->jumpToItem(c.index, c.positionAnchor, c.itemAnchor);
        EXPECT_EQ(list->getInnerContainerPosition().y, c.wantY) << c.what;
    }
    // On screen: the item's centre is at the view's centre.
    list->jumpToItem(7, {0.5f, 0.5f}, {0.5f, 0.5f});
    Widget* seven = list->getItem(7);
    EXPECT_EQ(seven->convertToWorldSpace({30, 5}), list->convertToWorldSpace({30, 30}));

    // Item 15 spans 40 to 50, so its centre is 45 and the target is 30 - 45 = -15. After 0.2 of
    // the 0.5 seconds the scroll must still be running, and after 0.3 more it must have arrived.
    list->scrollToItem(15, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.5f);
    scroll_test::wait(0.2);
    EXPECT_TRUE(list->isAutoScrolling());
    scroll_test::wait(0.3);
    EXPECT_EQ(list->getInnerContainerPosition().y, 30 - 45);

    // Horizontal: the same along x.
    auto row = makeList(scene, Dir::Horizontal);
    for (int i = 0; i < 20; ++i) row->pushBackItem(item({10, 60}));
    // Item 10 spans x 100 to 110, so centring it gives 30 - 105 = -75. Along x the first item is
    // at 0, so the offset needs no turning round from the top.
    row->jumpToItem(10, {0.5f, 0.5f}, {0.5f, 0.5f});
    EXPECT_EQ(row->getInnerContainerPosition().x, 30 - 105);
}

TEST_F(ListViewTest, TapsOnItemsReportTheirIndexAndDragsDoNot) {
    auto scene = runScene();
    auto list = makeList(scene);
    // Without inertia the content stops where the finger lets go, so the offsets after the drags
    // are exact.
    list->setInertiaScrollEnabled(false);
    for (int i = 0; i < 10; ++i) list->pushBackItem(item({60, 20}, std::to_string(i)));
    // Item 1 (y 40 to 60 on screen) holds a button at (40, 45) to (60, 55).
    auto button = Widget::create();
    button->setTouchEnabled(true);
    button->setContentSize({20, 10});
    button->setPosition(20, 5);
    list->getItem(1)->addChild(button);
    frame();
    ItemLog log;
    log.attach(list);
    ui_test::Recorder rec;
    rec.attach(button, "button");

    ui_test::tap({30, 70}); // item 0, its plain background
    EXPECT_EQ(log.events, (std::vector<std::string>{"start 0", "end 0"}));
    EXPECT_EQ(list->getCurSelectedIndex(), 0);

    log.events.clear();
    ui_test::tap({50, 50}); // the button in item 1
    EXPECT_EQ(log.events, (std::vector<std::string>{"start 1", "end 1"}));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"button:began", "button:ended", "button:click"}));
    EXPECT_EQ(list->getCurSelectedIndex(), 1);

    // Drags scroll; the item they began on is remembered but not reported as tapped.
    log.events.clear();
    rec.events.clear();
    // The drag begins on item 0, which covers y 60 to 80, and moves up by 15, so the content
    // follows from -140 to -125. There is a "start" but no "end", since the touch became a scroll.
    drag({30, 62}, {30, 77});
    EXPECT_EQ(log.events, (std::vector<std::string>{"start 0"}));
    EXPECT_EQ(list->getInnerContainerPosition().y, -140 + 15);
    frame();
    log.events.clear();
    drag({50, 65}, {50, 80}); // the button, now at y 60 to 70
    EXPECT_EQ(log.events, (std::vector<std::string>{"start 1"}));
    // Once the list takes the drag over, the button gets a cancel and no click.
    EXPECT_EQ(rec.events.back(), "button:canceled");
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(list->getInnerContainerPosition().y, -140 + 30);
}

// Nine items of 16 with eight gaps of 4 make 176, far more than the view's 60, so items reach past
// both edges in turn and the cut can be seen at each.
TEST_F(ListViewTest, DrawsItsItemsCutToTheView) {
    auto scene = runScene();
    auto list = makeList(scene);
    list->setBackgroundColor({40, 40, 40});
    list->setItemsMargin(4);
    const Color3B colours[] = {{230, 60, 60}, {60, 200, 80}, {70, 90, 230}};
    for (int i = 0; i < 9; ++i) list->pushBackItem(item({50, 16}, "", colours[i % 3]));
    list->setGravity(Gravity::CenterHorizontal);
    frame();
    Image shot = Director::getInstance().captureScreen();
    // Screen (x, y) with y up; the capture's rows run top to bottom. Item i spans y 64 - 20 i
    // to 80 - 20 i on screen, x 25 to 75.
    auto at = [&shot](int x, int y) { return pixelAt(shot, x, 99 - y); };
    EXPECT_NEAR(at(50, 72).r, 230, 2) << "item 0 at the top";
    EXPECT_NEAR(at(50, 52).g, 200, 2) << "item 1 below it";
    EXPECT_NEAR(at(50, 62).r, 40, 2) << "the margin shows the list's background";
    EXPECT_NEAR(at(22, 72).r, 40, 2) << "beside the centred item";
    EXPECT_NEAR(at(50, 30).b, 230, 2) << "item 2";
    // Item 3 spans y 4 to 20 and the view ends at 20, so y 18 would be red if the item were not
    // cut.
    EXPECT_NEAR(at(50, 18).r, 0, 2) << "item 3 reaches below the view but is cut at its edge";
    EXPECT_NEAR(at(50, 18).b, 0, 2);

    list->jumpToBottom();
    frame();
    shot = Director::getInstance().captureScreen();
    // At the bottom, item 8 rests on the view's lower edge and spans y 20 to 36. Its colour is the
    // third one, as 8 % 3 = 2.
    EXPECT_NEAR(at(50, 28).b, 230, 2) << "item 8 at the bottom";
    EXPECT_NEAR(at(50, 85).r, 0, 2) << "nothing above the view";
    EXPECT_NEAR(at(50, 85).g, 0, 2);
}
