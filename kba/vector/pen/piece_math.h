// SPDX-License-Identifier: GPL-3.0-or-later
// Float point arithmetic of the stroke pieces, lengths in double precision.
#pragma once

#include <cmath>
#include <initializer_list>

#include "kba/vector/pen/wide_line.h"

namespace pen_math {

inline tagFPOINT Add(tagFPOINT p, tagFPOINT q) { return {p.x + q.x, p.y + q.y}; }
inline tagFPOINT Sub(tagFPOINT p, tagFPOINT q) { return {p.x - q.x, p.y - q.y}; }
inline tagFPOINT Scale(tagFPOINT p, double s) { return {static_cast<float>(p.x * s), static_cast<float>(p.y * s)}; }
inline tagFPOINT Mid(tagFPOINT p, tagFPOINT q) { return {(p.x + q.x) / 2, (p.y + q.y) / 2}; }
inline double Length(tagFPOINT v) {
  return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
}

inline void Emit(WidePieceSink& sink, std::initializer_list<tagFPOINT> points) {
  sink.Polygon(points.begin(), static_cast<int>(points.size()));
}
inline void EmitCurve(WidePieceSink& sink, tagFPOINT c0, tagFPOINT c1, tagFPOINT c2, tagFPOINT c3) {
  const tagFPOINT controls[4] = {c0, c1, c2, c3};
  sink.Curve(controls);
}

// How far square and pointed caps (half the width) and a round cap's handles (two thirds of the
// width) reach beyond an end, along `d`, the direction at the width's length.
inline tagFPOINT CapReach(tagFPOINT d, int32_t cap) { return Scale(d, cap == kCapRound ? 1 / 1.5 : 0.5); }

}  // namespace pen_math
