// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/alignment_geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "klu/wizards/panorama/plane_geometry.h"

namespace {

// The model applied to one point: the plane helper turns the other way round, hence -theta.
void MapPoint(double* x, double* y, int W, int H, double sx, double sy, double theta) {
  // The shift is added after the turn; added before, it would be rotated along with the point.
  RotatePointD(x, y, W / 2.0, H / 2.0, -theta);
  *x += sx;
  *y += sy;
}

// The integer part of a value, moved one towards the inside when the dropped fraction is not
// negligible and the value lies on the low side of the frame.
int RoundInwards(double value, bool lowSide) {
  // The cast drops the fraction towards zero: 12.3 becomes 13 on the low side and 12 on the other,
  // while 12.005 stays 12 on both.
  const int whole = static_cast<int>(value);
  return (lowSide && std::fabs(value - whole) > 0.01) ? whole + 1 : whole;
}

}  // namespace

bool IsEmptyTransform(double sx, double sy, double theta) {
  // The angle limit is far tighter because its effect grows with distance: 0.00001 degrees moves a
  // point 4000 pixels from the centre by only about 0.0007.
  return std::fabs(sx) <= 0.001 && std::fabs(sy) <= 0.001 && std::fabs(theta) <= 0.00001;
}

int RejectOutlierPairs(float (*referencePoints)[2], float (*currentPoints)[2], int n, double sx, double sy,
                       double theta, int W, int H) {
  // This also guarantees m >= 2 below, so order[m - 1] exists.
  if (n < 4) return n;
  std::vector<double> residual(n);
  for (int i = 0; i < n; ++i) {
    double x = currentPoints[i][0], y = currentPoints[i][1];
    MapPoint(&x, &y, W, H, sx, sy, theta);
    residual[i] = std::fabs(referencePoints[i][0] - x) + std::fabs(referencePoints[i][1] - y);
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted instead of pairs, so one permutation serves both arrays; residual itself
  // stays unsorted and must be read through order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return residual[a] < residual[b]; });
  // The loop below overwrites the callers' arrays in place, so it needs untouched copies to read
  // from.
  const std::vector<float> reference(&referencePoints[0][0], &referencePoints[0][0] + 2 * n);
  const std::vector<float> current(&currentPoints[0][0], &currentPoints[0][0] + 2 * n);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 2; ++c) {
      referencePoints[i][c] = reference[2 * order[i] + c];
      currentPoints[i][c] = current[2 * order[i] + c];
    }
  }
  const int m = n / 2;
  // With sorted residuals 1, 1, 2, 3, 5, 9, m is 3 and the threshold 4, so the 5 ends the search
  // and 4 pairs are kept. The rejected pairs stay in the arrays behind them.
  const double threshold = 2 * residual[order[m - 1]];
  for (int i = m; i < n; ++i)
    if (residual[order[i]] > threshold) return i;
  return n;
}

POINT TransformCorner(int x, int y, int W, int H, double sx, double sy, double theta) {
  double px = x, py = y;
  MapPoint(&px, &py, W, H, sx, sy, theta);
  // The side is judged by the corner before mapping, so the rounding direction does not depend on
  // where the corner lands.
  return {RoundInwards(px, x < W / 2.0), RoundInwards(py, y < H / 2.0)};
}

RECT ScaleCropRect(const RECT& crop, double k) {
  return {RoundInwards(crop.left * k, true), RoundInwards(crop.top * k, true), RoundInwards(crop.right * k, false),
          RoundInwards(crop.bottom * k, false)};
}

void IntersectTransformedFrame(int W, int H, double sx, double sy, double theta, RECT* out, RECT* runningCrop,
                               bool update) {
  RECT frame{0, 0, W, H};
  const POINT topLeft = TransformCorner(0, 0, W, H, sx, sy, theta);
  const POINT topRight = TransformCorner(W, 0, W, H, sx, sy, theta);
  const POINT bottomLeft = TransformCorner(0, H, W, H, sx, sy, theta);
  const POINT bottomRight = TransformCorner(W, H, W, H, sx, sy, theta);
  // Each side takes the more inward of its two corners and never leaves the frame: 100 x 80
  // shifted by (5.5, -3) without a turn gives 6, 0, 100, 77.
  frame.left = std::max({frame.left, topLeft.x, bottomLeft.x});
  frame.top = std::max({frame.top, topLeft.y, topRight.y});
  frame.right = std::min({frame.right, topRight.x, bottomRight.x});
  frame.bottom = std::min({frame.bottom, bottomLeft.y, bottomRight.y});
  *out = frame;
  if (!update) return;
  // The running crop is read before it is written, so it must already hold a rectangle; it can
  // only shrink.
  runningCrop->left = std::max(runningCrop->left, frame.left);
  runningCrop->top = std::max(runningCrop->top, frame.top);
  runningCrop->right = std::min(runningCrop->right, frame.right);
  runningCrop->bottom = std::min(runningCrop->bottom, frame.bottom);
}
