#pragma once
// The pages of the gallery's page view: one empty page per picture, and only the pages near
// the current one holding their display picture, so the view can list any number of them.
// A page shows at most one picture, the sprite "image" (z-order 1), or the placeholder
// "gallery_dummy.png" (z-order 0): paging one page at a time, the pictures within two pages of
// the current one are loaded and those three pages away show the placeholder again.
//
// Display pictures are decoded off the main thread and go through the texture cache under
// their file's path (GalleryViewLayer::galleryImagePath), the key the thumbnail grid releases
// when the screen goes.
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {
class Node;
class Sprite;
namespace ui {
class PageView;
}
} // namespace eng

namespace gallery {

class GalleryPages {
public:
    explicit GalleryPages(eng::ui::PageView* view) : view_(view) {}

    // One empty page per picture name, in list order (earlier pages are removed first); loads
    // the placeholder into the texture cache. The names are kept: the list they came from may
    // change before the pages go.
    void build(std::vector<std::string> names);
    int count() const;

    // Page i shows its display picture, fitted (fitScale) and centred; a missing or unreadable
    // gallery copy shows the placeholder. An index outside the pages does nothing.
    void load(int i);
    // Page i shows the placeholder, and its picture's texture leaves the cache.
    void unload(int i);
    // The window around the current page c after paging forward (load c + 2, unload c - 3)
    // or backward (load c - 2, unload c + 3), each only where that page exists.
    void keepWindow(int c, bool forward);
    // Removes every page, releasing the pictures they show.
    void clear();

    // The sprite page i shows as its picture, or its placeholder; null when none.
    eng::Sprite* pictureOf(int i) const;
    eng::Sprite* placeholderOf(int i) const;

    // The scale at which a picture of size s fits a view of size v: its larger side at 0.9 of
    // the view's, then, if it is still wider or taller than the view, its width or height at
    // 0.9 of the view's.
    static float fitScale(eng::Size s, eng::Size v);

    static constexpr const char* kPlaceholder = "gallery_dummy.png";
    static constexpr const char* kPageName = "panel_page";
    static constexpr const char* kPictureName = "image";
    static constexpr const char* kPlaceholderName = "image_dummy";
    static constexpr float kFill = 0.9f;

private:
    eng::Node* page(int i) const;
    // Puts `sprite` on the page as its picture or placeholder, in place of either.
    void show(eng::Node* page, eng::Sprite* sprite, const char* name, int z);
    std::string keyOf(int i) const;

    eng::ui::PageView* view_;
    std::vector<std::string> names_;
};

} // namespace gallery
