// SPDX-License-Identifier: GPL-3.0-or-later
// The line blur of the blur engine: every pixel becomes the mean of the pixels on a short digital
// line through it, both ways along an angle (0 degrees runs along the stored rows' order, 90
// along a row), optionally weighted by an 8-bit mask.
#pragma once

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Blurs `source` into `destination` (same size and depth: 8, 16, 24 or 48 bits; may be one image)
// along a line of `length` pixels each way at `angle` degrees. Points outside the picture are left
// out. Without a mask, truncated means; with one (8 bits, the source's size), means weighted by
// value / 255 rounded to nearest even, pixels under 0 keeping the source's values. Progress hears
// (rows begun, height) from worker threads every 64 rows; a negative answer stops further rows,
// which keep the destination's content. 1 done; 0 refused, no memory (nothing written) or stopped.
int AIPxMotionBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, int length, double angle,
                   KimProgressCallback progress, void* user);
