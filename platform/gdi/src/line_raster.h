// SPDX-License-Identifier: GPL-3.0-or-later
// Rasterising lines in surface coordinates.
//
// Cosmetic (one-pixel) lines step along the major axis one pixel at a time from the start
// point, leaving out the end point. At each step the minor coordinate is the one nearest
// the true line; where the line passes exactly half-way between two pixels, the one with
// the smaller coordinate (above, or to the left) is taken, whichever way the line runs.
// Dash styles count one unit per pixel drawn, carried across the segments of a polyline.
//
// Geometric (wide) lines cover the area a pen of the width sweeps along the path: a band
// around each segment, round, bevel or miter joins, and round, square or flat end caps. A miter
// whose length (inner corner to tip) over the width would exceed the miter limit is bevelled.
// A dashed wide line is cut into its dashes, each measured along the path and drawn as a wide
// line of its own with the pen's end caps; the gaps are left untouched.
#pragma once

#include <span>

#include "platform/gdi/src/raster_span.h"

namespace kp::gdi {

// How far a dashed line has come in its dash cycle.
struct DashState {
  std::span<const LONG> dashes;  // on and off lengths, alternating; empty: solid
  int64_t position = 0;
  // Whether the pixel `offset` pixels on from the current position is in a dash.
  bool On(int64_t offset) const;
};

// The pixels from `a` to `b` (b left out): those in dashes go to `on`, those in gaps to
// `gaps` when it is not null. Only pixels inside `box` are handed on, but the dash
// position advances over the whole line.
void CosmeticLine(POINT a, POINT b, const RECT& box, DashState& dash, SpanSink& on, SpanSink* gaps);

struct WidePen {
  LONG width;
  DWORD end_cap;  // PS_ENDCAP_*
  DWORD join = PS_JOIN_ROUND;  // PS_JOIN_*
  double miter_limit = 10.0;
};

// The area of a wide pen along the path through `points`; a closed path returns to the
// first point and has joins instead of end caps. Runs may overlap: send them to a
// SpanUnion.
void WidePath(std::span<const POINT> points, bool closed, const WidePen& pen, const RECT& box, SpanSink& out);

// The dashes of a wide pen along the path: `dashes` are on and off lengths in pixels,
// alternating from "on" and repeated along the whole path, closing segment included.
void DashedWidePath(std::span<const POINT> points, bool closed, const WidePen& pen, std::span<const LONG> dashes,
                    const RECT& box, SpanSink& out);

}  // namespace kp::gdi
