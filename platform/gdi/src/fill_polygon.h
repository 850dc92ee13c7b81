// SPDX-License-Identifier: GPL-3.0-or-later
// Scan conversion of polygons. A pixel belongs to a polygon when its centre does; the
// vertices' integer coordinates are pixel centres. A centre on a left or top edge is
// inside and one on a right or bottom edge is outside, so polygons that share an edge
// share no pixel and a rectangle's polygon covers its right-bottom exclusive area.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/src/raster_span.h"

namespace kp::gdi {

enum class FillRule { kAlternate, kWinding };

// A vertex in units of 1/scale pixel.
struct FixedPoint {
  int64_t x;
  int64_t y;
};

// Fills the polygons (`counts[i]` consecutive vertices each, closed implicitly) as one
// area by `rule`, handing the runs of rows inside `box` to `out`, cut to `box`.
void FillPolygons(std::span<const FixedPoint> points, std::span<const int> counts, int64_t scale, FillRule rule,
                  const RECT& box, SpanSink& out);
// The same for vertices on whole pixels.
void FillPolygons(std::span<const POINT> points, std::span<const int> counts, FillRule rule, const RECT& box,
                  SpanSink& out);

}  // namespace kp::gdi
