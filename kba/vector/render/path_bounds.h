// SPDX-License-Identifier: GPL-3.0-or-later
// Bounds of poly-polylines in document units, the points' box widened by a pen as the geometry's
// stroke bounds widen it. Rectangles that accumulate bounds count as empty while all four fields
// are zero.
#pragma once

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/style_packs.h"

// The first non-empty box replaces an empty accumulation; later ones extend it.
void UniteBounds(RECT* bounds, const RECT& next);
// The geometry's stroke bounds of the points and the pen (null for none); all zero without a point.
RECT PolyPolylineBounds(const tagMEGAPPLINE_RT* mppl, const tagPenStylePack* pen);
// A pen widens bounds only when its two dash words are non-zero (a pen with a zero word draws
// nothing).
const tagPenStylePack* PenThatDraws(const tagPenStylePack* pen);
