// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/quad_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Truncated toward zero and held inside int32 (not a number gives 0).
int32_t Truncate(double v) {
  // Only not-a-number differs from itself; it is caught first because the clamp would let it
  // through to the cast.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

int32_t RoundAway(double v) { return Truncate(v < 0 ? v - 0.5 : v + 0.5); }

// The product difference a * b - c * d wrapped to 32 bits, as 32-bit arithmetic gives it.
int32_t Cross32(int64_t a, int64_t b, int64_t c, int64_t d) {
  // The sign can be relied on while the true difference fits 32 bits, which factors up to 32767
  // guarantee.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a * b) - static_cast<uint64_t>(c * d)));
}

bool Collinear(KimPointD a, KimPointD b, KimPointD c) {
  const double dx1 = a.x - b.x, dx2 = a.x - c.x;
  // Vertical differences are settled before the divisions; the slopes must then match exactly,
  // with no tolerance.
  if (dx1 == 0.0 && dx2 == 0.0) return true;
  if (dx1 == 0.0 || dx2 == 0.0) return false;
  return (a.y - b.y) / dx1 == (a.y - c.y) / dx2;
}

enum class Meet { kNone, kPoint, kSameLine };

// The exact meeting point of the two lines (segments only when asked).
Meet Intersect(KimPointD a, KimPointD b, KimPointD c, KimPointD d, bool segments_only, KimPointD* point) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = sy * rx - sx * ry;
  const double t_num = (a.y - c.y) * sx - (a.x - c.x) * sy;
  // For parallel lines t_num is 0 when a lies on the other line. This comes before the segment
  // test, so two segments on one line count as kSameLine even with a gap between them.
  if (den == 0.0) return t_num == 0.0 ? Meet::kSameLine : Meet::kNone;
  // t runs from a to b and u from c to d, 0 to 1 within each segment. For (0, 0) to (4, 0) and (1,
  // -1) to (1, 3), den is 16, t is 4 / 16 and the point is (1, 0).
  const double t = t_num / den;
  const double u = ((a.y - c.y) * rx - (a.x - c.x) * ry) / den;
  if (segments_only && (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)) return Meet::kNone;
  *point = {a.x + t * rx, a.y + t * ry};
  return Meet::kPoint;
}

struct IPoint {
  int32_t x;
  int32_t y;
};

// The search's rounding: half away from zero, then one unit back towards the centroid when the
// rounding went past the exact value away from it.
int32_t RoundTowards(double exact, int32_t centroid) {
  // With the centroid at 5, 10.6 rounds to 11 and is pulled back to 10; with it at 20, 10.4 rounds
  // to 10 and is moved to 11.
  int32_t r = RoundAway(exact);
  if (r > exact && centroid < exact) --r;
  if (r < exact && centroid > exact) ++r;
  return r;
}

class RectSearch {
 public:
  // Keeps the pointer, not a copy, so the corners must outlive the search.
  RectSearch(const POINT* quad) : quad_(quad) {
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < 4; ++i) sx += quad[i].x, sy += quad[i].y;
    centroid_ = {static_cast<int32_t>(sx / 4), static_cast<int32_t>(sy / 4)};
  }

  // Adds the points where the segment meets the four edges to `found` (and to `added` when
  // given); a segment lying on an edge's line adds `on_line` instead.
  void Cast(KimPointD from, KimPointD to, IPoint on_line, std::vector<IPoint>& found,
            std::vector<IPoint>* added) const {
    // A ray that starts on an edge meets it again there; Add drops that point as a duplicate, so
    // `found` grows only by new meetings.
    for (int e = 0; e < 4; ++e) {
      KimPointD exact{};
      const Meet meet = Intersect(from, to, Corner(e), Corner((e + 1) % 4), true, &exact);
      if (meet == Meet::kNone) continue;
      const IPoint p = meet == Meet::kSameLine ? on_line : Rounded(exact);
      if (Add(p, found) && added) added->push_back(p);
    }
  }

  IPoint Rounded(KimPointD p) const { return {RoundTowards(p.x, centroid_.x), RoundTowards(p.y, centroid_.y)}; }
  KimPointD Corner(int i) const { return {static_cast<double>(quad_[i].x), static_cast<double>(quad_[i].y)}; }

  // A point within 2 units of one found already is not added.
  static bool Add(IPoint p, std::vector<IPoint>& found) {
    for (const IPoint& q : found) {
      if (std::abs(static_cast<int64_t>(p.x) - q.x) <= 2 && std::abs(static_cast<int64_t>(p.y) - q.y) <= 2) {
        return false;
      }
    }
    found.push_back(p);
    return true;
  }

  bool CornerStrictlyInside(int32_t left, int32_t low, int32_t right, int32_t high) const {
    for (int i = 0; i < 4; ++i) {
      // A corner on the border is allowed, while one strictly inside means that the rectangle
      // sticks out of a convex quadrangle.
      if (quad_[i].x > left && quad_[i].x < right && quad_[i].y > low && quad_[i].y < high) return true;
    }
    return false;
  }

 private:
  const POINT* quad_;
  IPoint centroid_;
};

constexpr double kFar = 65535.0;

}  // namespace

int KimQuadIsConvex(const double* quad) {
  int32_t x[4], y[4];
  for (int i = 0; i < 4; ++i) x[i] = Truncate(quad[2 * i]), y[i] = Truncate(quad[2 * i + 1]);
  bool all_non_negative = true, all_non_positive = true;
  for (int i = 0; i < 4; ++i) {
    const int a = i, b = (i + 1) % 4, c = (i + 2) % 4;
    const int32_t cross = Cross32(static_cast<int32_t>(static_cast<uint32_t>(x[b]) - static_cast<uint32_t>(x[a])),
                                  static_cast<int32_t>(static_cast<uint32_t>(y[c]) - static_cast<uint32_t>(y[b])),
                                  static_cast<int32_t>(static_cast<uint32_t>(y[b]) - static_cast<uint32_t>(y[a])),
                                  static_cast<int32_t>(static_cast<uint32_t>(x[c]) - static_cast<uint32_t>(x[b])));
    // The turns at the four corners must share a sign, in either direction; for a 10 by 10 square
    // each is 100 or each is -100. Zero fits both, so straight angles and coinciding corners pass.
    all_non_negative = all_non_negative && cross >= 0;
    all_non_positive = all_non_positive && cross <= 0;
  }
  return all_non_negative || all_non_positive ? 1 : 0;
}

int KimQuadHasNoCollinearCorners(const double* quad) {
  const KimPointD p[4] = {{quad[0], quad[1]}, {quad[2], quad[3]}, {quad[4], quad[5]}, {quad[6], quad[7]}};
  return Collinear(p[0], p[1], p[2]) || Collinear(p[1], p[2], p[3]) ? 0 : 1;
}

int KimIntersectLines(KimPointD a, KimPointD b, KimPointD c, KimPointD d, int segments_only, int32_t* x,
                      int32_t* y) {
  *x = 0;
  *y = 0;
  KimPointD point{};
  const Meet meet = Intersect(a, b, c, d, segments_only != 0, &point);
  if (meet != Meet::kPoint) return meet == Meet::kSameLine ? 2 : 0;
  *x = RoundAway(point.x);
  *y = RoundAway(point.y);
  return 1;
}

int KimQuadContainsPoint(int x, int y, const POINT* quad) {
  for (int j = 0; j < 4; ++j) {
    const POINT& p = quad[j];
    const POINT& q = quad[(j + 1) % 4];
    // Twice the signed area of the triangle from the point to the edge. It is positive inside when
    // the corners run anticlockwise with y upwards, so callers must list them that way round.
    const int32_t twice = Cross32(static_cast<int64_t>(p.x) - x, static_cast<int64_t>(q.y) - y,
                                  static_cast<int64_t>(q.x) - x, static_cast<int64_t>(p.y) - y);
    // The slack is an area, so its width depends on the edge: beside an edge 200 long a point may
    // lie 4 outside, beside one 800 long only 1.
    if (0.5 * twice < -400.0) return 0;
  }
  return 1;
}

void KimLargestRectInQuad(int32_t* out, int frame_left, int frame_bottom, int frame_right, int frame_top,
                          const POINT* quad) {
  int32_t best[4] = {0, 0, 0, 0};
  // Zeros are the answer when nothing is found, also for the early return below.
  std::copy(best, best + 4, out);
  // The search casts its rays 65535 units far: corners beyond that are not searched.
  for (int i = 0; i < 4; ++i) {
    if (std::abs(quad[i].x) >= kFar || std::abs(quad[i].y) >= kFar) return;
  }
  const RectSearch search(quad);
  int64_t best_area = 0;
  for (int i = 0; i < 4; ++i) {
    const POINT& p = quad[i];
    const POINT& q = quad[(i + 1) % 4];
    // Going anticlockwise, the edges that run rightwards are the lower ones; the whole columns
    // along them are tried as the rectangle's left side.
    if (p.x >= q.x) continue;
    const IPoint top_of_edge{std::max(p.x, q.x), 0};
    for (int32_t x = p.x; x < q.x; ++x) {
      const double column = x;
      KimPointD exact{};
      if (Intersect({column, -kFar}, {column, kFar}, search.Corner(i), search.Corner((i + 1) % 4), true, &exact) !=
          Meet::kPoint) {
        continue;
      }
      const IPoint a = search.Rounded(exact);
      std::vector<IPoint> found{a};
      search.Cast({column, static_cast<double>(a.y)}, {kFar, static_cast<double>(a.y)}, {top_of_edge.x, a.y},
                  found, nullptr);
      // `found` carries over from ray to ray: a, then one point to the right, then one above. Any
      // other count leaves no clear limit, and the column is skipped.
      if (found.size() != 2) continue;
      const IPoint b = found[1];
      search.Cast({column, static_cast<double>(a.y)}, {column, kFar}, {x, std::max(p.y, q.y)}, found, nullptr);
      if (found.size() != 3) continue;
      const IPoint d = found[2];
      int32_t left = x, low = a.y, right = b.x, high = d.y;
      // The limits so far were measured only from a, so the upper and right sides are cast too.
      // For corners (0, 0), (100, 0), (80, 50), (20, 50) at column 30, the first rays give x 30 to
      // 100 and y 0 to 50; the ray along y = 50 finds (80, 50) and right becomes 80.
      if (!search.CornerStrictlyInside(left, low, right, high)) {
        std::vector<IPoint> added;
        search.Cast({column, static_cast<double>(d.y)}, {kFar, static_cast<double>(d.y)}, {top_of_edge.x, d.y},
                    found, &added);
        search.Cast({static_cast<double>(b.x), static_cast<double>(b.y)}, {static_cast<double>(b.x), kFar},
                    {b.x, std::max(p.y, q.y)}, found, &added);
        for (const IPoint& n : added) {
          if (n.x > x && n.x < right) right = n.x;
          if (n.y > a.y && n.y < high) high = n.y;
        }
      }
      left = std::max(left, frame_left);
      low = std::max(low, frame_bottom);
      right = std::min(right, frame_right);
      high = std::min(high, frame_top);
      // Tested again because the narrowing and the frame may have changed the rectangle.
      if (search.CornerStrictlyInside(left, low, right, high)) continue;
      if (!KimQuadContainsPoint(left, low, quad) || !KimQuadContainsPoint(right, low, quad) ||
          !KimQuadContainsPoint(right, high, quad) || !KimQuadContainsPoint(left, high, quad)) {
        continue;
      }
      const int64_t area = (static_cast<int64_t>(right) - left) * (static_cast<int64_t>(high) - low);
      // Of equal areas the first found stays.
      if (area > best_area) {
        best_area = area;
        best[0] = left, best[1] = low, best[2] = right, best[3] = high;
      }
    }
  }
  std::copy(best, best + 4, out);
}
