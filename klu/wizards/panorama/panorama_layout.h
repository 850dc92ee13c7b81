// SPDX-License-Identifier: GPL-3.0-or-later
// Placing the photos of a row or column on the cylinder: from the middle photo outwards each
// neighbour's roll and vertical shift are solved from the matched points, giving every photo's
// centre, top-left corner and offset to its predecessor in the panorama, and the panorama's
// size; and how badly the matched points of a layout meet.
#pragma once

#include "klu/wizards/panorama/panorama_data.h"
#include "platform/win/types.h"

// The mean offsets of a set of point pairs (x1, y1, x2, y2) and the mean rotation between them.
struct PairMeasure {
  double dx = 0, dy = 0, rotation = 0;
};

// Means of x1 - x2 and y1 - y2 after the second points are turned about the centre by minus
// the mean rotation; the rotation is the mean difference of the direction angles of the vectors
// between the first points and between the second points (first minus second, or the reverse
// for sign -1), over the pairs of pairs whose first points lie at least 30 pixels apart.
PairMeasure MeasurePairs(const float (*pairs)[4], int count, double cx, double cy, int sign);

// The middle photo (n / 2 for odd n, n / 2 - 1 for even n) gets the shift and roll; the others
// follow. Answers the panorama's size in preview pixels (0 x 0 without photos).
SIZE LayOut(CPanoramaData* project, double shift, double roll);

// The sum over all matched pairs of how far apart their projections land at the current
// layout's offsets.
double MeasureLayoutError(const CPanoramaData& project);
