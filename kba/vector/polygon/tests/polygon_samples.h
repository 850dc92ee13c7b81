// SPDX-License-Identifier: GPL-3.0-or-later
// Outlines for the polygon core's tests, and the rings and areas of a result path.
#pragma once

#include <cmath>
#include <vector>

#include "kba/vector/polygon/float_path.h"

struct RingPoint {
  double x, y;
};
using Ring = std::vector<RingPoint>;

inline void AddRect(CFloatPath& path, float x0, float y0, float x1, float y1) {
  path.MoveTo(x0, y0);
  path.LineTo(x1, y0);
  path.LineTo(x1, y1);
  path.LineTo(x0, y1);
  path.Close();
}

// A circle of four cubics, starting at the top and running clockwise on screen.
inline void AddCircle(CFloatPath& path, float cx, float cy, float r) {
  const float k = 0.5522847f * r * 3;  // three times the control offset
  path.MoveTo(cx, cy - r);
  path.CubicTo(cx + r, cy, k, 0, 0, k);
  path.CubicTo(cx, cy + r, 0, k, -k, 0);
  path.CubicTo(cx - r, cy, -k, 0, 0, -k);
  path.CubicTo(cx, cy - r, 0, -k, k, 0);
  path.Close();
}

// The subpaths of the path's polyline (flattened already).
inline std::vector<Ring> RingsOf(const CFloatPath& path) {
  std::vector<Ring> rings;
  for (int i = 0; i < path.PolylineCount(); ++i) {
    const PolylinePoint& p = path.Point(i);
    if (p.kind == kPolylineMoveTo) rings.emplace_back();
    if (!rings.empty()) rings.back().push_back({p.x, p.y});
  }
  std::vector<Ring> kept;
  for (Ring& ring : rings)
    if (ring.size() >= 3) kept.push_back(std::move(ring));
  return kept;
}

// Shoelace area in the sweep's coordinates: negative for a ring with its region on the left.
inline double SignedArea(const Ring& ring) {
  double sum = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const RingPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

// The area covered: outer rings less their holes.
inline double TotalArea(const CFloatPath& path) {
  double sum = 0;
  for (const Ring& ring : RingsOf(path)) sum += SignedArea(ring);
  return std::fabs(sum);
}
