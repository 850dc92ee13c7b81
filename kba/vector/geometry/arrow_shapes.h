// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in arrow heads: fourteen float shapes around the origin.
#pragma once

#include "kba/vector/geometry/poly_polyline.h"

constexpr int kBuiltInArrowCount = 14;

// A new shape of built-in arrow *index (0 to 13; freed with Delete) and its inset (2 for
// shapes 0, 1, 2 and 13, else 0). With *index -1 it stores the number of shapes there and
// answers null; null also for any other index.
tagFMEGAPPLINE_RT* CreateDefaultArrows(int* index, int* inset);
