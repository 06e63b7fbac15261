/*
 * Keeps a table of scene factories indexed by screen: setFactory fills a slot, create runs it, and
 * replaceWith passes the result to the Director.
 */
#include "app/screens/Screens.h"

#include <algorithm>
#include <array>

#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"

namespace screens {
namespace {

// Indexed by the enumerator's value without a bounds check (Shop is 3), so a fifth Screen needs a
// larger array.
std::array<Factory, 4>& factories() {
    static std::array<Factory, 4> all;
    return all;
}

} // namespace

void setFactory(Screen screen, Factory factory) { factories()[static_cast<size_t>(screen)] = std::move(factory); }

eng::RefPtr<eng::Scene> create(Screen screen) {
    const Factory& factory = factories()[static_cast<size_t>(screen)];
    return factory ? factory() : nullptr;
}

bool replaceWith(Screen screen) {
    eng::RefPtr<eng::Scene> next = create(screen);
    if (!next) return false;
    eng::Director::getInstance().replaceScene(next);
    return true;
}

void addInterfaceDirectory() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string dir = files.getAssetRoot() + "res/gui/";
    std::vector<std::string> paths = files.getSearchPaths();
    // Compares exact text; an entry already listed keeps its position, so repeated calls don't
    // lengthen the list.
    if (std::find(paths.begin(), paths.end(), dir) != paths.end()) return;
    paths.insert(paths.begin(), dir);
    files.setSearchPaths(paths);
}

} // namespace screens
