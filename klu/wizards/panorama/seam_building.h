// SPDX-License-Identifier: GPL-3.0-or-later
// The cut lines along which the panorama's photos are pasted: the path of least difference
// through the overlap of two projected previews, each point carrying the colour correction that
// makes the two photos meet halfway, in the coordinates of the photo the line belongs to.
#pragma once

#include <vector>

#include "klu/wizards/panorama/panorama_data.h"
#include "klu/wizards/panorama/seam_paste.h"

// The cut line of photo `index` with its left (upper) neighbour for side 0 or its right (lower)
// neighbour for side 1, ordered by y (V: by x), its coordinates multiplied by the scale; empty
// when the two previews share no covered pixel. Side by side (H) or stacked (V).
std::vector<SeamPoint> BuildSeamH(const sPanoramaImage* images, int count, int index, int side, double scale);
std::vector<SeamPoint> BuildSeamV(const sPanoramaImage* images, int count, int index, int side, double scale);

// Each inner point's colour correction becomes the mean (rounded half away from zero) over the
// points up to halfWidth each way, fewer near the ends, symmetrically, taken from the unsmoothed
// values; the first and the last point keep theirs.
void SmoothSeamShifts(SeamPoint* line, int count, int halfWidth);
