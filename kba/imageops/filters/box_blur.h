// SPDX-License-Identifier: GPL-3.0-or-later
// The box family of the blur engine: a running-sum box over every line, horizontally from the
// source into the destination and then vertically over the destination in place, with edges
// repeated. Whole radii sum in integers (or, under a mask, weight each sample by its mask value);
// fractional radii give the two end taps the fraction's weight.
#pragma once

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Blurs `source` into `destination` (may be one image; same size and depth: 8, 16, 24 or 48
// bits). Channel bits: 4 channel 0, 2 channel 1, 1 channel 2, 0 all; unselected channels keep the
// destination's values. A mask (8 bits, the source's size) weights each sample by value / 255 and
// leaves pixels under 0 unchanged; fractional radii ignore mask and channel bits. Progress hears
// (1, 2) before the horizontal pass and (2, 2) before the vertical one from the calling thread.
// 1 done; 0 for refused images or radius (negative, not a number, above 2^30), a side below 3
// pixels, a buffer that could not be had (nothing written), or a negative progress answer.
int AIPxBoxBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, double radius, int channelBits,
                KimProgressCallback progress, void* user);
