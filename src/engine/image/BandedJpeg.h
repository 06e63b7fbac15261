#pragma once
// JPEG encoding of one picture on several threads. The picture is cut into bands of whole
// MCU rows, each band is encoded on its own thread with the same tables, and the bands' coded
// data are joined with restart markers (a restart resets exactly what a band starts without:
// the DC predictions and the bit buffer). The result is one ordinary baseline JPEG whose
// pixels decode exactly as those of a single-threaded encoding with the same quality.
#include "engine/base/Bytes.h"
#include "engine/image/Image.h"

namespace eng {

// RGBA rows top to bottom (alpha ignored), 4:2:0, standard Huffman tables. `bands` threads at
// most; pictures too small to split are encoded in one go. Empty on failure.
Bytes encodeJpegInBands(const Image& image, int quality, int bands);

// How many rows each band gets (a multiple of 16, the MCU height) for `bands` bands, so that
// one band's MCUs fit the 16-bit restart interval. 0 when the picture is not worth splitting.
int bandRows(int width, int height, int bands);

} // namespace eng
