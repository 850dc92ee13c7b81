// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/shape_box.h"

#include <algorithm>
#include <cmath>

namespace kp::gdi {
namespace {

using Run = std::pair<LONG, LONG>;

// Limits before converting, because casting a double outside the range of LONG is undefined.
LONG ClampToLong(double value) { return static_cast<LONG>(std::clamp(value, -2147483648.0, 2147483647.0)); }

// {0, 0} is used throughout as the run that holds nothing.
bool Empty(const Run& run) { return run.first >= run.second; }

// Emits `run` cut to `box` without the columns of `hole`.
void EmitWithout(LONG y, Run run, Run hole, const RECT& box, SpanSink& out) {
  run.first = std::max(run.first, box.left);
  run.second = std::min(run.second, box.right);
  if (Empty(run)) return;
  // A hole beside the run takes nothing from it. Otherwise up to two pieces remain: run [2, 10)
  // with hole [4, 7) gives [2, 4) and [7, 10).
  if (Empty(hole) || hole.second <= run.first || hole.first >= run.second) {
    out.Span(y, run.first, run.second);
    return;
  }
  if (run.first < hole.first) out.Span(y, run.first, hole.first);
  if (hole.second < run.second) out.Span(y, hole.second, run.second);
}

// The empty hole makes EmitWithout hand on the run in one piece; a null `out` drops it.
void Emit(LONG y, Run run, const RECT& box, SpanSink* out) {
  if (out) EmitWithout(y, run, {0, 0}, box, *out);
}

// The rows of `shape` that lie in `box`.
std::pair<LONG, LONG> RowsIn(const RoundedBox& shape, const RECT& box) {
  // When shape and box share no rows the first is not below the end, and the callers' loops do not
  // run.
  const auto [first, end] = shape.Rows();
  return {std::max(first, box.top), std::min(end, box.bottom)};
}

}  // namespace

std::pair<LONG, LONG> RoundedBox::Row(LONG y) const {
  const double centre_y = y + 0.5;
  if (centre_y < top || centre_y > bottom || left > right) return {0, 0};
  const double rx = std::min(radius_x, (right - left) / 2);
  const double ry = std::min(radius_y, (bottom - top) / 2);
  // How far the row's centre lies beyond the corner ellipse's centre line. It stays 0 between the
  // corners, where `half` is then all of rx and the run starts at the left side.
  double into_corner = 0;
  if (centre_y < top + ry) into_corner = top + ry - centre_y;
  if (centre_y > bottom - ry) into_corner = centre_y - (bottom - ry);
  const double ratio = ry > 0 ? into_corner / ry : 0;
  const double half = rx * std::sqrt(std::max(0.0, 1 - ratio * ratio));
  // The first centre at or right of the left boundary; the last one mirrors it.
  const double first = std::ceil(left + rx - half - 0.5);
  // Mirroring keeps the row symmetric whatever the rounding did. A circle from 0 to 10 has half =
  // 2.18 in row 0, so first = ceil(2.32) = 3, last = 10 - 1 - 3 = 6 and the run is [3, 7).
  const double last = std::round(left + right) - 1 - first;
  if (first > last) return {0, 0};
  return {ClampToLong(first), ClampToLong(last + 1)};
}

// Takes the rows whose centres lie between top and bottom: 0 to 10 gives rows 0 up to but not
// including 10.
std::pair<LONG, LONG> RoundedBox::Rows() const {
  return {ClampToLong(std::ceil(top - 0.5)), ClampToLong(std::floor(bottom - 0.5) + 1)};
}

// Radii stop at 0, leaving square corners. A box inset past its own middle has crossed sides, and
// Row then finds no run in it.
RoundedBox RoundedBox::Inset(double amount) const {
  return {left + amount,
          top + amount,
          right - amount,
          bottom - amount,
          std::max(0.0, radius_x - amount),
          std::max(0.0, radius_y - amount)};
}

void FillBox(const RoundedBox& shape, const RECT& box, SpanSink& out) {
  const auto [first, end] = RowsIn(shape, box);
  for (LONG y = first; y < end; ++y) Emit(y, shape.Row(y), box, &out);
}

void OutlineBox(const RoundedBox& shape, const RECT& box, SpanSink& outline, SpanSink* inside) {
  const auto [first, end] = RowsIn(shape, box);
  for (LONG y = first; y < end; ++y) {
    const Run run = shape.Row(y);
    if (Empty(run)) continue;
    const Run above = shape.Row(y - 1);
    const Run below = shape.Row(y + 1);
    // The core holds the pixels whose four neighbours all belong to the shape. Run [1, 9) with [3,
    // 7) above and [0, 10) below has core [3, 7), leaving [1, 3) and [7, 9) as outline.
    Run core{std::max({run.first + 1, above.first, below.first}),
             std::min({run.second - 1, above.second, below.second})};
    // Next to a row without pixels the whole run is outline; {0, 0} must not be taken for real
    // columns here.
    if (Empty(above) || Empty(below)) core = {0, 0};
    EmitWithout(y, run, core, box, outline);
    if (!Empty(core)) Emit(y, core, box, inside);
  }
}

void RingBox(const RoundedBox& outer, const RoundedBox& inner, const RECT& box, SpanSink& ring, SpanSink* inside) {
  const auto [first, end] = RowsIn(outer, box);
  for (LONG y = first; y < end; ++y) {
    // Where `inner` has no run the hole is empty and the ring takes the outer row whole, as at the
    // top and bottom of a frame.
    const Run hole = inner.Row(y);
    EmitWithout(y, outer.Row(y), hole, box, ring);
    if (!Empty(hole)) Emit(y, hole, box, inside);
  }
}

}  // namespace kp::gdi
