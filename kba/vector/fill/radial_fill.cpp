// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/radial_fill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/geometry/shape_outlines.h"

namespace {

constexpr int kRingPoints = 121;
constexpr float kBeyondCorner = 5.0f;

struct RingBox {
  POINT corners[4];
};

// The corners run from top left through top right and bottom right to bottom left, cut to whole
// units: centre 50 with radius 20.5 gives 29 to 70.
RingBox BoxOf(float cx, float cy, float radius) {
  const LONG l = static_cast<LONG>(cx - radius), t = static_cast<LONG>(cy - radius);
  const LONG r = static_cast<LONG>(cx + radius), b = static_cast<LONG>(cy + radius);
  return {{{l, t}, {r, t}, {r, b}, {l, b}}};
}

void WriteRing(const RingBox& box, POINT* out) {
  EllipseInQuad(box.corners[0], box.corners[1], box.corners[2], box.corners[3], out);
}

// Needs at least one box. The buffer holds two neighbouring rings, and each step overwrites the
// older half: box 1 goes into the second half, box 2 into the first, and so on. Each ring is thus
// computed once, and both halves together form one polygon whose inside stays open under even-odd
// filling.
void PaintRings(const std::vector<RingBox>& boxes, const GradientStopList& stops, IOrvColorTransform* transform,
                GradientPiecePainter& painter) {
  const int n = static_cast<int>(boxes.size());
  POINT rings[2 * kRingPoints];
  WriteRing(boxes[0], rings);
  for (int i = 0; i + 1 < n; ++i) {
    WriteRing(boxes[i + 1], rings + (i % 2 == 0 ? kRingPoints : 0));
    painter.Piece(rings, 2 * kRingPoints, stops.ColorAt(static_cast<float>(i) / n, 0, transform));
  }
  // The innermost ring lies in the half written last.
  const POINT* innermost = rings + ((n - 2) % 2 == 0 && n >= 2 ? kRingPoints : 0);
  // With a single box the loop never ran and the ring is still in the first half. Four boxes take
  // the colours at 0, 0.25 and 0.5, then 1 here.
  painter.Piece(innermost, kRingPoints, stops.ColorAt(1, 0, transform));
}

void PaintDisc(const RingBox& box, uint32_t color, GradientPiecePainter& painter) {
  tagMEGAPPLINE_RT* disc = CreateMegaPPLineAsCircle(&box.corners[0], &box.corners[1], &box.corners[2],
                                                    &box.corners[3], 0, 0, 0);
  // The outline is deleted right after this call, so a painter must copy whatever it wants to
  // keep.
  painter.Shape(disc, color);
  Delete(disc);
}

}  // namespace

void RadialFillPieces(const RECT& bounds, float centre_x, float centre_y, int bands, RadialPieces pieces,
                      const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter) {
  const float l = static_cast<float>(bounds.left), t = static_cast<float>(bounds.top);
  const float r = static_cast<float>(bounds.right + 1), b = static_cast<float>(bounds.bottom + 1);
  const float cx = static_cast<float>(GradientRound((r - l) * centre_x + l));
  const float cy = static_cast<float>(GradientRound((b - t) * centre_y + t));
  // The longer reach on each axis leads to the farthest corner, so the outermost ring covers the
  // bounds even when the centre is off the middle.
  const float dx = std::max(cx - l, r - cx), dy = std::max(cy - t, b - cy);
  const float outer = std::sqrt(dy * dy + dx * dx) + kBeyondCorner;
  // For bounds of 0 to 99 both ways and a middle centre, outer is about 75.7, so 64 bands are cut
  // to 37 with a step of about 2.05. As outer is at least 5, only a band count below 1 leaves n
  // below 1.
  const int n = std::min(bands, static_cast<int>(outer) / 2);
  if (n < 1) return;
  const float step = outer / static_cast<float>(n);
  std::vector<RingBox> boxes;
  float radius = outer;
  // The last box keeps a radius of about one step, not zero, so the innermost piece has an area.
  for (int k = 0; k < n; ++k, radius -= step) boxes.push_back(BoxOf(cx, cy, radius));
  if (pieces == RadialPieces::kRings) return PaintRings(boxes, stops, transform, painter);
  // Largest first: each disc covers the middle of the one before, and any other order would hide
  // the smaller ones.
  for (int i = 0; i + 1 < n; ++i) PaintDisc(boxes[i], stops.ColorAt(static_cast<float>(i) / n, 0, transform), painter);
  PaintDisc(boxes[n - 1], stops.ColorAt(1, 0, transform), painter);
}
