// SPDX-License-Identifier: GPL-3.0-or-later
// The table geometry inside the engine: the point at a fraction between two points and the grid
// points of a table in its frame.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/table_geometry.h"

// A + trunc((B - A) f + 0.5) per coordinate in double precision, held to the 32-bit range (a
// coordinate that is not a number stays A's).
POINT TablePointAt(const POINT& a, const POINT& b, double f);

// The (rows + 1) x (cols + 1) grid points row boundary by row boundary; empty for a null frame.
std::vector<POINT> tableGetGridPoints(const tagTABLEDATA_RT* block, const POINT* frame);
