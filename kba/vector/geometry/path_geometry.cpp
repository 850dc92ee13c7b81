// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <vector>

#include "kba/vector/objects/style_packs.h"

namespace {

// Adds a half and cuts toward zero, so 2.5 becomes 3 while -2.7 becomes -2: negative coordinates
// are not rounded to the nearest.
LONG Rounded(double v) { return static_cast<LONG>(v + 0.5); }

// The first contour, flattened, as float points.
std::vector<tagFPOINT> FirstContour(const tagMEGAPPLINE_RT* mppl) {
  std::vector<tagFPOINT> points;
  MSPPOLY flat;
  MegaPPLineToMSPPOLY(&flat, mppl);
  // Without a contour the result stays empty, which the callers test before they walk it.
  if (flat.count > 0) {
    for (int32_t i = 0; i < flat.counts[0]; ++i) {
      points.push_back(tagFPOINT{static_cast<float>(flat.points[i].x), static_cast<float>(flat.points[i].y)});
    }
  }
  FreeMSPPOLY(flat);
  return points;
}

std::vector<tagFPOINT> FirstContour(const tagFMEGAPPLINE_RT* mppl) {
  std::vector<tagFPOINT> points;
  FPPOLY flat = FMegaPPLineToFPPOLY(mppl);
  if (flat.count > 0) points.assign(flat.contours[0], flat.contours[0] + flat.counts[0]);
  Delete(flat);
  return points;
}

// The subtraction and the result are in float; Distance below does the same sum in double for
// trimming.
float PieceLength(const tagFPOINT& a, const tagFPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Walks a contour and places points at growing distances along it.
class Walker {
 public:
  // Holds the contour by reference, so the vector must outlive the walker. It must not be empty,
  // since At reads a point even for a zero distance.
  explicit Walker(const std::vector<tagFPOINT>& points) : points_(points) {}

  // The point at `distance` (held to the ends), with its piece's angle.
  POINT At(double distance, float* angle) {
    while (piece_ + 2 < points_.size() && walked_ + Length(piece_) < distance) walked_ += Length(piece_++);
    while (piece_ + 2 < points_.size() && Length(piece_) == 0) walked_ += Length(piece_++);
    // The loops above stop at the last piece, so the walk cannot run off the end. They also step
    // over zero-length pieces, which have no direction. A distance that falls exactly on a corner
    // stays on the piece before it and takes that piece's angle.
    const tagFPOINT& a = points_[piece_];
    const tagFPOINT& b = points_[std::min(piece_ + 1, points_.size() - 1)];
    const float length = PieceLength(a, b);
    // With pieces 3 and 4 long, distance 5 leaves walked_ at 3 and gives (5 - 3) / 4 = 0.5, the
    // middle of the second piece. The clamp holds distances before the start or past the end to
    // the end points; a single-point contour has length 0 and yields that point.
    const double along = length > 0 ? std::clamp((distance - walked_) / length, 0.0, 1.0) : 0;
    // In radians: a piece running toward growing x has angle 0, one toward growing y has -pi/2.
    if (angle) {
      *angle = static_cast<float>(std::atan2(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y) -
                                  std::numbers::pi / 2);
    }
    return POINT{Rounded(a.x + (b.x - a.x) * along), Rounded(a.y + (b.y - a.y) * along)};
  }

 private:
  float Length(size_t i) const { return PieceLength(points_[i], points_[i + 1]); }

  const std::vector<tagFPOINT>& points_;
  // Piece and distance walked before it go together and only grow, so calls to At must come with
  // non-decreasing distances.
  size_t piece_ = 0;
  double walked_ = 0;
};

float TotalLength(const std::vector<tagFPOINT>& points) {
  float total = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) total += PieceLength(points[i], points[i + 1]);
  return total;
}

}  // namespace

int32_t FirstContourLength(const tagMEGAPPLINE_RT* mppl) { return Rounded(TotalLength(FirstContour(mppl))); }

// Spaces the points evenly from the first to the last point of the first contour and returns how
// many were written. The angles may be null.
int DistributeOnPath(const tagFMEGAPPLINE_RT* mppl, int count, POINT* points, float* angles) {
  const std::vector<tagFPOINT> contour = FirstContour(mppl);
  if (contour.empty() || count < 1 || !points) return 0;
  Walker walker(contour);
  // A lone point goes to the start; the spacing below would divide by zero for it.
  if (count < 2) {
    points[0] = walker.At(0, angles);
    return 1;
  }
  const double total = TotalLength(contour);
  for (int j = 0; j < count; ++j) {
    // Five points on a length of 100 fall at 0, 25, 50, 75 and 100. The last takes the total
    // itself, so rounding in the division cannot leave it short of the end.
    const double distance = j == count - 1 ? total : total / (count - 1) * j;
    points[j] = walker.At(distance, angles ? angles + j : nullptr);
  }
  return count;
}

int PointsAtDistancesOnPath(const tagMEGAPPLINE_RT* mppl, const double* distances, int count, POINT* points,
                            float* angles) {
  const std::vector<tagFPOINT> contour = FirstContour(mppl);
  if (contour.empty() || count < 1 || !points || !distances) return 0;
  // The walk goes forward only, so the distances are taken in order.
  std::vector<int> order(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) order[j] = j;
  // Sorts indices rather than distances, so each result lands in the slot of its own distance: 30,
  // 10, 20 are walked in the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distances[a] < distances[b]; });
  Walker walker(contour);
  for (const int j : order) points[j] = walker.At(distances[j], angles ? angles + j : nullptr);
  return count;
}

// Packs the contours one after another into one new point array, which the caller must free. What
// `out` held before is overwritten without being freed.
void FPPolyToMSPPoly(MSPPOLY& out, const FPPOLY& in) {
  out = MSPPOLY{nullptr, nullptr, 0};
  if (in.count <= 0) return;
  int64_t total = 0;
  for (int32_t i = 0; i < in.count; ++i) total += std::max(in.counts[i], 0);
  out.points = new POINT[static_cast<size_t>(total) + 1];
  out.counts = new int32_t[static_cast<size_t>(in.count)]();
  out.count = in.count;
  POINT* next = out.points;
  for (int32_t i = 0; i < in.count; ++i) {
    POINT* start = next;
    for (int32_t k = 0; k < in.counts[i]; ++k) {
      const POINT p{Rounded(in.contours[i][k].x), Rounded(in.contours[i][k].y)};
      // Drops points that coincide with the previous one after rounding, within a contour only, so
      // a count can come out smaller than it went in. A last point equal to the first is kept.
      if (next != start && next[-1].x == p.x && next[-1].y == p.y) continue;
      *next++ = p;
    }
    out.counts[i] = static_cast<int32_t>(next - start);
  }
}

namespace {

// The turn of the edge A→B as seen from H.
double TurnFrom(const POINT& h, const POINT& a, const POINT& b) {
  const double ax = static_cast<double>(a.x) - h.x, ay = static_cast<double>(a.y) - h.y;
  const double bx = static_cast<double>(b.x) - h.x, by = static_cast<double>(b.y) - h.y;
  return ax * by - ay * bx;
}

// `from` plus the fraction of the way to `to`, rounded.
LONG Across(LONG from, LONG to, float fraction) {
  return Rounded(from + (static_cast<double>(to) - from) * fraction);
}

// Copied bytewise because `at` is a byte offset into untyped data, which need not be aligned for a
// float.
float FillFraction(const void* fill_data, uint32_t at) {
  float fraction;
  std::memcpy(&fraction, static_cast<const uint8_t*>(fill_data) + at, sizeof fraction);
  return fraction;
}

}  // namespace

// Tests only the first contour, and tolerates short runs of edges that turn the other way.
int IsStarShapedFromCentre(const MSPPOLY* flat, const void* fill_data, const RECT* bounds) {
  if (!flat || !fill_data || !bounds || flat->count < 1 || flat->counts[0] < 2) return 0;
  const POINT centre{Across(bounds->left, bounds->right, FillFraction(fill_data, kFillCentreXAt)),
                     Across(bounds->top, bounds->bottom, FillFraction(fill_data, kFillCentreYAt))};
  const POINT* const points = flat->points;
  const int32_t count = flat->counts[0];
  double reference = 0;
  int against = 0;
  for (int32_t j = 0; j < count; ++j) {
    // The modulo adds the closing edge from the last point back to the first.
    const double turn = TurnFrom(centre, points[j], points[(j + 1) % count]);
    // Edges nearly in line with the centre, or tiny ones, have no reliable sign; they neither set
    // the direction nor break a run.
    if (std::fabs(turn) < 20) continue;
    if (reference == 0) reference = turn;
    // Counts edges in a row against the first clear direction. One edge that agrees resets it, so
    // it takes four to fail.
    against = (turn > 0) == (reference > 0) ? 0 : against + 1;
    if (against > 3) return 0;
  }
  return 1;
}

namespace {

double Distance(const tagFPOINT& a, const tagFPOINT& b) { return std::hypot(double{b.x} - a.x, double{b.y} - a.y); }

tagFPOINT Between(const tagFPOINT& a, const tagFPOINT& b, double fraction) {
  return tagFPOINT{static_cast<float>(a.x + (double{b.x} - a.x) * fraction),
                   static_cast<float>(a.y + (double{b.y} - a.y) * fraction)};
}

// The point at distance `at` along the contour, whose points lie at the running distances
// `along`.
tagFPOINT PointAlong(const tagFPOINT* points, const std::vector<double>& along, double at) {
  // Finds the first point strictly beyond `at`. With running distances 0, 4, 10 and `at` 7 that is
  // the third, and the result lies (7 - 4) / 6 = 0.5 of the way from the second.
  const auto after = std::upper_bound(along.begin(), along.end(), at);
  if (after == along.end()) return points[along.size() - 1];
  const size_t k = static_cast<size_t>(after - along.begin());
  if (k == 0) return points[0];
  const double piece = along[k] - along[k - 1];
  return Between(points[k - 1], points[k], piece > 0 ? (at - along[k - 1]) / piece : 0);
}

// Cuts one contour to the part between the distances `from` and `to` along it, in place.
void Trim(tagFPOINT* points, int32_t& count, double from_start, double from_end) {
  std::vector<double> along(static_cast<size_t>(count), 0.0);
  for (int32_t j = 1; j < count; ++j) along[j] = along[j - 1] + Distance(points[j - 1], points[j]);
  // `from_end` is measured back from the last point. For running distances 0, 4, 10 with cuts 1
  // and 3, the part from 1 to 7 remains, with the point at 4 kept between the new ends.
  const double to = along.back() - from_end;
  // Cuts that meet or overlap leave nothing, and the contour stays in the list with a count of 0.
  if (from_start >= to) {
    count = 0;
    return;
  }
  // Both ends are worked out before the loop below moves points down over the old ones.
  const tagFPOINT start = PointAlong(points, along, from_start), end = PointAlong(points, along, to);
  int32_t kept = 1;
  for (int32_t j = 1; j < count; ++j) {
    if (along[j] > from_start && along[j] < to) points[kept++] = points[j];
  }
  points[0] = start;
  points[kept++] = end;
  count = kept;
}

double Cut(const tagFMEGAPPLINE_RT* arrow, float size, float scale) {
  return arrow ? double{size} * scale : 0.0;
}

}  // namespace

// Shortens each contour whose line has zero flags by the scaled arrow sizes, pairing contour i
// with line i of the outline. An end without an arrow is not cut.
void TrimEndsForArrows(FPPOLY& flat, const tagFMEGAPPLINE_RT* outline, const tagPenStylePack* pen, float scale) {
  if (!pen || !outline) return;
  const double from_start = Cut(pen->start_arrow, pen->start_size, scale);
  const double from_end = Cut(pen->end_arrow, pen->end_size, scale);
  if (from_start == 0 && from_end == 0) return;
  for (int32_t i = 0; i < flat.count && i < outline->count; ++i) {
    if (outline->lines[i].flags != 0 || flat.counts[i] < 2) continue;
    Trim(flat.contours[i], flat.counts[i], from_start, from_end);
  }
}
