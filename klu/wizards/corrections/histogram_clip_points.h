// SPDX-License-Identifier: GPL-3.0-or-later
// The black and white points of one channel, found in its cumulative histogram: 256 entries,
// entry k the percentage (0 to 100) of the pixels whose value is at most k.
#pragma once

// The black point is the first level whose entry is above `low` (0 when none is); the white
// point the smallest level above which at most `high` percent of the pixels lie: one more than
// the last level from 1 on whose remainder (100 less its entry) is above `high` (255 when none
// is; entry 0 is never looked at). Both are stored; the white point is also the answer.
int FindHistogramClipPoints(const double* table, float low, float high, int* black, int* white);
