/*
 * Lays pages end to end in the scroll view's inner container and, when a drag is released, picks a
 * page and scrolls to it. Changes to the pages, the size or the direction run layoutPages first,
 * since positionOfPage depends on the container size it sets. Two indices drive the reporting:
 * current_ is the page shown or being scrolled to, lastTurned_ the one last settled on, and
 * onAutoScrollEnded calls the callback when they differ. Both are -1 while there are no pages.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "engine/gl/GLObject.h"

namespace eng::ui {

class PageView::Indicator : public Node {
public:
    explicit Indicator(PageView* owner) : owner_(owner) {}
    const char* getTypeName() const override { return "PageIndicator"; }

    void draw(Renderer& r, const Affine& t, Color4B color) override {
        const PageView& v = *owner_;
        int n = v.getPageCount();
        if (n == 0 || color.a == 0) return;
        float d = v.indicatorDot_;
        // The mask radius is in pixels, at least 1 so that a tiny dot still has a mask: a dot of 8
        // points at scale 2 gives 8.
        int radiusPx = std::max(1, int(std::lround(d * 0.5f * contentScaleFactor())));
        float insetPx = float(radiusPx);
        Vec2 centre = v.getIndicatorPosition();
        // The dots are centred on the indicator position: three dots spaced 14 apart span 28 and
        // sit at -14, 0 and 14.
        float span = float(n - 1) * v.indicatorSpacing_;
        for (int i = 0; i < n; ++i) {
            Color3B c = i == v.current_ ? v.indicatorSelectedColor_ : v.indicatorColor_;
            Color4B tint{uint8_t(unsigned(c.r) * color.r / 255), uint8_t(unsigned(c.g) * color.g / 255),
                         uint8_t(unsigned(c.b) * color.b / 255), color.a};
            // A row along a horizontal page view, a column (first page on top) along a vertical one.
            float along = -span / 2 + float(i) * v.indicatorSpacing_;
            Vec2 at = v.horizontal() ? Vec2(centre.x + along, centre.y) : Vec2(centre.x, centre.y - along);
            drawFilledRect(r, t, Rect(at.x - d / 2, at.y - d / 2, d, d), roundedMask(radiusPx),
                           {insetPx, insetPx, insetPx, insetPx}, d / 2, [tint](Vec2) { return tint; });
        }
    }

private:
    // A plain pointer, because the view already holds the indicator by reference and a counted
    // pointer back would keep both alive for ever.
    PageView* owner_;
};

PageView::PageView() {
    ScrollView::setDirection(Direction::Horizontal);
    setInertiaScrollEnabled(false);
    setScrollBarEnabled(false);
    indicator_ = makeRef<Indicator>(this);
    indicator_->setVisible(false);
    addChild(indicator_, INT_MAX - 1);
}

RefPtr<PageView> PageView::create() { return RefPtr<PageView>::adopt(new PageView()); }

void PageView::setDirection(Direction direction) {
    ScrollView::setDirection(direction == Direction::Vertical ? Direction::Vertical : Direction::Horizontal);
    layoutPages();
    if (current_ >= 0) setInnerContainerPosition(positionOfPage(current_));
}

void PageView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    layoutPages();
    if (current_ >= 0) setInnerContainerPosition(positionOfPage(current_));
}

Panel* PageView::getPage(int index) const {
    return index >= 0 && index < getPageCount() ? pages_[size_t(index)].get() : nullptr;
}

void PageView::addPage(Panel* page) { insertPage(page, getPageCount()); }

void PageView::addPages(const std::vector<RefPtr<Panel>>& pages) {
    std::unordered_set<const Panel*> present;
    for (const auto& p : pages_) present.insert(p.get());
    for (const auto& page : pages) {
        // The set starts with the pages already here and grows with each one accepted, so a page
        // listed twice in the argument is also added once.
        if (!page || !present.insert(page.get()).second) continue;
        pages_.push_back(page);
        if (page->getParent()) page->removeFromParent();
        getInnerContainer()->addChild(page);
    }
    if (pages_.empty()) return;
    if (current_ < 0) current_ = lastTurned_ = 0;
    layoutPages();
    if (!isScrolling() && !isAutoScrolling()) setInnerContainerPosition(positionOfPage(current_));
}

void PageView::insertPage(Panel* page, int index) {
    if (!page || std::any_of(pages_.begin(), pages_.end(), [page](auto& p) { return p.get() == page; })) return;
    index = std::clamp(index, 0, getPageCount());
    // The list takes its reference before the page leaves its old parent, which may have held the
    // only other one.
    pages_.insert(pages_.begin() + index, RefPtr<Panel>(page));
    if (page->getParent()) page->removeFromParent();
    getInnerContainer()->addChild(page);
    // The page shown stays shown.
    if (current_ < 0) current_ = lastTurned_ = 0;
    else {
        // An insert at or before the shown page pushes it one place along: with page 1 shown,
        // inserting at 1 makes it page 2.
        if (index <= current_) ++current_;
        if (index <= lastTurned_) ++lastTurned_;
    }
    layoutPages();
    if (!isScrolling() && !isAutoScrolling()) setInnerContainerPosition(positionOfPage(current_));
}

void PageView::removePage(Panel* page) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) {
            removePageAtIndex(int(i));
            return;
        }
}

void PageView::removePageAtIndex(int index) {
    if (index < 0 || index >= getPageCount()) return;
    RefPtr<Panel> page = pages_[size_t(index)];
    pages_.erase(pages_.begin() + index);
    int n = getPageCount();
    // Removing page 0 of three while page 2 is current gives 1. Removing page 2 itself also gives
    // 1, through the cap, and removing the only page gives -1.
    auto shift = [index, n](int& i) {
        if (index < i) --i;
        i = std::min(i, n - 1);
    };
    shift(current_);
    shift(lastTurned_);
    page->removeFromParent();
    layoutPages();
    if (current_ >= 0 && !isScrolling()) {
        // A running scroll was aimed using the layout before the removal, so it is stopped and the
        // container placed directly.
        stopAutoScroll();
        setInnerContainerPosition(positionOfPage(current_));
    }
}

void PageView::removeAllPages() {
    auto pages = std::move(pages_);
    pages_.clear();
    current_ = lastTurned_ = -1;
    for (auto& p : pages) p->removeFromParent();
    stopAutoScroll();
    layoutPages();
}

void PageView::layoutPages() {
    Size view = getContentSize();
    float n = float(pages_.size());
    setInnerContainerSize(horizontal() ? Size(n * view.width, view.height) : Size(view.width, n * view.height));
    Size inner = getInnerContainerSize();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Panel* page = pages_[i].get();
        page->setContentSize(view);
        // In a vertical view the first page has the highest y: with three pages 100 high in a
        // container of 300, page 0 starts at 200 and page 2 at 0.
        Vec2 origin = horizontal() ? Vec2(float(i) * view.width, 0) : Vec2(0, inner.height - float(i + 1) * view.height);
        Vec2 a = page->getAnchorPoint();
        // A node's position is that of its anchor point, so the anchor's share of the size is
        // added to the page's corner.
        page->setPosition({origin.x + a.x * view.width, origin.y + a.y * view.height});
    }
}

Vec2 PageView::positionOfPage(int index) const {
    Size view = getContentSize();
    if (horizontal()) return {-float(index) * view.width, 0};
    return {0, getMinInnerContainerPosition().y + float(index) * view.height};
}

// The inverse of positionOfPage: 1.5 means halfway between pages 1 and 2. A view without extent
// counts as 0, which avoids dividing by zero.
float PageView::pageProgress() const {
    Size view = getContentSize();
    Vec2 p = getInnerContainerPosition();
    if (horizontal()) return view.width > 0 ? -p.x / view.width : 0;
    return view.height > 0 ? (p.y - getMinInnerContainerPosition().y) / view.height : 0;
}

void PageView::setCurrentPageIndex(int index) {
    if (pages_.empty()) return;
    index = std::clamp(index, 0, getPageCount() - 1);
    stopAutoScroll();
    // Setting both indices together leaves no difference for onAutoScrollEnded to report.
    current_ = lastTurned_ = index;
    setInnerContainerPosition(positionOfPage(index));
}

void PageView::scrollToPage(int index, float seconds) {
    if (pages_.empty()) return;
    // The index changes before the movement starts, while lastTurned_ keeps the old page until
    // arrival.
    current_ = std::clamp(index, 0, getPageCount() - 1);
    startAutoScroll(positionOfPage(current_), seconds, true);
}

void PageView::onFingerReleased(Vec2 velocity) {
    if (pages_.empty()) {
        ScrollView::onFingerReleased(velocity);
        return;
    }
    // Speed towards the later pages: the finger moving left (up in a vertical view).
    float towardsLater = horizontal() ? -velocity.x : velocity.y;
    float p = pageProgress();
    // At progress 1.25 a slow release settles on page 1, a flick towards later pages goes to 2 and
    // one towards earlier pages back to 1. From exactly 1, the flicks give 2 and 0.
    int target = towardsLater >= flickSpeed_     ? int(std::floor(p)) + 1
                 : towardsLater <= -flickSpeed_ ? int(std::ceil(p)) - 1
                                                : int(std::lround(p));
    target = std::clamp(target, 0, getPageCount() - 1);
    if (target == current_ && positionOfPage(target) == getInnerContainerPosition()) return;
    scrollToPage(target, turnTime_);
}

void PageView::onAutoScrollEnded() {
    if (current_ < 0 || current_ == lastTurned_) return;
    lastTurned_ = current_;
    if (!turningCallback_) return;
    // The callback may drop the last outside reference to the view or install another callback, so
    // the view is held and a copy is called.
    RefPtr<PageView> keep(this);
    auto callback = turningCallback_;
    callback(this, current_);
}

void PageView::setIndicatorEnabled(bool enabled) {
    indicatorEnabled_ = enabled;
    indicator_->setVisible(enabled);
}

Vec2 PageView::getIndicatorPosition() const {
    if (indicatorPlaced_) return indicatorPosition_;
    Size view = getContentSize();
    return horizontal() ? Vec2(view.width / 2, 12) : Vec2(view.width - 12, view.height / 2);
}

std::string PageView::getDescriptionText() const {
    return "current page " + std::to_string(current_) + " (" + std::to_string(pages_.size()) + " pages)";
}

} // namespace eng::ui
