// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/outline_measures.h"

#include <algorithm>
#include <cmath>

#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/geometry/path_geometry.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/objects/style_packs.h"

namespace {

// To the nearest integer, halves upward: -279.5 gives -279 and -10 stays -10 (cutting v + 0.5
// toward zero would make it -9).
LONG Rounded(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }
// Differs from Rounded at negative halves: -2.5 gives -3 here and -2 there.
LONG RoundedSymmetric(double v) { return static_cast<LONG>(v > 0 ? v + 0.5 : v - 0.5); }

bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Widens the box by a point; an empty box becomes the point.
void Widen(RECT& r, LONG x, LONG y) {
  if (IsEmpty(r)) {
    r = RECT{x, y, x, y};
    return;
  }
  r.left = std::min(r.left, x);
  r.top = std::min(r.top, y);
  r.right = std::max(r.right, x);
  r.bottom = std::max(r.bottom, y);
}

// The box of every point of the record, seeded from its first point; false without a point.
template <typename Record, typename Box, typename Convert>
bool PointBox(const Record* mppl, Box& box, Convert convert) {
  // A flag marks the first point here, unlike the all-zero test in Widen, so a point at the origin
  // counts: (0, 0) and (5, 5) give the box 0, 0, 5, 5.
  bool seeded = false;
  if (!mppl) return false;
  for (int32_t i = 0; i < mppl->count; ++i) {
    const auto& line = mppl->lines[i];
    for (int32_t k = 0; k < line.count; ++k) {
      const auto x = convert(line.points[k].x), y = convert(line.points[k].y);
      if (!seeded) {
        box = Box{x, y, x, y};
        seeded = true;
        continue;
      }
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return seeded;
}

// The union of two boxes; an all-zero one counts as empty.
template <typename Box>
void Unite(Box& into, const Box& other) {
  const auto empty = [](const Box& b) { return b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0; };
  if (empty(into)) {
    into = other;
    return;
  }
  into.left = std::min(into.left, other.left);
  into.top = std::min(into.top, other.top);
  into.right = std::max(into.right, other.right);
  into.bottom = std::max(into.bottom, other.bottom);
}

template <typename Record, typename Box, typename Convert>
void BoundRect(const Record* mppl, Box* rect, int grow, Convert convert) {
  if (!rect) return;
  // Starts at zero because PointBox leaves it untouched when there is no point, and a call with
  // grow 0 then writes it out as it is.
  Box box{};
  const bool any = PointBox(mppl, box, convert);
  if (!grow) {
    *rect = box;
    return;
  }
  // Unite tests `into` for emptiness but not `other`, so without this check a record with no point
  // would stretch the rectangle to the origin.
  if (any) Unite(*rect, box);
}

// The float box of an arrow outline scaled by d.
tagFRECT ArrowBox(const tagFMEGAPPLINE_RT* arrow, float d) {
  // Stays zero for a null arrow, so both ends of a pen can be asked without a test.
  tagFRECT box{};
  PointBox(arrow, box, [](float v) { return v; });
  return tagFRECT{box.left * d, box.top * d, box.right * d, box.bottom * d};
}

}  // namespace

void GetMPPLineBoundRect(const tagMEGAPPLINE_RT* mppl, RECT* rect, int grow) {
  BoundRect(mppl, rect, grow, [](LONG v) { return v; });
}

void GetFMPPLineBoundRect(const tagFMEGAPPLINE_RT* mppl, tagFRECT* rect, int grow) {
  BoundRect(mppl, rect, grow, [](float v) { return v; });
}

void GetFMPPLineBoundRect(const tagFMEGAPPLINE_RT* mppl, RECT* rect, int grow) {
  BoundRect(mppl, rect, grow, [](float v) { return RoundedSymmetric(v); });
}

void GetMSPPOLYBoundRect(const MSPPOLY* polygons, RECT* rect, int grow) {
  if (!rect) return;
  if (!grow) *rect = RECT{};
  if (!polygons || !polygons->points) return;
  int64_t total = 0;
  // The contours lie one after another in a single point array, so their summed counts are walked
  // as one run. A negative count adds nothing, and 64 bits keep the sum from overflowing.
  for (int32_t i = 0; i < polygons->count; ++i) total += std::max(polygons->counts[i], 0);
  for (int64_t k = 0; k < total; ++k) Widen(*rect, polygons->points[k].x, polygons->points[k].y);
}

void GetMPPLineBounds(const tagMEGAPPLINE_RT* mppl, const tagPenStylePack* pen, RECT* points, RECT* stroke) {
  RECT box{};
  PointBox(mppl, box, [](LONG v) { return v; });
  if (points) *points = box;
  if (!stroke) return;
  *stroke = box;
  if (!pen || !pen->data) return;
  // Arrow outlines are stored in units of the pen width: with a width of 20 an arrow coordinate of
  // 3 becomes 60.
  const float d = pen->data->nWidth ? static_cast<float>(pen->data->nWidth) : 100.0f;
  const tagFRECT start = ArrowBox(pen->start_arrow, d);
  const tagFRECT end = ArrowBox(pen->end_arrow, d);
  for (int32_t i = 0; mppl && i < mppl->count; ++i) {
    const tagMEGAPLINE_RT& line = mppl->lines[i];
    // Arrows belong to open polylines, and a direction needs two points.
    if (line.flags || line.count < 2) continue;
    if (pen->start_arrow) {
      const POINT& p0 = line.points[0];
      // The direction is taken towards point 1, which for a cubic is its first control point and
      // so gives the tangent. Turning the four corners of the arrow's box encloses the turned
      // arrow without visiting its points, at the price of a box that may be somewhat too large.
      const double theta = mrGetAngleRad(p0, line.points[1]), c = std::cos(theta), s = std::sin(theta);
      for (const float x : {start.left, start.right}) {
        for (const float y : {start.top, start.bottom}) {
          Widen(*stroke, p0.x + Rounded(x * c + y * s), p0.y + Rounded(y * c - x * s));
        }
      }
    }
    if (pen->end_arrow) {
      const POINT& last = line.points[line.count - 1];
      // With the angle negated, these terms equal the start arrow's with y replaced by -y: the end
      // arrow is mirrored across its own axis and then turned to look back along the last segment.
      const double theta = -mrGetAngleRad(last, line.points[line.count - 2]), c = std::cos(theta), s = std::sin(theta);
      for (const float x : {end.left, end.right}) {
        for (const float y : {end.top, end.bottom}) {
          Widen(*stroke, last.x + Rounded(x * c + y * s), last.y + Rounded(x * s - y * c));
        }
      }
    }
  }
  // A width of 20 with a miter limit of 10 grows each side by 200; with another join, or a limit
  // of 0, by 20, the full width and not half of it.
  const bool mitred = pen->data->nJoin == 0 && pen->data->nMiterLimit != 0;
  const LONG grow = static_cast<LONG>(mitred ? d * static_cast<float>(pen->data->nMiterLimit) : d);
  stroke->left -= grow;
  stroke->top -= grow;
  stroke->right += grow;
  stroke->bottom += grow;
}

void GetMPPLineBoundsPerfect(const tagMEGAPPLINE_RT* mppl, const tagPenStylePack* pen, RECT* out,
                             OutlineRenderer& renderer) {
  if (!out) return;
  *out = RECT{};
  // The pen and the flattening work on float records, so the outline is converted first. The copy
  // and the flattened contours are made here and both freed below, whichever branch ran.
  tagFMEGAPPLINE_RT* copy = MegaPPLineToFMegaPPLine(mppl);
  if (!copy) return;
  FPPOLY flat = FMegaPPLineToFPPOLY(copy);
  if (pen) {
    renderer.MeasureStroke(pen, flat, copy, out);
  } else {
    // Contour i is matched with line i, whose flag tells whether it is closed; the second bound
    // keeps that lookup inside the copy.
    for (int32_t i = 0; i < flat.count && i < copy->count; ++i) {
      if (!copy->lines[i].flags) continue;
      for (int32_t k = 0; k < flat.counts[i]; ++k) {
        Widen(*out, RoundedSymmetric(flat.contours[i][k].x), RoundedSymmetric(flat.contours[i][k].y));
      }
    }
  }
  Delete(flat);
  Delete(copy);
}

void GetCentroid(const tagMEGAPPLINE_RT* mppl, POINT* out, int index) {
  if (!out) return;
  // The inner calls pass index 0, so the recursion goes one level deep. Both the record array and
  // `out` must have mppl->count entries.
  if (mppl && index < 0) {
    // One centre per record of the caller's array, as many as the first record has lines.
    for (int32_t r = 0; r < mppl->count; ++r) GetCentroid(mppl + r, out + r, 0);
    return;
  }
  RECT box{};
  if (!mppl || !PointBox(mppl + index, box, [](LONG v) { return v; })) {
    *out = POINT{2147483647, 2147483647};
    return;
  }
  *out = POINT{static_cast<LONG>((int64_t{box.left} + box.right) / 2),
               static_cast<LONG>((int64_t{box.top} + box.bottom) / 2)};
}

int32_t mpplLength(const tagMEGAPPLINE_RT* mppl) { return FirstContourLength(mppl); }

int mpplGeneratePointsOnMPPL(const tagMEGAPPLINE_RT* mppl, const double* distances, POINT* points, float* angles,
                             int count) {
  return PointsAtDistancesOnPath(mppl, distances, count, points, angles);
}

// Stops at the first segment within the tolerance, in the order of lines and points, even if a
// later one lies nearer. `point` is an index into the points, not a segment number: a line that
// follows one cubic is reported as 3.
int mpplIsPointOnMPPL(const tagMEGAPPLINE_RT* mppl, const POINT* p, int tolerance, int* line, int* point, POINT* hit) {
  if (line) *line = -1;
  if (point) *point = -1;
  if (hit) *hit = POINT{-1, -1};
  if (!mppl || !p) return 0;
  for (int32_t i = 0; i < mppl->count; ++i) {
    const tagMEGAPLINE_RT& l = mppl->lines[i];
    int32_t k = 0;
    while (k + 1 < l.count) {
      POINT nearest{};
      int step = 0;
      bool on = false;
      if (l.kinds[k] == kKindLine) {
        on = IsOnLine(l.points[k], l.points[k + 1], *p, tolerance, &nearest);
        step = 1;
      } else if (l.kinds[k] == kKindCubic && k + 3 < l.count) {
        on = IsOnBezier(l.points[k], l.points[k + 1], l.points[k + 2], l.points[k + 3], *p, tolerance, nullptr,
                        &nearest);
        step = 3;
      } else {
        // Leaves this polyline only; the next one is still searched.
        break;
      }
      if (on) {
        if (line) *line = i;
        if (point) *point = k;
        if (hit) *hit = nearest;
        return 1;
      }
      k += step;
    }
  }
  return 0;
}

// Gives 0 for null points or fewer than two of them.
double GetFPolylineLength(const tagFPOINT* points, int n) {
  double total = 0;
  for (int i = 0; points && i + 1 < n; ++i) {
    total += std::hypot(static_cast<double>(points[i + 1].x) - points[i].x,
                        static_cast<double>(points[i + 1].y) - points[i].y);
  }
  return total;
}

int IsPointNearPolyline(const POINT* run, int n, const POINT& p, int tolerance) {
  return mrIsOnPolyLine(run, n, p, tolerance);
}

int IsPointNearMSPPOLY(const MSPPOLY* polygons, const POINT* p, int tolerance) {
  if (!polygons || !polygons->points || !p) return 0;
  const POINT* start = polygons->points;
  // `start` moves on before i does, so it advances by the count of the contour just tested.
  for (int32_t i = 0; i < polygons->count; start += std::max(polygons->counts[i], 0), ++i) {
    if (IsPointNearPolyline(start, polygons->counts[i], *p, tolerance)) return 1;
  }
  return 0;
}

int IsPointInMSPPOLY(const MSPPOLY* polygons, const POINT* p) {
  if (!polygons || !polygons->points || !p) return 0;
  int inside = 0;
  const POINT* start = polygons->points;
  for (int32_t i = 0; i < polygons->count; start += std::max(polygons->counts[i], 0), ++i) {
    // Each contour adds its own answer and the parity decides: with 1 for each contour that holds
    // the point, a point in a hole sums to 2 and counts as outside.
    inside += PointInPolygon(start, polygons->counts[i], *p);
  }
  return inside % 2;
}
