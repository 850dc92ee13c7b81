// SPDX-License-Identifier: GPL-3.0-or-later
// The paths of the shapes that turn into curves: rectangles with shaped corners, ellipses, arcs
// and pies of their quarter curves, regular polygons and stars.
#include <cstdint>
#include <vector>

#include "vexport/objects/curves.h"
#include "vexport/objects/pline.h"

namespace vexport {
namespace {

using namespace objects;

POINT Plus(POINT a, POINT b) { return {a.x + b.x, a.y + b.y}; }
POINT Minus(POINT a, POINT b) { return {a.x - b.x, a.y - b.y}; }
// a + share * d, rounded.
POINT Towards(POINT a, double share, POINT d) {
  return {static_cast<LONG>(a.x + share * d.x + 0.5), static_cast<LONG>(a.y + share * d.y + 0.5)};
}

// The ray test of one quarter curve: the crossing and the controls before and after it.
struct QuarterHit {
  POINT hit{}, before1{}, before2{}, after1{}, after2{};
};

bool HitQuarter(const POINT q[4], uint32_t angle, POINT centre, QuarterHit* out) {
  return geoIntersectRayBezier(q[0], q[1], q[2], q[3], &out->before1, &out->before2, &out->after1, &out->after2,
                               &out->hit, static_cast<float>(angle), centre) != 0;
}

// A closed list of points as straight segments; the path closed and closed-path.
void AppendStraightRing(CPLine* line, const std::vector<POINT>& ring) {
  for (size_t i = 0; i < ring.size(); ++i)
    line->AppendNode(ring[i], i == 0 ? kNodeEnd : kNodeLine, i + 1 == ring.size() ? kNodeEnd : kNodeLine);
  line->SetClosedFlags(1, 1);
}

}  // namespace

void CPLine::BuildRectangle(const POINT corners[4], int32_t kind, int32_t radius) {
  POINT o[4];
  geoCornerOffsets(corners, &kind, &radius, o);
  const POINT* c = corners;
  switch (kind) {
    case 1: AppendStraightRing(this, {c[0], c[1], c[2], c[3], c[0]}); break;
    case 2:
    case 3: {
      AppendNode(Plus(c[0], o[0]), kNodeEnd, kNodeLine);
      for (int j = 0; j < 4; ++j) {
        const int corner = (j + 1) % 4;
        const POINT in = o[j], out = o[corner];
        const POINT from = Minus(c[corner], in), to = Plus(c[corner], out);
        AppendNode(from, kNodeLine, kNodeCurve);
        AppendNode(Towards(from, kQuarterArc, kind == 2 ? in : out), kNodeCurve, kNodeControl2);
        AppendNode(Towards(to, -kQuarterArc, kind == 2 ? out : in), kNodeControl2, kNodeCurveEnd);
        if (j < 3) AppendNode(to, kNodeCurveEnd, kNodeLine);
      }
      AppendNode(Plus(c[0], o[0]), kNodeCurveEnd, kNodeEnd);
      break;
    }
    case 4:
      AppendStraightRing(this, {Plus(c[0], o[0]), Minus(c[1], o[0]), Plus(c[1], o[1]), Minus(c[2], o[1]),
                                Plus(c[2], o[2]), Minus(c[3], o[2]), Plus(c[3], o[3]), Minus(c[0], o[3]),
                                Plus(c[0], o[0])});
      break;
    default: break;
  }
  SetClosedFlags(1, 1);
}

void CPLine::BuildEllipse(const POINT corners[4], uint32_t start, uint32_t end, int32_t pie) {
  start %= 360;
  end %= 360;
  POINT quarters[4][4];
  geoEllipseQuarters(corners[0], corners[1], corners[2], corners[3], quarters);
  auto append_rest = [this](POINT control1, POINT control2) {
    AppendNode(control1, kNodeCurve, kNodeControl2);
    AppendNode(control2, kNodeControl2, kNodeCurveEnd);
  };
  if (start == end) {
    AppendNode(quarters[0][0], kNodeEnd, kNodeCurve);
    for (int j = 0; j < 4; ++j) {
      append_rest(quarters[j][1], quarters[j][2]);
      AppendNode(quarters[j][3], kNodeCurveEnd, j < 3 ? kNodeCurve : kNodeEnd);
    }
    SetClosedFlags(1, 1);
    return;
  }
  const POINT z = geoQuadCentre(corners[0], corners[1], corners[2], corners[3]);
  int q = 0;
  QuarterHit first;
  while (q < 4 && !HitQuarter(quarters[q], start, z, &first)) ++q;
  if (q == 4) return;
  // The arc's last node, then the way back through the centre for a pie.
  auto finish = [&](POINT last, POINT back_to) {
    if (pie != 0) {
      AppendNode(last, kNodeCurveEnd, kNodeLine);
      AppendNode(z, kNodeLine, kNodeLine);
      AppendNode(back_to, kNodeLine, kNodeEnd);
    } else {
      AppendNode(last, kNodeCurveEnd, kNodeEnd);
    }
    SetClosedFlags(pie != 0 ? 1 : 0, pie != 0 ? 1 : 0);
  };
  QuarterHit last;
  if (end < start && HitQuarter(quarters[q], end, z, &last)) {
    // Both rays meet one quarter, the end after the start: one curve between them, split off the
    // part after the start by the end ray and run from the end back to the start.
    const POINT part[4] = {first.hit, first.after1, first.after2, quarters[q][3]};
    QuarterHit inner;
    if (!HitQuarter(part, end, z, &inner)) return;
    AppendNode(last.hit, kNodeEnd, kNodeCurve);
    append_rest(inner.before2, inner.before1);
    finish(first.hit, last.hit);
    return;
  }
  AppendNode(first.hit, kNodeEnd, kNodeCurve);
  append_rest(first.after1, first.after2);
  AppendNode(quarters[q][3], kNodeCurveEnd, kNodeCurve);
  for (int step = 1; step <= 4; ++step) {
    const POINT* quarter = quarters[(q + step) % 4];
    if (HitQuarter(quarter, end, z, &last)) {
      append_rest(last.before1, last.before2);
      finish(last.hit, first.hit);
      return;
    }
    append_rest(quarter[1], quarter[2]);
    AppendNode(quarter[3], kNodeCurveEnd, kNodeCurve);
  }
}

void CPLine::BuildPolygon(POINT centre, POINT vertex, int32_t count) {
  AppendStraightRing(this, geoPolygonPoints(centre, vertex, count));
}

void CPLine::BuildStar(POINT centre, POINT tip, int32_t count, int32_t inner_percent) {
  AppendStraightRing(this, geoStarPoints(centre, tip, count, inner_percent));
}

}  // namespace vexport
