// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting a projected photo into the panorama along its cut lines: from the cut line shared with
// the previous photo on (photos side by side: its left line; stacked: its upper line), faded
// across a band centred on that line into what the previous photo left there, with colour
// corrections measured along both of the photo's cut lines that vary along each line and ramp
// from one line to the next. Panorama and photo have the same depth, 24 or 48 bits; corrections
// and the brightness offset are in 8-bit units, scaled by 256 at 48 bits.
#pragma once

#include <cstdint>

#include "kba/kim.h"

// One point of a cut line, in the pasted photo's pixel coordinates, with the colour correction
// measured there and its difference score (not used when pasting).
struct SeamPoint {
  int16_t x, y;
  int16_t red, green, blue;
  int16_t cost;
};

// Photos side by side. (ox, oy): the photo's top-left pixel in the panorama. leftLine is the
// cut line shared with the previous photo, sorted by y (leftCount 0 for the first photo),
// rightLine the one shared with the next (rightCount 0 for the last). defaultSeam is the seam
// column without a left line; 0 also switches the fading off. Answers 1, also when nothing was
// pasted (the photo misses the panorama, or the two differ in depth).
int PasteAlongSeamH(HIMAGE panorama, HIMAGE image, int ox, int oy, int defaultSeam, const SeamPoint* leftLine,
                    int leftCount, const SeamPoint* rightLine, int rightCount, int brightness, int featherWidth);

// Stacked photos: the same with rows and columns exchanged; the lines are sorted by x and give
// seam rows, and an odd feather width is raised to the next even one.
int PasteAlongSeamV(HIMAGE panorama, HIMAGE image, int ox, int oy, int defaultSeam, const SeamPoint* upperLine,
                    int upperCount, const SeamPoint* lowerLine, int lowerCount, int brightness, int featherWidth);
