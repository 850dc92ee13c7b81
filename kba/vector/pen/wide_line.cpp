// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/wide_line.h"

#include <cmath>
#include <vector>

#include "kba/vector/geometry/line_geometry.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/pen/piece_math.h"

namespace {

using namespace pen_math;

// Tangent length of a round join's cubic, as a share of its chord.
constexpr float kRoundJoinHandle = 0.5547219f;
// Joints whose miter point lies closer than this many half widths get their bevel only.
constexpr double kNearlyStraight = 1.02;

// The cap beyond `end`, the last point of edge b on a segment coming from `from` (both on edge
// b); `across` goes from edge b to edge a. A segment of no length gives no direction and no cap.
void DrawCap(tagFPOINT from, tagFPOINT end, tagFPOINT across, const WidePen& pen, WidePieceSink& sink) {
  if (pen.cap == kCapFlat) return;
  const tagFPOINT along = Sub(end, from);
  const double length = Length(along);
  if (length == 0) return;
  const tagFPOINT d = Scale(along, pen.width / length);
  const tagFPOINT e = CapReach(d, pen.cap);
  const tagFPOINT tip_b = Add(end, e);
  const tagFPOINT tip_a = Add(tip_b, across);
  const tagFPOINT end_a = Add(end, across);
  switch (pen.cap) {
    case kCapSquare: Emit(sink, {tip_a, tip_b, end, end_a}); break;
    case kCapRound: EmitCurve(sink, end, tip_b, tip_a, end_a); break;
    case kCapPointed: Emit(sink, {end, Mid(tip_a, tip_b), end_a}); break;
    default: break;
  }
}

void DrawMiter(const tagFPOINT* s, tagFPOINT x, tagFPOINT v, double distance, double half, const WidePen& pen,
               WidePieceSink& sink) {
  const float limit = static_cast<float>(pen.miter_limit) * pen.width;
  if (half * kNearlyStraight < static_cast<float>(distance) && static_cast<float>(distance) < limit)
    Emit(sink, {s[2], x, s[1], v});
}

// The handle of a round join from `at`, continuing the direction from `back` to `at`.
tagFPOINT RoundHandle(tagFPOINT back, tagFPOINT at, double chord) {
  const tagFPOINT direction = Sub(at, back);
  const double length = Length(direction);
  if (length == 0) return at;
  return Add(at, Scale(direction, chord * kRoundJoinHandle / length));
}

void DrawRound(const tagFPOINT* s, double distance, double half, WidePieceSink& sink) {
  const double chord = Length(Sub(s[1], s[2]));
  if (!(static_cast<float>(distance) > half * kNearlyStraight && static_cast<float>(chord) > half * 0.5)) return;
  EmitCurve(sink, s[1], RoundHandle(s[0], s[1], chord), RoundHandle(s[3], s[2], chord), s[2]);
}

// The outer side of a joint: 1 for edge a, -1 for edge b, 0 for none.
int OuterSide(const JointEdges& joint, bool crosses_a, bool crosses_b) {
  if (crosses_a && crosses_b) return 0;
  if (crosses_a) return -1;
  if (crosses_b) return 1;
  const tagFPOINT p0 = joint.before, p1 = joint.vertex, p2 = joint.after;
  const double turn = (static_cast<double>(p2.y) - p1.y) * (static_cast<double>(p1.x) - p0.x) -
                      (static_cast<double>(p1.y) - p0.y) * (static_cast<double>(p2.x) - p1.x);
  return turn > 0 ? 1 : (turn < 0 ? -1 : 0);
}

}  // namespace

void DrawWideJoin(const JointEdges& joint, const WidePen& pen, bool always_bevel, WidePieceSink& sink) {
  const tagFPOINT *a = joint.a, *b = joint.b;
  const double z = (static_cast<double>(b[1].x) - b[2].x) * (static_cast<double>(a[2].y) - b[1].y) -
                   (static_cast<double>(a[2].x) - b[1].x) * (static_cast<double>(b[1].y) - b[2].y);
  if (z < 0)
    Emit(sink, {b[1], b[2], a[1], a[2]});
  else if (z > 0 || always_bevel)
    Emit(sink, {b[2], b[1], a[2], a[1]});
  if (pen.join == kJoinBevel) return;
  tagFPOINT xa, xb;
  const bool crosses_b = GetIntersectF(b[0], b[1], b[2], b[3], xb);
  const bool crosses_a = GetIntersectF(a[0], a[1], a[2], a[3], xa);
  const int side = OuterSide(joint, crosses_a, crosses_b);
  if (side == 0) return;
  const tagFPOINT* s = side > 0 ? a : b;
  const tagFPOINT x = side > 0 ? xa : xb;
  if (x.x == kNoIntersection) return;
  const double distance = Length(Sub(x, joint.vertex));
  const double half = pen.width * 0.5f;
  if (pen.join == kJoinMiter) DrawMiter(s, x, joint.vertex, distance, half, pen, sink);
  if (pen.join == kJoinRound) DrawRound(s, distance, half, sink);
}

OffsetEdges BuildContourEdges(const tagFPOINT* points, int n, const WidePen& pen) {
  const size_t size = 2 * static_cast<size_t>(n - 1);
  OffsetEdges edges{std::vector<tagFPOINT>(size), std::vector<tagFPOINT>(size)};
  OffsetSegmentsF(edges.a.data(), edges.b.data(), points, n, pen.width, pen.nib_angle, pen.nib_stretch);
  return edges;
}

JointEdges JointAfter(const OffsetEdges& edges, const tagFPOINT* points, int n, int j, int k) {
  const std::vector<tagFPOINT>&a = edges.a, &b = edges.b;
  return {{a[2 * j], a[2 * j + 1], a[2 * k], a[2 * k + 1]},
          {b[2 * j], b[2 * j + 1], b[2 * k], b[2 * k + 1]},
          points[j],
          points[j + 1],
          points[(j + 2) % n]};
}

void StrokeWideContour(const tagFPOINT* points, int n, ContourEnds ends, const WidePen& pen, WidePieceSink& sink) {
  if (n < 2) return;
  const OffsetEdges edges = BuildContourEdges(points, n, pen);
  const std::vector<tagFPOINT>&a = edges.a, &b = edges.b;
  const size_t last = a.size() - 1;  // the end of the last segment on either edge
  if (ends == ContourEnds::kOpen) DrawCap(b[1], b[0], Sub(a[0], b[0]), pen, sink);
  for (int j = 0; j + 1 < n; ++j) {
    Emit(sink, {a[2 * j], a[2 * j + 1], b[2 * j + 1], b[2 * j]});
    const bool inner = j < n - 2;
    if (!inner && ends != ContourEnds::kClosed) continue;
    DrawWideJoin(JointAfter(edges, points, n, j, inner ? j + 1 : 0), pen, false, sink);
  }
  if (ends == ContourEnds::kOpen) DrawCap(b[last - 1], b[last], Sub(a[last], b[last]), pen, sink);
}
