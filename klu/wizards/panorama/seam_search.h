// SPDX-License-Identifier: GPL-3.0-or-later
// The cut line through the difference image of an overlap: a path of least difference with one
// point per row (photos side by side, H) or per column (stacked, V) from a start to an end point,
// found on a blurred copy, pulled toward the middle and toward its ends, then refined and
// smoothed.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// Fills path with end.y - start.y + 1 points (H) or end.x - start.x + 1 (V) and answers that
// count; 0 when the working memory cannot be had or the ends leave no path, the caller's array
// then untouched. Paths of fewer than six points have no pull toward their ends.
int FindSeamH(HIMAGE diff, const POINT* start, const POINT* end, POINT* path);
int FindSeamV(HIMAGE diff, const POINT* start, const POINT* end, POINT* path);

// Each inner point becomes the mean of its neighbours up to `radius` each way (fewer near the
// ends, symmetrically), computed from the unsmoothed points and rounded half away from zero;
// the first and last point stay. Nothing changes for a radius below 1.
void SmoothPath(POINT* path, int count, int radius);
