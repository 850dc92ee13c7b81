// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gdi/src/fill_polygon.h"

namespace kp::gdi {
namespace {

// Joins single pixels of one row into runs before they go to a sink.
class RunBuilder {
 public:
  explicit RunBuilder(SpanSink* sink) : sink_(sink) {}
  RunBuilder(const RunBuilder&) = delete;
  RunBuilder& operator=(const RunBuilder&) = delete;
  ~RunBuilder() { Flush(); }

  void Add(LONG x, LONG y) {
    if (!sink_) return;
    if (open_ && y == y_ && x == x1_) {
      ++x1_;
      return;
    }
    if (open_ && y == y_ && x == x0_ - 1) {
      --x0_;
      return;
    }
    Flush();
    open_ = true;
    y_ = y;
    x0_ = x;
    x1_ = x + 1;
  }

  void Flush() {
    if (open_) sink_->Span(y_, x0_, x1_);
    open_ = false;
  }

 private:
  SpanSink* sink_;
  bool open_ = false;
  LONG y_ = 0;
  LONG x0_ = 0;
  LONG x1_ = 0;
};

// The steps [first, last) of a line along one axis that land in [low, high): the line
// is at start + sign * i at step i.
std::pair<int64_t, int64_t> StepsInside(int64_t start, int sign, int64_t low, int64_t high, int64_t steps) {
  int64_t first = sign > 0 ? low - start : start - high + 1;
  int64_t last = sign > 0 ? high - start : start - low + 1;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, steps);
  return {first, last};
}

int Sign(int64_t v) { return v < 0 ? -1 : 1; }

constexpr int64_t kWideScale = 256;

FixedPoint Fixed(double x, double y) {
  return {static_cast<int64_t>(std::llround(x * kWideScale)), static_cast<int64_t>(std::llround(y * kWideScale))};
}

// The half-length of the run of pixel centres within `width` / 2 of a point `dy` rows
// away; -1 when the row holds none.
int64_t DiskReach(int64_t dy, int64_t width) {
  const int64_t limit = width * width;
  const auto inside = [&](int64_t reach) { return 4 * (reach * reach + dy * dy) <= limit; };
  auto reach = static_cast<int64_t>(std::sqrt(std::max(0.0, static_cast<double>(limit) / 4 - double(dy) * dy)));
  while (inside(reach + 1)) ++reach;
  while (reach >= 0 && !inside(reach)) --reach;
  return reach;
}

// Pixels whose centres lie within `width` / 2 of the point.
void Disk(POINT centre, LONG width, const RECT& box, SpanSink& out) {
  const int64_t radius = width / 2 + 1;
  const int64_t first = std::max<int64_t>(-radius, int64_t{box.top} - centre.y);
  const int64_t last = std::min<int64_t>(radius, int64_t{box.bottom} - 1 - centre.y);
  for (int64_t dy = first; dy <= last; ++dy) {
    const int64_t reach = DiskReach(dy, width);
    if (reach < 0) continue;
    const int64_t x0 = std::max<int64_t>(centre.x - reach, box.left);
    const int64_t x1 = std::min<int64_t>(centre.x + reach + 1, box.right);
    if (x0 < x1) out.Span(static_cast<LONG>(centre.y + dy), static_cast<LONG>(x0), static_cast<LONG>(x1));
  }
}

// The band of width `width` around the segment, lengthened by `extend_a` and `extend_b`
// pixels at its ends.
void Band(POINT a, POINT b, LONG width, double extend_a, double extend_b, const RECT& box, SpanSink& out) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return;
  const double ux = dx / length;
  const double uy = dy / length;
  const double nx = -uy * width / 2;
  const double ny = ux * width / 2;
  const double ax = a.x - ux * extend_a;
  const double ay = a.y - uy * extend_a;
  const double bx = b.x + ux * extend_b;
  const double by = b.y + uy * extend_b;
  const FixedPoint quad[] = {Fixed(ax + nx, ay + ny), Fixed(bx + nx, by + ny), Fixed(bx - nx, by - ny),
                             Fixed(ax - nx, ay - ny)};
  const int count[] = {4};
  FillPolygons(quad, count, kWideScale, FillRule::kAlternate, box, out);
}

// A unit direction from a to b; false for equal points.
bool Direction(POINT a, POINT b, double* ux, double* uy) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return false;
  *ux = dx / length;
  *uy = dy / length;
  return true;
}

// What a bevel or miter join adds at `at` between the bands from `before` and to `after`: on each
// side the triangle between the two bands' corners, and on the outer side, where the miter is
// asked for and within the limit, the quadrilateral up to the tip where the band edges meet.
void Joint(POINT before, POINT at, POINT after, const WidePen& pen, const RECT& box, SpanSink& out) {
  double u1x, u1y, u2x, u2y;
  if (!Direction(before, at, &u1x, &u1y) || !Direction(at, after, &u2x, &u2y)) return;
  const double half = pen.width / 2.0;
  const double n1x = -u1y, n1y = u1x, n2x = -u2y, n2y = u2x;  // unit normals
  const double cosine = n1x * n2x + n1y * n2y;
  // The miter length over the width is 1 / sin of half the angle between the segments.
  const double half_sine = std::sqrt(std::max(0.0, (1 + cosine) / 2));
  const bool mitered = pen.join == PS_JOIN_MITER && half_sine > 0 && 1 / half_sine <= pen.miter_limit;
  for (const double side : {1.0, -1.0}) {
    const double ax = at.x + side * n1x * half, ay = at.y + side * n1y * half;
    const double bx = at.x + side * n2x * half, by = at.y + side * n2y * half;
    const bool outer = side * (n1x * u2x + n1y * u2y) < 0;
    if (mitered && outer) {
      const double reach = half / (1 + cosine);
      const double tx = at.x + side * (n1x + n2x) * reach, ty = at.y + side * (n1y + n2y) * reach;
      const FixedPoint quad[] = {Fixed(at.x, at.y), Fixed(ax, ay), Fixed(tx, ty), Fixed(bx, by)};
      const int count[] = {4};
      FillPolygons(quad, count, kWideScale, FillRule::kWinding, box, out);
      continue;
    }
    const FixedPoint triangle[] = {Fixed(at.x, at.y), Fixed(ax, ay), Fixed(bx, by)};
    const int count[] = {3};
    FillPolygons(triangle, count, kWideScale, FillRule::kWinding, box, out);
  }
}

}  // namespace

bool DashState::On(int64_t offset) const {
  if (dashes.empty()) return true;
  const int64_t cycle = std::accumulate(dashes.begin(), dashes.end(), int64_t{0});
  int64_t phase = (position + offset) % cycle;
  for (size_t i = 0; i < dashes.size(); ++i) {
    if (phase < dashes[i]) return i % 2 == 0;
    phase -= dashes[i];
  }
  return true;
}

LineSteps::LineSteps(POINT a, POINT b, const RECT& box) {
  const int64_t dx = int64_t{b.x} - a.x;
  const int64_t dy = int64_t{b.y} - a.y;
  x_major_ = std::llabs(dx) >= std::llabs(dy);
  length_ = x_major_ ? std::llabs(dx) : std::llabs(dy);
  const int64_t minor = x_major_ ? std::llabs(dy) : std::llabs(dx);
  major_sign_ = Sign(x_major_ ? dx : dy);
  minor_sign_ = Sign(x_major_ ? dy : dx);
  std::tie(step_, last_) = x_major_ ? StepsInside(a.x, major_sign_, box.left, box.right, length_)
                                    : StepsInside(a.y, major_sign_, box.top, box.bottom, length_);
  if (Done()) return;
  // The minor offset at step i is i * minor / length rounded to the nearest, halves towards
  // the smaller coordinate (down in offset when the minor axis runs forwards).
  denominator_ = 2 * length_;
  increment_ = 2 * minor;
  const __int128 numerator = __int128{increment_} * step_ + (minor_sign_ > 0 ? length_ - 1 : length_);
  const auto offset = static_cast<int64_t>(numerator / denominator_);
  remainder_ = static_cast<int64_t>(numerator % denominator_);
  major_ = (x_major_ ? a.x : a.y) + major_sign_ * step_;
  minor_ = (x_major_ ? a.y : a.x) + minor_sign_ * offset;
}

void CosmeticLine(POINT a, POINT b, const RECT& box, DashState& dash, SpanSink& on, SpanSink* gaps) {
  RunBuilder on_runs(&on);
  RunBuilder gap_runs(gaps);
  LineSteps line(a, b, box);
  for (; !line.Done(); line.Next()) {
    if (line.Inside(box)) (dash.On(line.Step()) ? on_runs : gap_runs).Add(line.X(), line.Y());
  }
  dash.position += line.Length();
}

void WidePath(std::span<const POINT> path, bool closed, const WidePen& pen, const RECT& box, SpanSink& out) {
  // Repeated points (a closed figure often ends on its start) would leave their joins undrawn.
  std::vector<POINT> points;
  for (const POINT& p : path) {
    if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
  }
  if (closed && points.size() > 1 && points.back().x == points.front().x && points.back().y == points.front().y) {
    points.pop_back();
  }
  if (points.empty()) return;
  const size_t segments = closed ? points.size() : points.size() - 1;
  const double half = pen.width / 2.0;
  const double cap_extension = pen.end_cap == PS_ENDCAP_SQUARE ? half : 0.0;
  for (size_t i = 0; i < segments; ++i) {
    const bool first = !closed && i == 0;
    const bool last = !closed && i + 1 == segments;
    Band(points[i], points[(i + 1) % points.size()], pen.width, first ? cap_extension : 0.0, last ? cap_extension : 0.0,
         box, out);
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const bool end = !closed && (i == 0 || i + 1 == points.size());
    if (end) {
      if (pen.end_cap == PS_ENDCAP_ROUND) Disk(points[i], pen.width, box, out);
    } else if (pen.join == PS_JOIN_ROUND) {
      Disk(points[i], pen.width, box, out);
    } else {
      const size_t n = points.size();
      Joint(points[(i + n - 1) % n], points[i], points[(i + 1) % n], pen, box, out);
    }
  }
}

namespace {

// Walks the dash cycle along a path and hands each dash on as the polyline it covers.
class DashCutter {
 public:
  DashCutter(std::span<const LONG> dashes, POINT start)
      : dashes_(dashes), cycle_(std::accumulate(dashes.begin(), dashes.end(), 0.0)), left_(dashes.front()) {
    if (On()) piece_.push_back(start);
  }

  // Follows the segment from `a` to `b`, ending every dash that ends on it.
  template <typename Draw>
  void Segment(POINT a, POINT b, Draw& draw) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    double at = 0;
    while (length - at > left_) {
      at += left_;
      const POINT cut{static_cast<LONG>(std::lround(a.x + dx * at / length)),
                      static_cast<LONG>(std::lround(a.y + dy * at / length))};
      if (On()) {
        piece_.push_back(cut);
        Finish(draw);
      }
      Next();
      if (On()) piece_.push_back(cut);
    }
    left_ -= length - at;
    if (On()) piece_.push_back(b);
  }

  // Moves `distance` on to `to` without drawing, as over a stretch nothing of which is seen.
  template <typename Draw>
  void Jump(double distance, POINT to, Draw& draw) {
    Finish(draw);
    if (distance >= left_) {
      distance = std::fmod(distance - left_, cycle_);
      Next();
      while (distance >= left_) {
        distance -= left_;
        Next();
      }
    }
    left_ -= distance;
    if (On()) piece_.push_back(to);
  }

  // Draws the dash in progress.
  template <typename Draw>
  void Finish(Draw& draw) {
    if (On() && !piece_.empty()) draw(piece_);
    piece_.clear();
  }

 private:
  bool On() const { return index_ % 2 == 0; }
  void Next() {
    index_ = (index_ + 1) % dashes_.size();
    left_ = dashes_[index_];
  }

  std::span<const LONG> dashes_;
  double cycle_;
  size_t index_ = 0;
  double left_;
  std::vector<POINT> piece_;
};

// The part [first, last] (fractions of the segment from `a` to `b`) inside `box`; none
// when first > last.
std::pair<double, double> PartInside(POINT a, POINT b, double left, double top, double right, double bottom) {
  double first = 0, last = 1;
  const double d[2] = {double(b.x) - a.x, double(b.y) - a.y};
  const double from[2] = {double(a.x), double(a.y)};
  const double low[2] = {left, top}, high[2] = {right, bottom};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (from[axis] < low[axis] || from[axis] > high[axis]) return {1, 0};
      continue;
    }
    double enter = (low[axis] - from[axis]) / d[axis], leave = (high[axis] - from[axis]) / d[axis];
    if (enter > leave) std::swap(enter, leave);
    first = std::max(first, enter);
    last = std::min(last, leave);
  }
  return {first, last};
}

POINT Along(POINT a, POINT b, double t) {
  return {static_cast<LONG>(std::lround(a.x + (double(b.x) - a.x) * t)),
          static_cast<LONG>(std::lround(a.y + (double(b.y) - a.y) * t))};
}

}  // namespace

// The most dashes one line is cut into where they can be seen; a line that would need more
// (short dashes of a very wide pen) is drawn solid, so that no line costs without bound.
constexpr double kMostSeenDashes = 65536;

void DashedWidePath(std::span<const POINT> points, bool closed, const WidePen& pen, std::span<const LONG> dashes,
                    const RECT& box, SpanSink& out) {
  if (points.empty() || dashes.empty()) return;
  auto draw = [&](const std::vector<POINT>& dash) { WidePath(dash, false, pen, box, out); };
  // Dashes are cut only where they can be seen: nothing farther than the width from the box
  // (caps and joins included) reaches into it, so long lines outside cost no cutting.
  const double margin = double(pen.width) + 1;
  const size_t segments = closed ? points.size() : points.size() - 1;
  const auto part_inside = [&](POINT a, POINT b) {
    return PartInside(a, b, box.left - margin, box.top - margin, box.right + margin, box.bottom + margin);
  };
  double seen = 0;
  for (size_t i = 0; i < segments; ++i) {
    const POINT a = points[i], b = points[(i + 1) % points.size()];
    const auto [first, last] = part_inside(a, b);
    if (first <= last) seen += (last - first) * std::hypot(double(b.x) - a.x, double(b.y) - a.y);
  }
  const double cycle = std::accumulate(dashes.begin(), dashes.end(), 0.0);
  if (seen / cycle * double((dashes.size() + 1) / 2) > kMostSeenDashes) {
    WidePath(points, closed, pen, box, out);
    return;
  }
  DashCutter cutter(dashes, points.front());
  for (size_t i = 0; i < segments; ++i) {
    const POINT a = points[i], b = points[(i + 1) % points.size()];
    const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    const auto [first, last] = part_inside(a, b);
    if (first > last) {
      cutter.Jump(length, b, draw);
      continue;
    }
    const POINT enter = Along(a, b, first), leave = Along(a, b, last);
    if (first > 0) cutter.Jump(length * first, enter, draw);
    cutter.Segment(enter, leave, draw);
    if (last < 1) cutter.Jump(length * (1 - last), b, draw);
  }
  cutter.Finish(draw);
}

}  // namespace kp::gdi
