// SPDX-License-Identifier: GPL-3.0-or-later
// The grey masks of the SMPTE wipes, made by the engine itself: one pattern per mask number
// (bars, boxes, barn doors, diagonals, vees, zig-zags, irises, polygons, ellipses, stars,
// clocks, fans, sweeps, snakes, spirals, waterfalls), where a pixel's grey level tells how early
// in the wipe the new picture covers it: the darkest first. The levels are spread over the
// pixels evenly, so that at a level L about L / 256 of the frame is covered, whatever the shape.
// Some wipe numbers use another number's mask mirrored.
#pragma once

#include <kba/kim.h>

// The mask a wipe number draws from and how it is mirrored: flip 1 exchanges left and right,
// 2 top and bottom, 3 both; a number not in the mirror table uses its own mask unmirrored.
struct SKmoWipeMaskChoice {
  int mask;
  int flip;
};
SKmoWipeMaskChoice GetWipeMaskChoice(int wipe);

// The mask's pattern as an 8-bit grey image (palette 0 black to 255 white) of the size; 0 for a
// number without a pattern, a size below 1 or no memory. The caller owns it.
HIMAGE MakeWipeMask(int mask, int width, int height);

// The mask of the wipe number as its choice mirrors it, at the frame size; 0 when the number
// has none. The caller owns it.
HIMAGE LoadWipeMaskImage(int wipe, int frameWidth, int frameHeight);
