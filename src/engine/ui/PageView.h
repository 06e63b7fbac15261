#pragma once
// A scroll view of pages the size of the view, side by side (or one under the other in a
// vertical page view). A drag moves the pages with the finger; on release they snap to the
// nearest page, or, after a quick flick, to the next page in the flick's direction. Swipes
// are switched off with setTouchEnabled(false); touchable widgets on the pages still work.
//
// The current page is the one shown, or the one the pages are snapping or scrolling to. The
// page-turning callback hears of each arrival (after a swipe or scrollToPage) at another page than
// the one shown before; setCurrentPageIndex() jumps without telling it.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

class PageView : public ScrollView {
public:
    using TurningCallback = std::function<void(PageView*, int page)>;

    static RefPtr<PageView> create();

    // Horizontal or vertical (Both and None are taken as horizontal).
    void setDirection(Direction direction) override;

    // Pages are resized to the view; a page already in this view is left where it is.
    void addPage(Panel* page);
    // Appends the pages as addPage would one by one, laying them out once: a view of thousands
    // of pages is built in time linear in their number.
    void addPages(const std::vector<RefPtr<Panel>>& pages);
    void insertPage(Panel* page, int index);
    void removePage(Panel* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<RefPtr<Panel>>& getPages() const { return pages_; }
    Panel* getPage(int index) const;
    int getPageCount() const { return int(pages_.size()); }

    // -1 when there are no pages.
    int getCurrentPageIndex() const { return current_; }
    // Shows the page at once (the index is held to the pages).
    void setCurrentPageIndex(int index);
    // Scrolls to the page over `seconds` (at once when not positive).
    void scrollToPage(int index, float seconds);
    void scrollToPage(int index) { scrollToPage(index, turnTime_); }

    // How long a snap to a page takes.
    void setPageTurnTime(float seconds) { turnTime_ = seconds; }
    float getPageTurnTime() const { return turnTime_; }
    // A release at least this fast (points per second) turns to the next page in its direction.
    void setFlickSpeed(float pointsPerSecond) { flickSpeed_ = pointsPerSecond; }
    float getFlickSpeed() const { return flickSpeed_; }

    // One callback; a new one replaces the old.
    void setPageTurningCallback(TurningCallback callback) { turningCallback_ = std::move(callback); }

    // A row of dots over the pages, the current one in its own colour; its centre sits at
    // the given point of the view (by default 12 points above the middle of the bottom edge).
    void setIndicatorEnabled(bool enabled);
    bool isIndicatorEnabled() const { return indicatorEnabled_; }
    void setIndicatorPosition(Vec2 viewPoint) { indicatorPosition_ = viewPoint, indicatorPlaced_ = true; }
    Vec2 getIndicatorPosition() const;
    void setIndicatorSpacing(float points) { indicatorSpacing_ = points; }
    void setIndicatorDotSize(float points) { indicatorDot_ = points; }
    void setIndicatorColor(Color3B color) { indicatorColor_ = color; }
    void setIndicatorSelectedColor(Color3B color) { indicatorSelectedColor_ = color; }

    void setContentSize(Size size) override;
    const char* getTypeName() const override { return "PageView"; }
    std::string getDescriptionText() const override;

protected:
    PageView();
    void onFingerReleased(Vec2 velocity) override;
    void onAutoScrollEnded() override;

private:
    class Indicator;
    bool horizontal() const { return getDirection() == Direction::Horizontal; }
    // Where the container stands when page `index` shows.
    Vec2 positionOfPage(int index) const;
    // How far the pages have moved from the first, in pages.
    float pageProgress() const;
    void layoutPages();

    std::vector<RefPtr<Panel>> pages_;
    int current_ = -1;
    int lastTurned_ = -1;
    float turnTime_ = 0.3f;
    float flickSpeed_ = 300;
    TurningCallback turningCallback_;

    bool indicatorEnabled_ = false;
    bool indicatorPlaced_ = false;
    Vec2 indicatorPosition_;
    float indicatorSpacing_ = 14;
    float indicatorDot_ = 8;
    Color3B indicatorColor_{170, 170, 170};
    Color3B indicatorSelectedColor_{255, 255, 255};
    RefPtr<Node> indicator_;
};

} // namespace eng::ui
