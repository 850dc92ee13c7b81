// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle effect: jigsaw piece outlines with knobs drawn over a picture in a colour, some
// pieces left out (filled with the colour), on a random layout that the caller keeps.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// One piece: the side each edge's knob points to (+1 or -1) and whether it is left out.
struct puzzleRandCell {
  int edgeTop;
  int edgeRight;
  int edgeBottom;
  int edgeLeft;
  int missing;
};

// `result` receives a new picture of the source's size and depth (the caller frees it): the
// outlines of `pieces` pieces along the shorter side, pen `penWidth`, knobs of shape 0 to 6
// (other shapes: straight outer edges only), `missingPercent` of the drawn pieces filled.
// `*cells` is the caller's layout (null at first, array-new'd by this call): it is made anew
// when there is none, on `generate` or `piecesChanged`, and its missing pieces are redrawn
// also on `missingChanged`. Progress (row, rows - 1) after each row of pieces. 1 done, 0 when
// an image can't be made or the arguments are unusable.
extern "C" KBA_API int KimCreatePuzzleImage(int shape, HIMAGE source, HIMAGE& result, DWORD colour, int pieces,
                                            int penWidth, int missingPercent, int generate, int missingChanged,
                                            int piecesChanged, puzzleRandCell** cells, KimProgressCallback progress,
                                            void* user);
