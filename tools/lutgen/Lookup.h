#pragma once
// Lookup pictures: a 64 x 64 x 64 colour cube in a 512 x 512 picture of 8 x 8 tiles of
// 64 x 64. Blue picks the tile (tile b: column b % 8, row b / 8), red runs right and green
// runs down inside a tile; entry (r, g, b) holds the look's output for the input
// (r, g, b) x 255/63. The film shaders read it the same way (two bilinear reads in the two
// nearest tiles, mixed by blue), and so does sampleLookup here.
#include "engine/image/Image.h"
#include "lutgen/Look.h"

namespace lutgen {

constexpr int kCubeSize = 64;
constexpr int kTilesPerRow = 8;
constexpr int kLookupSide = kCubeSize * kTilesPerRow;

// Pixel column and row of cube entry (r, g, b).
constexpr int entryX(int r, int b) { return (b % kTilesPerRow) * kCubeSize + r; }
constexpr int entryY(int g, int b) { return (b / kTilesPerRow) * kCubeSize + g; }

eng::Image makeLookup(const Look& look);

// True for a 512 x 512 RGBA picture.
bool isLookup(const eng::Image& image);

// The lookup's colour for a display colour (0..1), trilinear between the eight nearest entries.
Rgb sampleLookup(const eng::Image& lookup, Rgb colour);

// Every pixel of an RGBA picture through the lookup; alpha is kept.
eng::Image applyLookup(const eng::Image& lookup, const eng::Image& picture);

} // namespace lutgen
