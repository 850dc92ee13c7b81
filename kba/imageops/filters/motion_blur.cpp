// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/motion_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kba/imageops/filters/point_blur.h"

namespace {

// One step of the line from the pixel: its column and row.
struct Point {
  int column, row;
};

int64_t RoundAwayFromZero(double v) { return static_cast<int64_t>(v > 0 ? v + 0.5 : v - 0.5); }
int Sign(int64_t v) { return (v > 0) - (v < 0); }

// The forward points of the line, a digital line of unit steps that stops at the first point at
// least length + 1 from the pixel. After width + height steps every point lies outside the
// picture, so the line is cut there: the result is the same and the table stays small.
std::vector<Point> LinePoints(int length, double angle, int width, int height) {
  const double theta = angle * 3.141592653589793 / 180, h = length + 1.0;
  std::vector<Point> points;
  if (h <= 0) return points;
  const int64_t s = RoundAwayFromZero(h * std::sin(theta)), c = RoundAwayFromZero(h * std::cos(theta));
  const int columnSign = Sign(s), rowSign = Sign(c);
  const int64_t major = std::max(std::llabs(s), std::llabs(c)), minor = std::min(std::llabs(s), std::llabs(c));
  const bool rowsLead = std::llabs(c) > std::llabs(s);
  const int64_t records = std::min<int64_t>(2 * major, int64_t{width} + height + 1);
  Point at{0, 0};
  int64_t error = 0;
  for (int64_t k = 1; k < records; ++k) {
    error += minor;
    const bool minorStep = error > major;
    if (minorStep) error -= 2 * major;
    if (rowsLead == minorStep) {
      at.column += columnSign;
    } else {
      at.row += rowSign;
    }
    points.push_back(at);
    if (static_cast<double>(at.column) * at.column + static_cast<double>(at.row) * at.row >= h * h) break;
  }
  return points;
}

}  // namespace

int AIPxMotionBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, int length, double angle,
                   KimProgressCallback progress, void* user) {
  if (!std::isfinite(angle)) return 0;
  return point_blur::Launch(source, mask, destination, [&]<typename T, int kChannels>(HIMAGE from) {
    const auto p = point_blur::PicturesOf<T>(from, mask, destination, kChannels);
    const std::vector<Point> line = LinePoints(length, angle, p.width, p.height);
    // Each step adds its forward point, then its backward one.
    const auto gather = [&line](int x, int y, auto& mean) {
      for (const Point& step : line) {
        mean.Add(x + step.column, y + step.row);
        mean.Add(x - step.column, y - step.row);
      }
    };
    return point_blur::BlurRows<T, kChannels>(p, gather, progress, user) ? 1 : 0;
  });
}
