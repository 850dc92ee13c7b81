// SPDX-License-Identifier: GPL-3.0-or-later
// Linear gradients: overlapping bands of one colour each across the bounds, along the fill's
// angle. On screen, with the angle counter-clockwise from the positive x axis, the first stop
// lies opposite the direction of the angle and the last stop where it points: 0 runs left to
// right, 90 degrees bottom to top. The angle counts in whole degrees.
#pragma once

#include "kba/vector/fill/gradient_stops.h"
#include "platform/win/types.h"

// Rounds as the gradients do: one half added in double precision, then truncated toward zero.
inline int GradientRound(float v) { return static_cast<int>(static_cast<double>(v) + 0.5); }

// Where the flat pieces of a gradient go, in painting order.
class GradientPiecePainter {
 public:
  virtual ~GradientPiecePainter() = default;
  virtual void Piece(const POINT* points, int count, uint32_t color) = 0;
  // A whole small rectangle in one colour, right and bottom left out.
  virtual void Rectangle(const RECT& rect, uint32_t color) = 0;
};

// Paints each piece with a solid brush of its colour and the pen selected in the device context.
class DevicePiecePainter : public GradientPiecePainter {
 public:
  explicit DevicePiecePainter(HDC dc) : dc_(dc) {}
  void Piece(const POINT* points, int count, uint32_t color) override;
  void Rectangle(const RECT& rect, uint32_t color) override;

 private:
  HDC dc_;
};

// The bands over `bounds` (right and bottom the last covered column and row), grown by one unit on
// every side. Every band is two steps long and the next band paints over its second half; band i
// of N takes the colour at i / (N - 1) and the last the colour at 1. No bands for a count below 1.
void LinearFillPieces(const RECT& bounds, float angle, int bands, const GradientStopList& stops,
                      IOrvColorTransform* transform, GradientPiecePainter& painter);
