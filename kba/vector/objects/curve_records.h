// SPDX-License-Identifier: GPL-3.0-or-later
// The curve records (type 54) that commands on the selection read and write: the outline of a
// record taken out as a block of its own, and a record built from a poly-polyline.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/styles.h"
#include "kba/vector/geometry/poly_polyline.h"

struct CurveBlockFree {
  void operator()(uint8_t* block) const { delete[] block; }
};
using CurveBlock = std::unique_ptr<uint8_t[], CurveBlockFree>;

// A checked copy of the packed outline of a sound curve record, in memory of its own (so that
// its line records are aligned); null for anything else.
CurveBlock CurveRecordOutline(const tagORVTRANSPORTHEADER_RT* record);

// A style reference of a built record: the style id (-1 none) and its role.
struct CurveStyle {
  uint32_t id;
  uint32_t role;
};

// A new curve record of the lines of `outline` (points, kinds and closed flags as they are) with
// the styles in order, its frame the rectangle of the points; null when memory runs out.
CurveBlock BuildCurveRecord(const tagMEGAPPLINE_RT& outline, const CurveStyle* styles, uint32_t count);
// The rectangle of the points in order: while it is still all zero, the next point restarts it,
// so that a first point at the origin does not count.
RECT CurvePointsRect(const tagMEGAPPLINE_RT& outline);
