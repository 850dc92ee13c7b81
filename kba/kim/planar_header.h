// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the planar image operations: the channel layout of a bit depth and the corner
// tests of a perspective warp. The header view itself is in kba/kim_planar.h.
#pragma once

#include "kba/kim_planar.h"

struct KimDoublePoint {
  double x;
  double y;
};

// 0 for 4 bits per pixel (the outputs are left alone); else 1 with the channel count and the
// bits per channel: 1 bit 1/1, 8 bits 1/8, 16 bits 1/16, 48 bits 3/16, any other depth 3/8.
int KimGetChannelLayout(int bit_depth, int* channels, int* bits_per_channel);
// 1 when the quadrilateral of the corners (in order, coordinates truncated to integers) turns
// the same way at every corner, else 0.
int KimIsQuadConvex(const KimDoublePoint corners[4]);
// 0 when corners 0, 1, 2 or corners 1, 2, 3 lie on one line, else 1.
int KimQuadHasNoCollinearCorners(const KimDoublePoint corners[4]);
