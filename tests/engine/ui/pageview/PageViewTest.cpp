// The page view through the real touch path: swipes turn one page and tell the turning
// listener once, short slow drags snap back, swipes can be switched off, scrollToPage and
// jumps, pages added and removed, a vertical list inside a page, and the indicator dots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ScrollTestSupport.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"

using namespace eng;
using namespace eng::ui;
using scroll_test::drag;
using scroll_test::framesUntilRest;
using testing_support::pixelAt;
using testing_support::runScene;
using ui_test::frame;
using Dir = ScrollView::Direction;

// Drives a page view with synthetic touches on a stepped clock, then checks three things: the
// current page index, the offset of the inner container and the turns the listener heard. Most
// tests go through the same path: makePages builds the view, Turns logs its callback, a frame is
// run, a drag or call moves the pages, and the result is read once the view is at rest. A
// horizontal view shows page i when its container is at x = -60 * i. The index changes as soon as
// a target is chosen, while the listener hears of it on arrival, so the two are checked at
// different moments.
class PageViewTest : public testing_support::GLTest {
protected:
    // Set in the constructor, which gtest runs before SetUp. The touch points and the row flip in
    // the pixel checks count on 100 x 100.
    PageViewTest() { frameWidth = 100, frameHeight = 100; }
};

namespace {

const Color3B kPageColours[] = {{200, 50, 50}, {50, 180, 70}, {60, 80, 220}, {220, 200, 40}};

// A 60 x 60 page view with its bottom-left corner at (20, 20) of the scene and `pages` pages.
RefPtr<PageView> makePages(Node* parent, int pages, Dir direction = Dir::Horizontal) {
    auto v = PageView::create();
    v->setDirection(direction);
    v->setPosition(20, 20);
    v->setContentSize({60, 60});
    for (int i = 0; i < pages; ++i) {
        auto page = Panel::create();
        page->setName("page" + std::to_string(i));
        // Colours repeat from the fifth page on: page 4 has the colour of page 0.
        page->setBackgroundColor(kPageColours[i % 4]);
        v->addPage(page);
    }
    parent->addChild(v);
    return v;
}

struct Turns {
    std::vector<int> pages;
    void attach(PageView* v) {
        // The callback keeps a pointer to this object, so it must stay in place and outlive every
        // turn the view reports.
        v->setPageTurningCallback([this](PageView*, int page) { pages.push_back(page); });
    }
};

} // namespace

TEST_F(PageViewTest, PagesAreTheViewsSizeSideBySide) {
    auto scene = runScene();
    auto v = makePages(scene, 3);
    EXPECT_EQ(v->getInnerContainerSize(), Size(180, 60));
    EXPECT_EQ(v->getCurrentPageIndex(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->getPage(i)->getBoundingBox(), Rect(60.f * float(i), 0, 60, 60));
    auto column = makePages(scene, 3, Dir::Vertical);
    // The first page on top, showing.
    EXPECT_EQ(column->getPage(0)->getBoundingBox(), Rect(0, 120, 60, 60));
    // Page 0 lies at y 120 of the 180-high content, so an offset of -120 brings it to the view's
    // bottom edge.
    EXPECT_EQ(column->getInnerContainerPosition(), Vec2(0, -120));
}

TEST_F(PageViewTest, SwipesTurnOnePageAndShortSlowDragsSnapBack) {
    struct Case {
        const char* what;
        int startPage;
        Vec2 from, to;
        // Number of move steps the drag is split into. Fewer steps over the same way make a faster
        // swipe: 25 points in 1 step is quick, 40 points in 20 steps is 2 points a step.
        int moves;
        int wantPage;
    };
    // Half a page is 30 points. The quick 25-point swipe stays under that and turns by speed
    // alone, the slow 40-point drag turns by distance, and the slow 15-point drag has neither. At
    // the first and last page a swipe outwards leaves the index alone.
    const std::vector<Case> cases = {
        {"a quick short swipe left", 0, {60, 50}, {35, 50}, 1, 1},
        {"a quick long swipe left still turns one page", 0, {78, 50}, {22, 50}, 2, 1},
        {"a slow drag past half way", 0, {75, 50}, {35, 50}, 20, 1},
        {"a slow short drag snaps back", 0, {60, 50}, {45, 50}, 15, 0},
        {"a quick swipe right", 1, {35, 50}, {60, 50}, 1, 0},
        {"a quick swipe right on the first page", 0, {35, 50}, {60, 50}, 1, 0},
        {"a quick swipe left on the last page", 2, {60, 50}, {35, 50}, 1, 2},
        {"up and down does nothing", 1, {50, 30}, {50, 70}, 2, 1},
    };
    for (const Case& c : cases) {
        auto scene = runScene();
        auto v = makePages(scene, 3);
        // Placed before the listener is attached, so the log holds only what the drag causes.
        v->setCurrentPageIndex(c.startPage);
        frame();
        Turns turns;
        turns.attach(v);
        drag(c.from, c.to, c.moves);
        // Read before any further frame: the index is already the target while the content is
        // still on its way.
        EXPECT_EQ(v->getCurrentPageIndex(), c.wantPage) << c.what << ": chosen on release";
        EXPECT_LE(framesUntilRest(v), 10) << c.what;
        EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-60.f * float(c.wantPage), 0)) << c.what;
        std::vector<int> want;
        // A snap back, or a swipe past either end, must not count as a turn, so the list stays
        // empty.
        if (c.wantPage != c.startPage) want.push_back(c.wantPage);
        EXPECT_EQ(turns.pages, want) << c.what;
        // One more second of frames would bring out a late or repeated call.
        scroll_test::wait(1);
        EXPECT_EQ(turns.pages, want) << c.what << ": nothing more";
    }
}

TEST_F(PageViewTest, VerticalPagesTurnUpwards) {
    auto scene = runScene();
    auto v = makePages(scene, 3, Dir::Vertical);
    frame();
    drag({50, 35}, {50, 60}, 1);
    framesUntilRest(v);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    // An upward swipe raises the content by one page, from -120 to -60.
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -60));
    EXPECT_EQ(v->getPage(1)->convertToWorldSpace({0, 0}), Vec2(20, 20)) << "page 1 fills the view";
}

TEST_F(PageViewTest, SwipesSwitchedOffIgnoreDragsAndPageButtonsStillWork) {
    auto scene = runScene();
    auto v = makePages(scene, 3);
    auto button = Widget::create();
    button->setTouchEnabled(true);
    button->setContentSize({30, 30});
    button->setPosition(15, 15); // on screen: (35, 35) to (65, 65)
    v->getPage(0)->addChild(button);
    v->setTouchEnabled(false);
    frame();
    ui_test::Recorder rec;
    rec.attach(button, "b");
    Turns turns;
    turns.attach(v);

    drag({40, 40}, {25, 40}, 1); // starts on the button, leaves it
    // At y 70 the drag passes above the button, whose top is at 65. Its 45 points would turn the
    // page if swipes were on.
    drag({70, 70}, {25, 70}, 1); // the page's background
    scroll_test::wait(1);
    EXPECT_EQ(v->getCurrentPageIndex(), 0);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_TRUE(turns.pages.empty());
    // All three events come from the first drag, which ends outside the button and so gives no
    // click. The second drag adds none.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:moved", "b:canceled"}));
    rec.events.clear();
    ui_test::tap({50, 50});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:ended", "b:click"}));

    // On again: the same swipe over the button turns the page and cancels the button.
    v->setTouchEnabled(true);
    frame();
    rec.events.clear();
    drag({60, 50}, {35, 50}, 1);
    framesUntilRest(v);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns.pages, std::vector<int>{1});
    // No "b:moved": the single 25-point step is already past the drag threshold, so the view takes
    // the touch at once.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:canceled"}));
}

TEST_F(PageViewTest, ScrollToPageJumpsAndChangesOfThePages) {
    auto scene = runScene();
    auto v = makePages(scene, 3);
    frame();
    Turns turns;
    turns.attach(v);
    v->scrollToPage(2, 0.3f);
    EXPECT_EQ(v->getCurrentPageIndex(), 2) << "the page it goes to";
    scroll_test::wait(0.15);
    EXPECT_TRUE(turns.pages.empty()) << "told on arrival";
    scroll_test::wait(0.15);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-120, 0));
    EXPECT_EQ(turns.pages, std::vector<int>{2});

    v->setCurrentPageIndex(0);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(turns.pages, std::vector<int>{2}) << "a jump is not a turn";
    // An index past the end is held to the last page, 2. With no duration it arrives at once, yet
    // unlike setCurrentPageIndex it is told as a turn.
    v->scrollToPage(99, 0);
    EXPECT_EQ(v->getCurrentPageIndex(), 2);
    EXPECT_EQ(turns.pages, (std::vector<int>{2, 2}));
    v->scrollToPage(2, 0.3f);
    scroll_test::wait(0.5);
    EXPECT_EQ(turns.pages, (std::vector<int>{2, 2})) << "scrolling to the page shown is not a turn";

    // Changes of the pages keep the shown page shown.
    v->setCurrentPageIndex(1);
    Panel* shown = v->getPage(1);
    // Removing a page before the shown one shifts its index from 1 to 0. The container moves from
    // -60 to 0 with it, so the same panel stays in view.
    v->removePageAtIndex(0);
    EXPECT_EQ(v->getCurrentPageIndex(), 0);
    EXPECT_EQ(v->getPage(0), shown);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    auto extra = Panel::create();
    v->insertPage(extra, 0);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-60, 0));
    // The panel was given no size; the view sets it to its own.
    EXPECT_EQ(extra->getContentSize(), Size(60, 60));
    v->removePage(shown); // the shown page goes: its successor shows
    EXPECT_EQ(v->getPageCount(), 2);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    // The last page goes and has no successor, so the one before it shows.
    v->removePageAtIndex(1);
    EXPECT_EQ(v->getCurrentPageIndex(), 0);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    v->removeAllPages();
    EXPECT_EQ(v->getCurrentPageIndex(), -1);
    EXPECT_TRUE(v->getInnerContainer()->getChildren().empty());
    drag({60, 50}, {35, 50}, 1); // nothing to turn to
    scroll_test::wait(1);
    EXPECT_EQ(v->getCurrentPageIndex(), -1);
}

TEST_F(PageViewTest, PagesAddedAtOnceAreLaidOutAsOneByOneKeepingTheShownPage) {
    auto scene = runScene();
    // The reference layout: the same six pages added through addPage.
    auto oneByOne = makePages(scene, 6);
    auto v = makePages(scene, 1);
    std::vector<RefPtr<Panel>> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(Panel::create());
    batch.push_back(batch[1]);     // twice: added once
    batch.push_back(v->getPage(0)); // already in the view: stays where it is
    batch.push_back(nullptr);
    v->addPages(batch);
    // One page plus five new ones from the eight entries. An ASSERT, because the loop below
    // indexes all six.
    ASSERT_EQ(v->getPageCount(), 6);
    // Counts the children as well, so a duplicate left in the container would show even if the
    // page list were right.
    EXPECT_EQ(v->getInnerContainer()->getChildren().size(), 6u);
    EXPECT_EQ(v->getInnerContainerSize(), oneByOne->getInnerContainerSize());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v->getPage(i)->getPosition(), oneByOne->getPage(i)->getPosition()) << i;
        EXPECT_EQ(v->getPage(i)->getContentSize(), Size(60, 60)) << i;
    }
    EXPECT_EQ(v->getPage(1), batch[0].get());
    EXPECT_EQ(v->getCurrentPageIndex(), 0);
    v->setCurrentPageIndex(3);
    v->addPages({Panel::create()});
    EXPECT_EQ(v->getCurrentPageIndex(), 3);
    // Page 3 stays in view at -3 * 60 although the content grew by a page.
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(-180, 0));
    v->removeAllPages();
    v->addPages({Panel::create(), Panel::create()});
    EXPECT_EQ(v->getCurrentPageIndex(), 0) << "the first page of an empty view shows";
}

TEST_F(PageViewTest, AVerticalListInAPageScrollsUpAndDownWhileSidewaysTurnsThePage) {
    auto scene = runScene();
    auto v = makePages(scene, 2);
    auto list = ListView::create();
    list->setContentSize({60, 60});
    // Without coasting the list's offset changes by exactly the finger's way, so the sums below
    // are exact.
    list->setInertiaScrollEnabled(false);
    for (int i = 0; i < 10; ++i) {
        auto row = Panel::create();
        row->setContentSize({60, 20});
        list->pushBackItem(row);
    }
    auto button = Widget::create(); // in the list's first row, on screen (30, 65) to (70, 75)
    button->setTouchEnabled(true);
    button->setContentSize({40, 10});
    button->setPosition(10, 5);
    list->getItem(0)->addChild(button);
    v->getPage(0)->addChild(list);
    frame();
    ui_test::Recorder rec;
    rec.attach(button, "b");

    // Up and down: the list's, whether the drag began on its background or on the button.
    drag({25, 40}, {25, 60});
    framesUntilRest(v);
    // Ten rows of 20 make 200 points of content in a 60-high list, so its top is at -140.
    EXPECT_EQ(list->getInnerContainerPosition().y, -140 + 20);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    // Puts the first row, and the button in it, back where the next drag starts.
    list->jumpToTop();
    frame();
    drag({50, 68}, {50, 80}, 12);
    framesUntilRest(v);
    // Only the last event is checked, as the small steps before the threshold may reach the button
    // as moves.
    EXPECT_EQ(rec.events.back(), "b:canceled");
    EXPECT_EQ(list->getInnerContainerPosition().y, -140 + 12);
    EXPECT_EQ(v->getCurrentPageIndex(), 0);

    // Sideways: the page view's, from the list's background and from the button.
    list->jumpToTop();
    frame();
    drag({75, 50}, {50, 50}, 1);
    framesUntilRest(v);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    EXPECT_EQ(list->getInnerContainerPosition().y, -140) << "the list did not move";
    // Page 0 must show again for the button to be under the next drag.
    v->setCurrentPageIndex(0);
    frame();
    rec.events.clear();
    drag({60, 70}, {35, 70}, 1);
    framesUntilRest(v);
    EXPECT_EQ(v->getCurrentPageIndex(), 1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b:began", "b:canceled"}));
    EXPECT_EQ(list->getInnerContainerPosition().y, -140);
}

TEST_F(PageViewTest, IndicatorDotsShowTheCurrentPage) {
    auto scene = runScene();
    auto v = makePages(scene, 3);
    v->setIndicatorEnabled(true);
    v->setIndicatorColor({100, 100, 100});
    v->setIndicatorSelectedColor({255, 255, 255});
    frame();
    // Dots 14 apart centred at (30, 12) of the view: on screen x 36, 50, 64 at y 32.
    Image shot = Director::getInstance().captureScreen();
    // Captured rows run top to bottom, so scene y 32 is row 67. The image is held by reference:
    // assigning a new capture to it makes this read the new one.
    auto at = [&shot](int x, int y) { return pixelAt(shot, x, 99 - y); };
    // Green tells the dots apart: 255 selected, 100 not, while the first two pages have 50 and
    // 180, so a missing dot would not pass.
    EXPECT_NEAR(at(36, 32).g, 255, 2);
    EXPECT_NEAR(at(50, 32).g, 100, 2);
    EXPECT_NEAR(at(64, 32).g, 100, 2);
    EXPECT_NEAR(at(43, 32).r, kPageColours[0].r, 2) << "the page between the dots";
    EXPECT_NEAR(at(43, 32).g, kPageColours[0].g, 2);
    v->setCurrentPageIndex(1);
    frame();
    shot = Director::getInstance().captureScreen();
    EXPECT_NEAR(at(36, 32).g, 100, 2);
    EXPECT_NEAR(at(50, 32).g, 255, 2);
    // Midway between two dots the second page's own green shows, so the page changed along with
    // the dots.
    EXPECT_NEAR(at(43, 32).g, kPageColours[1].g, 2);
}
