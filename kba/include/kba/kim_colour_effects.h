// SPDX-License-Identifier: GPL-3.0-or-later
// Colour point effects: red, green and blue shifts, sepia, a gradient map of grey levels, and the
// combination of two masks under a ceiling. Rectangles are inclusive, counted from the top and
// clipped to the images, which must have one size; the source may be its own destination.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

#pragma pack(push, 1)
// One colour stop: red, green and blue in the low three bytes, then its position 0..255.
struct sGradientMapColorPos {
  COLORREF colour;
  BYTE position;
};
#pragma pack(pop)

// A caller's list: the first item and the count.
template <typename Item>
struct dsDynArray {
  Item* items;
  int32_t count;
};

// Adds red, green and blue shifts (percent, -100..100; x 1.27 for 24-bit sources, x 327.67 for
// 48-bit ones, in single precision, truncated) and clamps. The callback hears (rows begun, rows)
// whenever the rows left are a multiple of 64; a negative answer stops before that row.
extern "C" KBA_API void ColorBalance(HIMAGE source, HIMAGE destination, RECT rectangle, int red, int green, int blue,
                                     KimProgressCallback progress, void* user);
// Desaturates into the destination, applies a fixed darker, flatter brightness-contrast curve and
// warms by `strength` (red up, blue down). Progress runs over three phases and cannot stop it.
extern "C" KBA_API void Sepia(HIMAGE source, HIMAGE destination, RECT rectangle, int strength,
                              KimProgressCallback progress, void* user);
// Replaces blue, green and red of each destination pixel by the gradient's colour at the
// pixel's green level (the source is not read; callers write a grey picture first). Stops are in
// ascending position order; fewer than two write black. 16-bit levels for 48-bit sources.
extern "C" KBA_API void GradientMap(HIMAGE source, HIMAGE destination, RECT rectangle,
                                    const dsDynArray<sGradientMapColorPos>* stops, KimProgressCallback progress,
                                    void* user);
// Combines the first byte of each pixel of two masks into the output's first bytes: with
// p = first / 255 and q = second / 255, p + (1 - p) q up to the limit while q is below it, else q.
// The masks must cover the output; images under 8 bits are refused.
KBA_API void AlphaCompositeLimit(HIMAGE first, HIMAGE second, HIMAGE output, double limit);
// The same over rectangles (each walked from its bottom-left pixel, the output's giving the
// size), always min(p + (1 - p) q, limit). Rectangles that leave their image write nothing.
KBA_API void AlphaCompositeLimit(HIMAGE first, HIMAGE second, HIMAGE output, RECT firstRect, RECT secondRect,
                                 RECT outputRect, double limit);
