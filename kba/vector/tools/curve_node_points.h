// SPDX-License-Identifier: GPL-3.0-or-later
// Point arithmetic of the curve node editor in document units: sums and differences held in
// 32 bits, mirrors, thirds and middles truncated toward zero, and segment records.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/curve_node_editor.h"

namespace curve_nodes {

inline bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(POINT a, POINT b) { return !(a == b); }

inline LONG Clamped(int64_t value) {
  return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

inline POINT Plus(POINT a, POINT b) { return {Clamped(int64_t{a.x} + b.x), Clamped(int64_t{a.y} + b.y)}; }
inline POINT Minus(POINT a, POINT b) { return {Clamped(int64_t{a.x} - b.x), Clamped(int64_t{a.y} - b.y)}; }
inline POINT Twice(POINT node, POINT o) { return Minus(Plus(node, node), o); }
inline POINT Middle(POINT a, POINT b) {
  return {static_cast<LONG>((int64_t{a.x} + b.x) / 2), static_cast<LONG>((int64_t{a.y} + b.y) / 2)};
}
// a + (b − a) ÷ 3, each coordinate truncated toward zero.
inline POINT Third(POINT a, POINT b) {
  return {static_cast<LONG>(a.x + (int64_t{b.x} - a.x) / 3), static_cast<LONG>(a.y + (int64_t{b.y} - a.y) / 3)};
}

inline double Distance(POINT a, POINT b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

inline int Sign(int64_t v) { return (v > 0) - (v < 0); }

inline double Slope(int64_t dy, int64_t dx) { return dx == 0 ? 0 : static_cast<double>(dy) / static_cast<double>(dx); }

// The point at the given length from the node toward `toward`; the node when they are one point.
inline POINT AtLength(POINT node, POINT toward, double length) {
  const double whole = Distance(node, toward);
  return whole == 0 ? node : DilateLine(node, toward, length / whole);
}

inline POINT ToView(IOrvMapper* mapper, POINT p) {
  POINT out = p;
  mapper->TransformPoints(&p, &out, 1, nullptr, nullptr, 0);
  return out;
}

inline POINT ToDocument(IOrvMapper* mapper, POINT p) {
  POINT out = p;
  mapper->TransformPoints(&p, &out, 1, nullptr, nullptr, kMapToDocument);
  return out;
}

// A length in view pixels as document units.
inline int PixelsToDocument(IOrvMapper* mapper, int pixels) {
  int units = pixels;
  mapper->ConvertCoords(&pixels, &units, 1, kMapToDocument | kMapLengths);
  return units;
}

inline bool Near(POINT a, POINT b, int pixels) { return IsOnPoint(a, b, pixels) != 0; }

inline NodeSegment Bezier(POINT start, POINT c1, POINT c2, POINT end) {
  NodeSegment s;
  s.kind = kNodeBezier;
  s.start = start;
  s.control1 = c1;
  s.control2 = c2;
  s.end = end;
  return s;
}

// A line keeps its control points on its ends.
inline NodeSegment Line(POINT start, POINT end) {
  NodeSegment s = Bezier(start, start, end, end);
  s.kind = kNodeLine;
  return s;
}

// The segment's points in view pixels.
inline NodeSegment InView(IOrvMapper* mapper, NodeSegment s) {
  s.start = ToView(mapper, s.start);
  s.control1 = ToView(mapper, s.control1);
  s.control2 = ToView(mapper, s.control2);
  s.end = ToView(mapper, s.end);
  return s;
}

}  // namespace curve_nodes
