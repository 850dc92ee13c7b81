// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/stroke_geometry.h"

#include <cmath>

namespace {

// The offset of one segment from its centre line to edge a.
tagFPOINT SegmentOffset(tagFPOINT from, tagFPOINT to, double half, float nib_angle, float nib_stretch) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // For a round nib with half 2, a segment from (0, 0) to (10, 0) gets the offset (0, -2).
  if (nib_stretch == 1.0f) {
    if (length == 0) return {0, 0};
    return {static_cast<float>(dy * half / length), static_cast<float>(-dx * half / length)};
  }
  const double angle = static_cast<double>(nib_angle) + 0.0001;
  const double mx = std::cos(angle) * half;
  const double my = std::sin(angle) * half;
  if (nib_stretch == 0 || length == 0) return {static_cast<float>(mx), static_cast<float>(my)};
  // The nib's projection on the unit normal (dy, -dx) / length.
  const double nx = dy / length, ny = -dx / length;
  // The dot product with the unit normal is the signed width the nib shows across the segment; its
  // sign keeps the offset on the nib's own side.
  const double along = mx * nx + my * ny;
  const double tx = along * nx, ty = along * ny;
  const double squared = tx * tx + ty * ty;
  const double least = half * nib_stretch;
  // A zero projection has no direction to lengthen and would divide by zero below, so the nib
  // itself is kept. With half 4 and stretch 0.5 the least length is 2, and a projection of length
  // 1 is scaled by 2.
  if (squared == 0 || squared >= least * least) return {static_cast<float>(mx), static_cast<float>(my)};
  const double scale = std::sqrt(least * least / squared);
  return {static_cast<float>(tx * scale), static_cast<float>(ty * scale)};
}

}  // namespace

void BuildOffsetEdges(tagFPOINT* a, tagFPOINT* b, const tagFPOINT* p, int n, float width, float nib_angle,
                      float nib_stretch) {
  const double half = width / 2.0;
  // Fewer than two points write nothing. An inner point is written once for each segment it
  // touches, since their offsets can differ; joins cover the gap between them.
  for (int j = 0; j + 1 < n; ++j) {
    const tagFPOINT o = SegmentOffset(p[j], p[j + 1], half, nib_angle, nib_stretch);
    a[2 * j] = {p[j].x + o.x, p[j].y + o.y};
    a[2 * j + 1] = {p[j + 1].x + o.x, p[j + 1].y + o.y};
    b[2 * j] = {p[j].x - o.x, p[j].y - o.y};
    b[2 * j + 1] = {p[j + 1].x - o.x, p[j + 1].y - o.y};
  }
}

