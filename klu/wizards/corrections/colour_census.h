// SPDX-License-Identifier: GPL-3.0-or-later
// The colour census of a picture: every pixel sorted into one of 32 classes by its brightest
// and its darkest channel, which tells the automatic corrections how much of a picture is, for
// instance, bright and reddish (class 18: warm light tones such as skin).
//
// Class = 4 x (c + 4 when the brightest sample is 129 or more) + m, with c the brightest channel
// (0 red, 1 green, 2 blue: red unless green is greater than red, blue only when greater than
// both) and m the darkest (blue when smaller than both others, else green when smaller than red,
// else red). The 16-bit census compares its samples with the same 129, so nearly every
// non-black 16-bit pixel counts as bright.
#pragma once

#include <cstdint>

#include "kba/kim.h"

struct ColourClassCount {
  uint32_t count;
  float fraction;
};
using ColourClassCounts = ColourClassCount[32];

// Add one count per pixel of a 24-bit (8-bit channels, blue first) or a 48-bit (16-bit
// channels) picture to the classes; the counts are not cleared and the fractions not touched.
// Pictures of other depths add nothing.
void CountColourClasses24(HIMAGE image, ColourClassCounts& counts);
void CountColourClasses48(HIMAGE image, ColourClassCounts& counts);

// The census of a 24- or 48-bit picture: the classes cleared, counted with the variant for the
// depth and their fractions of width x height set. Other depths leave every class at 0.
void ColourCensus(HIMAGE image, ColourClassCounts& counts);
