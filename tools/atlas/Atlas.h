#pragma once
// Sprite-sheet packing: many small pictures into one sheet picture plus a JSON index of named
// pixel rectangles (docs/sprite-sheets.md). Every frame is surrounded by `padding` pixels that
// repeat its edge pixels, so that linear filtering at a frame's border never reads a neighbour.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace atlas {

struct Frame {
    std::string name;
    eng::Image image; // RGBA8888
};

struct Placement {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0; // the frame's own pixels, top-left origin
};

struct Options {
    int maxSize = 2048; // neither side of the sheet grows past this
    int padding = 2;
};

struct Sheet {
    eng::Image image;
    std::vector<Placement> placements; // in the order of the input frames
    std::string error;                 // set when the frames could not be packed
    bool ok() const { return error.empty(); }
};

// Packs the frames into the smallest sheet the shelf layout finds within the size limit. The
// result depends only on the frames (sizes and names), never on their order.
Sheet pack(const std::vector<Frame>& frames, const Options& options = {});

// The JSON index: {"texture": textureName, "frames": {name: {"x","y","w","h"}}}, names sorted.
std::string indexJSON(const std::string& textureName, const std::vector<Placement>& placements);

// The command line: atlas --output DIR/NAME.json [--texture FILE] [--max-size N] [--padding N]
// PICTURE... Frames are named after their files ("focus_white.png"); the sheet picture is
// written beside the index (NAME.png unless --texture says otherwise). 0 on success; otherwise
// the reason goes to `err` and nothing is left half-written.
int run(const std::vector<std::string>& args, std::ostream& err);

} // namespace atlas
