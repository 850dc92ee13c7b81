// SPDX-License-Identifier: GPL-3.0-or-later
// The spin and zoom blurs of the blur engine: every pixel becomes the mean of itself and the
// points that copies of the picture turned about a centre (spin) or scaled towards it (zoom)
// bring to it, optionally weighted by an 8-bit mask.
#pragma once

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Both take the centre as fractions of width and of height (rows counted in memory order) and
// blur `source` into `destination` (same size and depth: 8, 16, 24 or 48 bits; may be one image).
// A nonzero `highQuality` takes three times the angles, or four times the scales. Masks, means and
// progress as the motion blur's. 1 done; 0 refused (values not numbers, a negative sample count),
// no memory (nothing written) or stopped through progress (unbegun rows keep their content).

// Turns over an arc of `angle` degrees centred on the pixel's own direction. Angles so slightly
// negative that fewer than two angles remain leave the picture as it is.
int AIPxSpinBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, double angle, int highQuality,
                 double centreColumn, double centreRow, KimProgressCallback progress, void* user);

// Scales from 1 down to about 1 - amount / 100 towards the centre; amounts below 1 leave the
// picture as it is.
int AIPxZoomBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, double amount, int highQuality,
                 double centreColumn, double centreRow, KimProgressCallback progress, void* user);
