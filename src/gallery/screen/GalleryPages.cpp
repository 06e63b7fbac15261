/*
 * Keeps a page view's pages in step with a list of picture names and swaps the sprites on them as
 * the current page moves. Page i and names_[i] belong together, and the name gives the texture
 * cache key, so the names have to outlive the pages. What a page shows is not recorded apart: it
 * is read from the name of its child sprite.
 */
#include "gallery/screen/GalleryPages.h"

#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Scene.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Panel.h"
#include "gallery/thumbnails/GalleryViewLayer.h"

using namespace eng;

namespace gallery {

float GalleryPages::fitScale(Size s, Size v) {
    if (s.width <= 0 || s.height <= 0) return 1;
    // A 1000 x 800 picture in a 1080 x 600 view starts at 0.9 * 1080 / 1000 = 0.972; its height
    // would be 777.6, above 600, so the scale drops to 0.9 * 600 / 800 = 0.675, giving 675 x 540.
    float k = s.width >= s.height ? kFill * v.width / s.width : kFill * v.height / s.height;
    if (s.width * k > v.width) k = kFill * v.width / s.width;
    if (s.height * k > v.height) k = kFill * v.height / s.height;
    return k;
}

void GalleryPages::build(std::vector<std::string> names) {
    clear();
    names_ = std::move(names);
    std::vector<RefPtr<ui::Panel>> pages;
    pages.reserve(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) {
        RefPtr<ui::Panel> page = ui::Panel::create();
        page->setName(kPageName);
        page->setContentSize(view_->getContentSize());
        pages.push_back(std::move(page));
    }
    view_->addPages(pages);
    TextureCache::getInstance().addImage(kPlaceholder);
}

int GalleryPages::count() const { return int(names_.size()); }

// The range test here lets load() and unload() take any index, so a caller may ask for the
// neighbours of the first or last page.
Node* GalleryPages::page(int i) const { return i >= 0 && i < count() ? view_->getPage(i) : nullptr; }

std::string GalleryPages::keyOf(int i) const { return GalleryViewLayer::galleryImagePath(names_[size_t(i)]); }

void GalleryPages::show(Node* page, Sprite* sprite, const char* name, int z) {
    for (const char* old : {kPictureName, kPlaceholderName})
        if (Node* shown = page->getChildByName(old)) shown->removeFromParent();
    const Size v = view_->getContentSize();
    sprite->setName(name);
    sprite->setScale(fitScale(sprite->getContentSize(), v));
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition({v.width / 2, v.height / 2});
    page->addChild(sprite, z);
}

void GalleryPages::load(int i) {
    Node* p = page(i);
    if (!p) return;
    const std::string key = keyOf(i);
    TextureCache& cache = TextureCache::getInstance();
    Texture2D* texture = cache.getTextureForKey(key);
    if (!texture) texture = cache.addImageInBackground(FileUtils::getInstance().getDataFromFile(key), key);
    if (RefPtr<Sprite> picture = texture ? Sprite::createWithTexture(texture) : nullptr) {
        show(p, picture.get(), kPictureName, 1);
        return;
    }
    // No gallery copy (or none that is a picture): the page still says a picture is there.
    if (RefPtr<Sprite> placeholder = Sprite::create(kPlaceholder)) show(p, placeholder.get(), kPlaceholderName, 0);
}

void GalleryPages::unload(int i) {
    Node* p = page(i);
    if (!p) return;
    // show() takes the picture off the page itself; the second branch does so when no placeholder
    // could be made. Either way the sprite has left the page before its texture leaves the cache.
    if (RefPtr<Sprite> placeholder = Sprite::create(kPlaceholder)) show(p, placeholder.get(), kPlaceholderName, 0);
    else if (Node* shown = p->getChildByName(kPictureName)) shown->removeFromParent();
    TextureCache::getInstance().removeTextureForKey(keyOf(i));
}

// With ten pages and 2 to 6 loaded, moving from 4 to 5 loads 7 and unloads 2; moving back to 4
// loads 2 and unloads 7.
void GalleryPages::keepWindow(int c, bool forward) {
    const int n = count();
    if (forward) {
        if (c + 2 < n) load(c + 2);
        if (c - 3 >= 0) unload(c - 3);
    } else {
        if (c - 2 >= 0) load(c - 2);
        if (c + 3 < n) unload(c + 3);
    }
}

void GalleryPages::clear() {
    // Has to come before the pages and names go: pictureOf() looks at the page and keyOf() at the
    // name.
    for (int i = 0; i < count(); ++i)
        if (pictureOf(i)) TextureCache::getInstance().removeTextureForKey(keyOf(i));
    view_->removeAllPages();
    names_.clear();
}

Sprite* GalleryPages::pictureOf(int i) const {
    Node* p = page(i);
    return p ? dynamic_cast<Sprite*>(p->getChildByName(kPictureName)) : nullptr;
}

Sprite* GalleryPages::placeholderOf(int i) const {
    Node* p = page(i);
    return p ? dynamic_cast<Sprite*>(p->getChildByName(kPlaceholderName)) : nullptr;
}

} // namespace gallery
