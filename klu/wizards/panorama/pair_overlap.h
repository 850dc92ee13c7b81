// SPDX-License-Identifier: GPL-3.0-or-later
// Where two neighbouring projected photos overlap. Side by side (stacked = false) the second
// photo b lies right of the first a with its top-left at (ox, oy) in a's pixels, a negative ox
// taken as 0; stacked, b lies below a and a negative oy is taken as 0. Overlap pixel (j, i) is
// a(aX + j, aY + i) and b(bX + j, bY + i). Internal to the engine.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "klu/wizards/panorama/empty_pixel_marker.h"

struct PairOverlap {
  int width = 0, height = 0;
  int aX = 0, aY = 0, bX = 0, bY = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
};

PairOverlap OverlapOf(HIMAGE a, HIMAGE b, int ox, int oy, bool stacked);

// A pixel of a 24-bit image, rows counted from the top.
inline BYTE* Pixel24(HIMAGE image, int x, int y) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x;
}

// Luma in units of 1/32768: weights 0.587 green, 0.299 red, 0.114 blue.
inline int Luma(const BYTE* pixel) { return (19234 * pixel[1] + 9798 * pixel[2] + 3736 * pixel[0]) >> 15; }

// Neither pixel of the pair is the empty-pixel marker.
inline bool IsCommonPair(const BYTE* a, const BYTE* b) { return !IsEmptyMarker(a) && !IsEmptyMarker(b); }

// Calls visit(j, i, aPixel, bPixel) for every pair of the overlap.
template <typename Visit>
void ForEachPair(HIMAGE a, HIMAGE b, const PairOverlap& o, Visit visit) {
  for (int i = 0; i < o.height; ++i)
    for (int j = 0; j < o.width; ++j) visit(j, i, Pixel24(a, o.aX + j, o.aY + i), Pixel24(b, o.bX + j, o.bY + i));
}
