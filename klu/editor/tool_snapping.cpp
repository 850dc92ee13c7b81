// SPDX-License-Identifier: GPL-3.0-or-later
// Edge and corner snapping of the tools' points: the edge follower looks for the strongest edge
// across the middle of short searches near the point; two searches along each of two edges
// give a corner as the crossing of their lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/kim.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/magnetic_lasso_tracer.h"

namespace {

constexpr int kBandWidth = 30;
constexpr int kCornerReach = 20;

int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The crossing of the line through a and b with the line through c and d; false without one.
bool Crossing(POINT a, POINT b, POINT c, POINT d, POINT* out) {
  for (const POINT& p : {a, b}) {
    for (const POINT& q : {c, d}) {
      if (p.x == q.x && p.y == q.y) {
        *out = p;
        return true;
      }
    }
  }
  if ((a.x == b.x && a.y == b.y) || (c.x == d.x && c.y == d.y)) return false;
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double denominator = rx * sy - ry * sx;
  if (denominator == 0) return false;
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
  *out = POINT{RoundHalfAway(a.x + t * rx), RoundHalfAway(a.y + t * ry)};
  return true;
}

// The edge across the middle of the segment from a to b, from a copy of its band only.
bool SearchSegment(CKluEditorView* view, POINT a, POINT b, POINT* out) {
  CMagneticLassoTracer tracer;
  tracer.SetOptions(kBandWidth, 0, 0);
  tracer.SetEndpoints(a, b);
  RECT band = tracer.GetBandBounds();
  int left = 0, top = 0, copied = 0;
  const HIMAGE area = view->CopyRegionAsRgb(band, &left, &top, &copied);
  if (area == 0) return false;
  tracer.SetSource(area, left, top);
  const int found = tracer.FindEdgeNearMiddle(out);
  KIMDeleteImage(area);
  return found != 0;
}

// The search length: a 400th of the document's width and height, 10 to 30 pixels.
int SearchLength(const CKluEditorView& view) {
  const SIZE size = view.DocumentSize();
  return std::clamp(static_cast<int>((size.cx + size.cy) / 400), 10, 30);
}

}  // namespace

int CKluEditorTool::FindEdgeNear(POINT p, int vertical, POINT* out) const {
  if (view_ == nullptr || !view_->Document().IsOpen()) return 0;
  const int l = SearchLength(*view_);
  const POINT a = vertical ? POINT{p.x, p.y - 2 * l} : POINT{p.x - 2 * l, p.y};
  const POINT b = vertical ? POINT{p.x, p.y + 2 * l} : POINT{p.x + 2 * l, p.y};
  return SearchSegment(view_, a, b, out) ? 1 : 0;
}

int CKluEditorTool::FindCornerNear(POINT p, int quadrant, POINT* out) const {
  if (view_ == nullptr || !view_->Document().IsOpen()) return 0;
  const int l = SearchLength(*view_);
  const int sx = quadrant <= 1 ? 1 : -1, sy = quadrant == 0 || quadrant == 2 ? 1 : -1;
  POINT a{}, b{}, c{}, d{}, corner{};
  if (!SearchSegment(view_, POINT{p.x + sx * l, p.y}, POINT{p.x + 4 * sx * l, p.y}, &a) ||
      !SearchSegment(view_, POINT{p.x + 5 * sx * l, p.y}, POINT{p.x + 8 * sx * l, p.y}, &b) ||
      !SearchSegment(view_, POINT{p.x, p.y + 10 * sy}, POINT{p.x, p.y + 50 * sy}, &c) ||
      !SearchSegment(view_, POINT{p.x, p.y + 60 * sy}, POINT{p.x, p.y + 100 * sy}, &d) || !Crossing(a, b, c, d, &corner)) {
    return 0;
  }
  if (std::abs(corner.x - p.x) > kCornerReach || std::abs(corner.y - p.y) > kCornerReach) return 0;
  *out = corner;
  return 1;
}
