// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis of the overlap of two neighbouring projected 24-bit photos (see pair_overlap.h for the
// pair geometry; functions ending in H take b right of a, in V below it): the grey difference
// image of the overlap, mean brightness and colour differences over the whole overlap and in a
// window, and the two end points of the cut line. Uncovered pixels carry the empty-pixel marker
// (254, 254, 254); a pair is common when neither pixel is the marker.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// The difference image of the overlap: |luma(a) - clamp(luma(b) - lumaShift)| in all three
// channels, the marker where the pair is not common (a true difference of 254 reads as
// uncovered too). With target 0 a new image is made (freed by the caller with KIMDeleteImage);
// else the target, of the overlap's size, is overwritten and answered. 0 for an empty overlap,
// a target of another size or an image that cannot be made.
HIMAGE MakeDiffImageH(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE target, int lumaShift);
HIMAGE MakeDiffImageV(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE target, int lumaShift);

// Largest blue value and the truncated mean over the pixels of which no channel is 254; both 0
// when there is none.
void GetDiffImageStats(HIMAGE diff, int* mean, int* max);

// Mean of b - a per channel and of the luma difference over the common pairs, each truncated
// toward zero; all 0 without a common pair. diff, max and mean are passed along unused.
void GetMeanColorDiffH(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE diff, int max, int mean, int* red, int* green,
                       int* blue, int* luma);
void GetMeanColorDiffV(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE diff, int max, int mean, int* red, int* green,
                       int* blue, int* luma);

// Mean luma of b minus mean luma of a over the common pairs (each mean truncated); 0 without a
// common pair. The V form answers 0 unless oy > 0.
int GetLumaShiftH(HIMAGE a, HIMAGE b, int ox, int oy);
int GetLumaShiftV(HIMAGE a, HIMAGE b, int ox, int oy);

// Mean colour difference (b + shiftB) - (a + shiftA), each sample clamped to 0..255, over the
// common pairs of a window of `size` pixels along overlap row y centred on column x (H), or along
// overlap column x centred on row y (V); rounded half away from zero. 1 when the window held a
// common pair, else 0 with the outputs 0.
int GetLocalColorShiftH(HIMAGE a, HIMAGE b, int ox, int oy, int x, int y, int size, int shiftA, int shiftB, int* red,
                        int* green, int* blue);
int GetLocalColorShiftV(HIMAGE a, HIMAGE b, int ox, int oy, int x, int y, int size, int shiftA, int shiftB, int* red,
                        int* green, int* blue);

// The overlap's size, the first row of a and of b it covers (V: columns), the straight line
// through the middle of the covered band measured on two rows (V: columns) near the middle, its
// ends clipped to the overlap, and the first and last covered points on it. 1 on success, 0 for
// an empty overlap or one without a common pair. Overlaps of fewer than 20 rows (columns), where
// the two measured rows coincide, give a line without slope.
int FindSeamEndsH(HIMAGE a, HIMAGE b, int ox, int oy, POINT* start, POINT* end, POINT* firstCovered, POINT* lastCovered,
                  int* overlapWidth, int* overlapHeight, int* meanSpan, int* aFirstRow, int* bFirstRow);
int FindSeamEndsV(HIMAGE a, HIMAGE b, int ox, int oy, POINT* start, POINT* end, POINT* firstCovered, POINT* lastCovered,
                  int* overlapWidth, int* overlapHeight, int* meanSpan, int* aFirstColumn, int* bFirstColumn);

// Difference score of a cut-line point: 2, plus for each covered pixel of row y within three
// columns of x, 2 when its value exceeds 20 and 1 more when it exceeds 50. level has no effect.
int GetSeamPointCost(HIMAGE diff, int x, int y, int level);

// Whether (x, y) of a difference image lies in a clean patch of low difference: far enough from
// the edges, no uncovered pixel on the cross through it, and fewer than a quarter of the size x
// size patch uncovered or at least (level1 + level2 / 2) / 2.
int IsPatchClear(HIMAGE diff, int x, int y, int size, int margin, int level1, int level2);
