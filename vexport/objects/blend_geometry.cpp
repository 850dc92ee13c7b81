// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/blend_geometry.h"

#include <algorithm>
#include <cmath>

#include "vexport/view/mapper.h"

namespace vexport::objects {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

LONG Round(double v) { return static_cast<LONG>(v + 0.5); }

// Weighs two colour channels: x = 0 gives a and x = 1 gives b. Mixing 100 and 200 at 0.25 gives
// 125.
BYTE Mix(BYTE a, BYTE b, double x) { return static_cast<BYTE>(Round(a * (1 - x) + b * x)); }

// A solid end fill against a gradient one becomes a ramp of its own colour.
void RampOfItsColour(CFillStyle* fill) {
  // Equal stops at 0 and 100 look the same as the solid colour but give the blend positions to
  // work with. The caller's fill is changed in place.
  fill->ClearColorStops();
  fill->AddColorStop(fill->GetColor(), 0, 0);
  fill->AddColorStop(fill->GetColor(), 100, 0);
}

bool HasPen(const CPenStyle& pen) { return pen.GetType() != CPenStyle::kNoLine; }

}  // namespace

// Without a mapper three pixels cannot be turned into document units, and the answer is a miss.
int32_t geoHitPolyline2(const POINT* points, int32_t count, POINT p, int32_t pen_width, const view::CMapper* mapper) {
  return mapper != nullptr ? geoHitPolyline(points, count, p, pen_width, mapper->absVWtoDBx(3)) : 0;
}

// A ring repeats its first point as its last, so a triangle has four points.
bool geoIsClosedRing(const std::vector<POINT>& points) {
  return points.size() > 2 && points.front().x == points.back().x && points.front().y == points.back().y;
}

// Pairs the first subpath of both ends point by point, which lets a step be mixed index by index.
// It returns false if either outline is empty or the counts still differ.
bool geoMatchBlendOutlines(const std::vector<Subpath>& a, const std::vector<Subpath>& b, std::vector<POINT>* from,
                           std::vector<POINT>* to) {
  const auto first = [](const std::vector<Subpath>& end) {
    return end.empty() || end[0].count <= 0 ? std::vector<POINT>{}
                                            : std::vector<POINT>(end[0].points, end[0].points + end[0].count);
  };
  *from = first(a);
  *to = first(b);
  // Rings may start anywhere and run either way. A common direction and start keep the shapes
  // between them from twisting.
  if (geoIsClosedRing(*from)) {
    for (std::vector<POINT>* end : {from, to}) {
      geoSetOrientation(end->data(), static_cast<int32_t>(end->size()), -1);
      geoStartAtLowest(end->data(), static_cast<int32_t>(end->size()));
    }
  }
  const auto raise = [](std::vector<POINT>* shorter, size_t count) {
    if (shorter->size() < count && !shorter->empty())
      *shorter = geoResample(static_cast<int32_t>(count), shorter->data(), static_cast<int32_t>(shorter->size()));
  };
  // At most one of the two calls changes anything: with 4 and 10 points `from` is resampled to 10,
  // and the second call finds equal sizes.
  raise(from, to->size());
  raise(to, from->size());
  return !from->empty() && from->size() == to->size();
}

CFillStyle geoBlendFillTemplate(CFillStyle* fill_a, CFillStyle* fill_b) {
  // Both kinds are noted before the ramp is built, since the choices below depend on what the
  // fills were when passed in.
  const bool solid_a = fill_a->GetType() == CFillStyle::kSolid;
  const bool solid_b = fill_b->GetType() == CFillStyle::kSolid;
  if (solid_a != solid_b) RampOfItsColour(solid_a ? fill_a : fill_b);
  CFillStyle test(solid_a && !solid_b ? *fill_b : *fill_a);
  if (!(solid_a && solid_b)) {
    // The fill that was not copied into `test`; its stops are merged in so that the template has
    // the positions of both ends.
    const CFillStyle& other = solid_a && !solid_b ? *fill_a : *fill_b;
    for (uint32_t i = 0; i < other.GetColorStopCount(); ++i) {
      test.AddColorStop(other.GetColorStops()[i].color, other.GetColorStops()[i].position, 1);
    }
  }
  return test;
}

void geoBlendColorStops(const CFillStyle& a, const CFillStyle& b, CFillStyle* t, double x) {
  const ColorStop* stops_a = a.GetColorStops();
  const ColorStop* stops_b = b.GetColorStops();
  const uint32_t count_a = a.GetColorStopCount(), count_b = b.GetColorStopCount();
  std::vector<ColorStop> mixed(t->GetColorStops(), t->GetColorStops() + t->GetColorStopCount());
  size_t next = 0;
  // Walks the positions 0 to 100 and fills one mixed stop for each position that either end uses.
  // Stops at 0, 100 and at 0, 50, 100 give three. Both lists must be in ascending order, as the
  // indexes only move on at an exact match.
  for (uint32_t position = 0, ia = 0, ib = 0; position <= 100 && next < mixed.size(); ++position) {
    bool held = false;
    for (; ia < count_a && stops_a[ia].position == position; ++ia) held = true;
    for (; ib < count_b && stops_b[ib].position == position; ++ib) held = true;
    if (!held) continue;
    const COLORREF ca = a.GetColorAt(static_cast<int32_t>(position), 0);
    const COLORREF cb = b.GetColorAt(static_cast<int32_t>(position), 0);
    mixed[next++].color.SetRGB(Mix(GetRValue(ca), GetRValue(cb), x), Mix(GetGValue(ca), GetGValue(cb), x),
                               Mix(GetBValue(ca), GetBValue(cb), x));
  }
  // Added last to first, each stop goes in front of the others: the order stays as it was.
  t->ClearColorStops();
  for (auto stop = mixed.rbegin(); stop != mixed.rend(); ++stop) t->AddColorStop(stop->color, stop->position, 0);
}

// Turns the set about its centroid and moves that centroid to the fraction `along` of the path. On
// a path of no length the set only turns.
void geoPlaceAlongPath(const POINT* path, int32_t path_count, double along, double angle, POINT* set,
                       int32_t set_count) {
  const double length = geoPolylineLength(path, path_count);
  const POINT c = geoCentroid(set, set_count);
  POINT d{0, 0};
  if (length != 0) {
    // The path's end is the target unless a segment reaches beyond `along`, which covers a
    // fraction of 1.
    POINT target = path[path_count - 1];
    double before = 0;
    for (int32_t i = 0; i + 1 < path_count; ++i) {
      const double segment = std::hypot(double(path[i + 1].x - path[i].x), double(path[i + 1].y - path[i].y));
      if ((before + segment) / length > along) {
        // The share of this segment still to go. With segments of 30 and 70 and along = 0.5, t =
        // (0.5 - 0.3) / 0.7, about 0.286, which is 20 units into the second.
        const double t = (along - before / length) / (segment / length);
        target = {path[i].x + Round((path[i + 1].x - path[i].x) * t), path[i].y + Round((path[i + 1].y - path[i].y) * t)};
        break;
      }
      before += segment;
    }
    d = {target.x - c.x, target.y - c.y};
  }
  const double cosine = std::cos(angle * kRadiansPerDegree), sine = std::sin(angle * kRadiansPerDegree);
  for (int32_t i = 0; i < set_count; ++i) {
    const double dx = set[i].x - c.x, dy = set[i].y - c.y;
    // A positive angle takes (10, 0) at 90 degrees to (0, -10), which is upwards where y grows
    // downwards.
    set[i] = {c.x + static_cast<LONG>(dx * cosine) + static_cast<LONG>(dy * sine) + d.x,
              c.y + static_cast<LONG>(dy * cosine) - static_cast<LONG>(dx * sine) + d.y};
  }
}

// Returns 1 if the centre lies inside the outline and the corners seen from it run round in one
// direction. A centre outside also sets the fill's parameter A to 0.
int32_t geoCheckRadialCentre(const POINT* points, int32_t count, CFillStyle* fill) {
  if (count <= 0) return 0;
  POINT min, max;
  geoBoundingBox(&min, &max, points, count);
  POINT z = geoCentroid(points, count);
  // The parameters are percentages of the box, with 50 meaning no shift: 75 on a box 200 wide
  // moves the centre by 50.
  z.x += static_cast<LONG>((fill->GetParamA() - 50) / 100.0f * static_cast<float>(max.x - min.x));
  z.y += static_cast<LONG>((fill->GetParamC() - 50) / 100.0f * static_cast<float>(max.y - min.y));
  if (!geoPtInPolygon2(points, count, z)) {
    fill->SetParamA(0);
    return 0;
  }
  // The turn from the corner `from` to each corner, walked in `step`, never goes back.
  const auto turns_one_way = [&](int32_t from, int32_t step) {
    const int32_t base = geoGetAngleInt(z, points[from]);
    int32_t last = 0;
    for (int32_t i = from + step; i >= 0 && i < count; i += step) {
      int32_t turn = geoGetAngleInt(z, points[i]) - base;
      // A turn of zero becomes 360, so a ring's closing corner, equal to its first, counts as a
      // full turn and not as a step back.
      if (turn <= 0) turn += 360;
      if (turn < last) return false;
      last = turn;
    }
    return true;
  };
  // The outline may run either way, so it is walked forwards and then backwards.
  return turns_one_way(0, 1) || turns_one_way(count - 1, -1) ? 1 : 0;
}

// Rebuilds the steps between the two ends and returns 1 at the first one hit. A step count below 1
// is returned unchanged. The fills may be altered, because geoBlendFillTemplate turns a solid one
// into a ramp.
int32_t geoBlendHitTest(POINT p, const std::vector<Subpath>& a, const std::vector<Subpath>& b, int32_t steps,
                        double angle, CFillStyle* fill_a, CFillStyle* fill_b, const CPenStyle& pen_a,
                        const CPenStyle& pen_b, const view::CMapper* mapper, const POINT* path, int32_t path_count) {
  if (steps < 1) return steps;
  std::vector<POINT> from, to;
  if (!geoMatchBlendOutlines(a, b, &from, &to)) return 0;
  const bool pen = HasPen(pen_a) || HasPen(pen_b);
  const int32_t width_a = HasPen(pen_a) ? pen_a.GetParamA() : 0;
  const int32_t width_b = HasPen(pen_b) ? pen_b.GetParamA() : 0;
  const CFillStyle test = geoBlendFillTemplate(fill_a, fill_b);
  std::vector<POINT> shape(from.size());
  for (int32_t i = 0; i < steps; ++i) {
    // The ends themselves are left out: three steps lie at 0.25, 0.5 and 0.75.
    const double s = (i + 1.0) / (steps + 1.0);
    for (size_t k = 0; k < shape.size(); ++k) {
      // The shape is computed afresh from both outlines for each step, since the placing below
      // changes it in place.
      shape[k] = {from[k].x + Round((to[k].x - from[k].x) * s), from[k].y + Round((to[k].y - from[k].y) * s)};
    }
    const int32_t width = width_a + Round((width_b - width_a) * s);
    // The turn starts at zero and stops short of the full angle: 90 degrees over three steps gives
    // 0, 30 and 60.
    geoPlaceAlongPath(path, path_count, s, angle / steps * i, shape.data(), static_cast<int32_t>(shape.size()));
    const int32_t n = static_cast<int32_t>(shape.size());
    // A filled ring is tested by its inside, an open or unfilled step by its line, and that only
    // if at least one end has a pen.
    if (test.GetType() != CFillStyle::kNone && geoIsClosedRing(shape)) {
      if (geoPtInPolygon2(shape.data(), n, p)) return 1;
    } else if (pen && geoHitPolyline2(shape.data(), n, p, width, mapper)) {
      return 1;
    }
  }
  return 0;
}

}  // namespace vexport::objects
