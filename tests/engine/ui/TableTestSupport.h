#pragma once
// What the tests of the table view and of the views built on it ask of the cells in view.
#include <vector>

#include "engine/ui/TableView.h"

namespace table_test {

// The indices of the cells in view, lowest first.
inline std::vector<long> indicesInView(const eng::ui::TableView* t) {
    std::vector<long> out;
    for (eng::ui::TableViewCell* c : t->getCellsInView()) out.push_back(c->getIdx());
    return out;
}

inline std::vector<long> range(long first, long last) {
    std::vector<long> out;
    for (long i = first; i <= last; ++i) out.push_back(i);
    return out;
}

} // namespace table_test
