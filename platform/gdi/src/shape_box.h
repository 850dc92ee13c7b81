// SPDX-License-Identifier: GPL-3.0-or-later
// Boxes with elliptic corners: rectangles (no rounding), rounded rectangles and ellipses
// (rounding of half the size). Coordinates are continuous surface coordinates in which
// pixel (x, y) covers [x, x + 1) x [y, y + 1); a pixel belongs to the shape when its centre
// lies inside or on the boundary. Rows are computed so that every shape is exactly
// symmetric about its centre lines.
#pragma once

#include <utility>

#include "platform/gdi/src/raster_span.h"

namespace kp::gdi {

struct RoundedBox {
  double left;
  double top;
  double right;
  double bottom;
  double radius_x;  // of the corner ellipses; clamped to half the size
  double radius_y;

  // The run [x0, x1) of row `y`; x0 >= x1 when the row has none.
  std::pair<LONG, LONG> Row(LONG y) const;
  // The first row and the row after the last that may hold pixels.
  std::pair<LONG, LONG> Rows() const;
  // The box moved inwards by `amount` on every side (outwards when negative), corners
  // following.
  RoundedBox Inset(double amount) const;
};

// Hands every run of the shape, rows cut to `box`, to `out`.
void FillBox(const RoundedBox& shape, const RECT& box, SpanSink& out);
// Draws a shape's one-pixel outline into `outline` (pixels of the shape with a neighbour
// left, right, above or below outside it) and its inside into `inside` (may be null),
// rows cut to `box`.
void OutlineBox(const RoundedBox& shape, const RECT& box, SpanSink& outline, SpanSink* inside);
// Draws the pixels of `outer` that are not in `inner` into `ring` and those of `inner`
// into `inside` (may be null).
void RingBox(const RoundedBox& outer, const RoundedBox& inner, const RECT& box, SpanSink& ring, SpanSink* inside);

}  // namespace kp::gdi
