// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

LONG Rounded(double v) { return static_cast<LONG>(v + 0.5); }

// The first contour, flattened, as float points.
std::vector<tagFPOINT> FirstContour(const tagMEGAPPLINE_RT* mppl) {
  std::vector<tagFPOINT> points;
  MSPPOLY flat;
  MegaPPLineToMSPPOLY(&flat, mppl);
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

float PieceLength(const tagFPOINT& a, const tagFPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Walks a contour and places points at growing distances along it.
class Walker {
 public:
  explicit Walker(const std::vector<tagFPOINT>& points) : points_(points) {}

  // The point at `distance` (held to the ends), with its piece's angle.
  POINT At(double distance, float* angle) {
    while (piece_ + 2 < points_.size() && walked_ + Length(piece_) < distance) walked_ += Length(piece_++);
    while (piece_ + 2 < points_.size() && Length(piece_) == 0) walked_ += Length(piece_++);
    const tagFPOINT& a = points_[piece_];
    const tagFPOINT& b = points_[std::min(piece_ + 1, points_.size() - 1)];
    const float length = PieceLength(a, b);
    const double along = length > 0 ? std::clamp((distance - walked_) / length, 0.0, 1.0) : 0;
    if (angle) {
      *angle = static_cast<float>(std::atan2(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y) -
                                  std::numbers::pi / 2);
    }
    return POINT{Rounded(a.x + (b.x - a.x) * along), Rounded(a.y + (b.y - a.y) * along)};
  }

 private:
  float Length(size_t i) const { return PieceLength(points_[i], points_[i + 1]); }

  const std::vector<tagFPOINT>& points_;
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

int DistributeOnPath(const tagFMEGAPPLINE_RT* mppl, int count, POINT* points, float* angles) {
  const std::vector<tagFPOINT> contour = FirstContour(mppl);
  if (contour.empty() || count < 1 || !points) return 0;
  Walker walker(contour);
  if (count < 2) {
    points[0] = walker.At(0, angles);
    return 1;
  }
  const double total = TotalLength(contour);
  for (int j = 0; j < count; ++j) {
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
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distances[a] < distances[b]; });
  Walker walker(contour);
  for (const int j : order) points[j] = walker.At(distances[j], angles ? angles + j : nullptr);
  return count;
}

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
      if (next != start && next[-1].x == p.x && next[-1].y == p.y) continue;
      *next++ = p;
    }
    out.counts[i] = static_cast<int32_t>(next - start);
  }
}
