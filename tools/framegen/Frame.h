#pragma once
// framegen: instant-film frame pictures from a written description.
//
// A description gives the card and its window in millimetres, as one measures a print (the
// window's left and top edges from the card's top-left corner), the paper colour and how
// strongly its texture shows. From it come one frame picture per render size (opaque paper,
// a window of alpha 0 with pixel-aligned edges), the geometry the border script reports, the
// script itself, an icon and previews with a photograph inside.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/image/Image.h"
#include "fx/names/RenderSizes.h"

namespace framegen {

struct Rgb {
    double r = 0, g = 0, b = 0; // sRGB levels, 0..255
};

struct FrameSpec {
    std::string key;
    std::string comment; // one line for the script's header: what print this is
    double cardWidth = 0, cardHeight = 0;                                     // mm
    double windowLeft = 0, windowTop = 0, windowWidth = 0, windowHeight = 0; // mm
    Rgb paper{243, 241, 234};
    // How strongly each part of the paper texture shows; 1 is the normal matte card.
    double mottle = 1, tooth = 1, fibres = 1, emboss = 1;
    uint32_t seed = 1;
    // A print without a frame: the pictures are wholly transparent, at the card's size, so that
    // saving still gets its pixel size from them.
    bool borderless = false;
    std::string icon; // the icon's file name; "border_<key>.png" when not given
};

// The render sizes a border provides and the long side of its frame picture for each.
using SizeKey = fxnames::RenderSize;
const std::vector<SizeKey>& sizeKeys();
// The long side for a size name; 0 for an unknown name.
int longSideFor(const std::string& sizeName);

struct Geometry {
    int width = 0, height = 0; // the frame picture, pixels
    double pixelsPerMm = 0;
    // The window the border script reports, as fractions of the picture with y from the bottom,
    // as the screens place the photograph. They are the millimetre fractions and so the same
    // at every size: saving switches the frame picture to its size without the script
    // reporting again.
    double windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    // The transparent hole: whole pixels, rows counted from the top. It is the part of the
    // picture that the photograph placed in the reported window is sure to cover (see
    // geometryFor), so no transparent seam can show at its edges.
    int holeLeft = 0, holeTop = 0, holeWidth = 0, holeHeight = 0;
};

// The geometry of a frame picture whose long side is longSide pixels.
Geometry geometryFor(const FrameSpec& spec, int longSide);

// Where saving puts the photograph in the picture: int(width × window width) pixels wide from
// width × window x, likewise upwards from height × window y. Here in picture pixels with y
// from the top, and with the whole-pixel size taken one step short when the product is within
// a hair of a whole number, as 32-bit fractions may land on either side of it.
struct PhotoPlacement {
    double left = 0, top = 0;
    int width = 0, height = 0;
};
PhotoPlacement photoPlacement(const Geometry& geometry);

// Reads the description file: {"borders": {"<key>": {"card": [w, h], "window": [left, top,
// w, h], "paper": "#rrggbb", "mottle": .., "tooth": .., "fibres": .., "emboss": .., "seed": ..,
// "comment": "..", "borderless": true|false, "icon": "<file>.png"}, ...}}. False with a message when the text is not such a document or a
// window does not lie inside its card.
bool parseDescriptions(const std::string& json, std::vector<FrameSpec>& specs, std::string& error);
bool readDescriptions(const std::string& path, std::vector<FrameSpec>& specs, std::string& error);
const FrameSpec* findSpec(const std::vector<FrameSpec>& specs, const std::string& key);

// The frame picture: RGBA, rows top to bottom, alpha 255 on the paper and 0 in the window.
eng::Image renderFrame(const FrameSpec& spec, const Geometry& geometry);

// The file name of a size's frame picture inside the border archive (without the suffix).
// The host's cache control reads the same names (FRAME_PICTURES of render_cache_control.lua).
std::string frameFileName(const std::string& sizeName);
std::string iconFileName(const FrameSpec& spec);

// WebP with lossy colour at the given quality and lossless alpha; empty on failure.
eng::Bytes encodeWebP(const eng::Image& image, int quality);

// The border script: picks the frame picture of "rendersize", caches it as "border" and
// reports the window and the size.
std::string borderScript(const FrameSpec& spec);

// A neutral, softly lit landscape to show inside icons and previews.
eng::Image sampleScene(int width, int height);

// The photograph drawn into the window the way the saving composition does it: cut to the
// reported window's shape from the middle, scaled to it, and the frame laid over it.
eng::Image composeInto(const eng::Image& frame, const Geometry& geometry, const eng::Image& photo);

// The catalogue icon: the card with the sample inside, fitted into size × size on a
// transparent ground with a soft shadow.
eng::Image renderIcon(const FrameSpec& spec, int size);
// The banner of the effect lists: the same card on a dark table, width × height.
eng::Image renderBanner(const FrameSpec& spec, int width, int height);

} // namespace framegen
