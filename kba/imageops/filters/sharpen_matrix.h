// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the sharpen-kernel design: the blur models whose least-squares inverse the
// kernel is.
#pragma once

#include "kba/imageops/filters/float_matrix.h"

// The share of a disc of radius r, centred on the middle of pixel (0, 0), that falls inside the
// unit square of pixel (i, j).
float DiscCoverage(int i, int j, float r);
// A straight streak through the centre of the square matrix q (half-size n) in the direction of
// `angle` degrees (0 along the column through the centre, 90 along the row), reaching its edge;
// only the centre when `discRadius`² is at most 0.0001.
void DrawStreak(CFloatMatrix& q, int n, float angle, float discRadius);
// Scales m so that its elements sum to `total` (a sum of 0 leaves it; a total of 0 divides by
// the sum).
void ScaleToSum(CFloatMatrix& m, float total);
