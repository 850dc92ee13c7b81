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

// The steps of a cosmetic line from `a` to `b` (b left out), from the first whose major
// coordinate lies in `box`: one pixel a step, the minor coordinate carried along by its
// remainder rather than divided out at every step.
class LineSteps {
 public:
  LineSteps(POINT a, POINT b, const RECT& box);

  bool Done() const { return step_ >= last_; }
  // Steps from `a`; the line has Length() of them in all.
  int64_t Step() const { return step_; }
  int64_t Length() const { return length_; }
  LONG X() const { return static_cast<LONG>(x_major_ ? major_ : minor_); }
  LONG Y() const { return static_cast<LONG>(x_major_ ? minor_ : major_); }
  // Whether the pixel lies in `box` (the major coordinate always does).
  bool Inside(const RECT& box) const { return X() >= box.left && X() < box.right && Y() >= box.top && Y() < box.bottom; }

  void Next() {
    ++step_;
    major_ += major_sign_;
    remainder_ += increment_;
    if (remainder_ >= denominator_) {
      remainder_ -= denominator_;
      minor_ += minor_sign_;
    }
  }

 private:
  bool x_major_ = true;
  int64_t length_ = 0;
  int64_t step_ = 0;
  int64_t last_ = 0;
  int64_t major_ = 0;
  int64_t minor_ = 0;
  int major_sign_ = 1;
  int minor_sign_ = 1;
  // The minor offset is (2 * step * minor + bias) / denominator_, kept as its remainder.
  int64_t remainder_ = 0;
  int64_t increment_ = 0;
  int64_t denominator_ = 1;
};

// Calls `pixel(x, y)` for each pixel of the cosmetic line from `a` to `b` (b left out) that
// lies in `box`, in order from `a`.
template <class Pixel>
void ForEachLinePixel(POINT a, POINT b, const RECT& box, Pixel&& pixel) {
  for (LineSteps line(a, b, box); !line.Done(); line.Next()) {
    if (line.Inside(box)) pixel(line.X(), line.Y());
  }
}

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
