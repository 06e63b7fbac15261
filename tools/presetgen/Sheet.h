#pragma once
// The contact sheet of the looks: developed prints on the interface's dark ground in a grid,
// each with the preset's name and a caption (its film, FX and border) centred below it.
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace presetgen {

struct SheetTile {
    eng::Image print;
    std::string title;
    std::string caption;
};

struct SheetLayout {
    int columns = 5;
    int cellWidth = 340;   // a column, margins included
    int printHeight = 400; // the prints are fitted into the cell's width and this height
    int margin = 24;       // around the grid and between the prints
};

// The sheet; an empty picture when there is nothing to show or no font for the texts.
eng::Image contactSheet(const std::vector<SheetTile>& tiles, const SheetLayout& layout);

} // namespace presetgen
