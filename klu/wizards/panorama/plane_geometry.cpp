// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/plane_geometry.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// The single-precision value of pi/180, which the rotated-size computation uses.
constexpr double kRadiansPerDegreeSingle = 0.01745329238474369;

// Truncated toward zero, then one further from zero when the dropped fraction exceeds 0.1.
int LimitAwayFromZero(double value) {
  const double whole = std::trunc(value);
  if (std::fabs(value - whole) <= 0.1) return static_cast<int>(whole);
  return static_cast<int>(value < 0 ? whole - 1 : whole + 1);
}

int LowerLimit(double value) {
  if (value >= 0) return static_cast<int>(std::trunc(value));
  return LimitAwayFromZero(value);
}

int AxisSize(double realMin, double realMax, int lo, int hi) {
  if (realMin <= 0 && realMax >= 0) return std::abs(lo) + std::abs(hi);
  return hi - lo + 1;
}

// A doubled corner coordinate rounded half away from zero, then halved toward zero.
int HalvedCorner(double doubled) { return static_cast<int>(std::lround(doubled)) / 2; }

}  // namespace

double GetVectorAngle(float dx, float dy) {
  if (dx == 0 && dy == 0) return 0;
  const double c = dx == 0 ? 90.0
                           : std::atan(std::fabs(static_cast<double>(dy)) / std::fabs(static_cast<double>(dx))) *
                                 180.0 / 3.1415926535;
  if (dx >= 0) return dy < 0 ? 90 - c : 90 + c;
  return dy >= 0 ? 270 - c : 270 + c;
}

double RotatePointD(double* x, double* y, double cx, double cy, double degrees) {
  const double a = degrees * kRadiansPerDegree;
  const double c = std::cos(a), s = std::sin(a);
  if (*x == cx && *y == cy) return c;
  const double ex = *x - cx, ey = *y - cy;
  *x = ex * c + cx + ey * s;
  *y = ey * c + cy - ex * s;
  return c;
}

void RotatePoint(float* x, float* y, int cx, int cy, double degrees) {
  double px = *x, py = *y;
  RotatePointD(&px, &py, cx, cy, degrees);
  *x = static_cast<float>(px);
  *y = static_cast<float>(py);
}

POINT RoundPoint(float x, float y) {
  return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

void RotateAndShiftPoint(double* x, double* y, double cx, double cy, double dx, double dy, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  const double ex = *x - cx, ey = *y - cy;
  *x = cx + ex * c + ey * s + dx;
  *y = cy + ey * c - ex * s - dy;
}

void UnshiftAndUnrotatePoint(double* x, double* y, double cx, double cy, double dx, double dy, double radians) {
  const double x1 = *x - dx, y1 = *y + dy;
  const double c = std::cos(radians), s = std::sin(radians);
  *x = cx + (x1 - cx) * c - (y1 - cy) * s;
  *y = cy + (y1 - cy) * c + (x1 - cx) * s;
}

void GetRotatedSize(int w, int h, double degrees, int* rotatedWidth, int* rotatedHeight) {
  const double t = -degrees * kRadiansPerDegreeSingle;
  const double c = std::cos(t), s = std::sin(t);
  const int xs[4] = {HalvedCorner(w - w * c + h * s), HalvedCorner(w + w * c + h * s), HalvedCorner(w - w * c - h * s),
                     HalvedCorner(w + w * c - h * s)};
  const int ys[4] = {HalvedCorner(h - w * s - h * c), HalvedCorner(h + w * s - h * c), HalvedCorner(h - w * s + h * c),
                     HalvedCorner(h + w * s + h * c)};
  int loX = xs[0], hiX = xs[0], loY = ys[0], hiY = ys[0];
  for (int i = 1; i < 4; ++i) {
    if (xs[i] < loX) loX = xs[i];
    if (xs[i] > hiX) hiX = xs[i];
    if (ys[i] < loY) loY = ys[i];
    if (ys[i] > hiY) hiY = ys[i];
  }
  *rotatedWidth = hiX - loX;
  *rotatedHeight = hiY - loY;
}

void MapPointToRotated(float* x, float* y, int w, int h, double degrees) {
  int rotatedWidth = 0, rotatedHeight = 0;
  GetRotatedSize(w, h, degrees, &rotatedWidth, &rotatedHeight);
  RotatePoint(x, y, w / 2, h / 2, -degrees);
  *x += static_cast<float>((rotatedWidth - w) / 2);
  *y += static_cast<float>((rotatedHeight - h) / 2);
}

void InitBounds(sBounds* bounds, double maxX, double maxY, double minX, double minY) {
  *bounds = sBounds{maxX, maxY, minX, minY};
}

void AddToBounds(sBounds* bounds, double x, double y) {
  if (x < bounds->minX) bounds->minX = x;
  if (x > bounds->maxX) bounds->maxX = x;
  if (y < bounds->minY) bounds->minY = y;
  if (y > bounds->maxY) bounds->maxY = y;
}

void GetBoundsRect(const sBounds* bounds, int* minX, int* minY, int* maxX, int* maxY) {
  *minX = LowerLimit(bounds->minX);
  *minY = LowerLimit(bounds->minY);
  *maxX = LimitAwayFromZero(bounds->maxX);
  *maxY = LimitAwayFromZero(bounds->maxY);
}

void GetBoundsSize(const sBounds* bounds, int* width, int* height) {
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetBoundsRect(bounds, &minX, &minY, &maxX, &maxY);
  *width = AxisSize(bounds->minX, bounds->maxX, minX, maxX);
  *height = AxisSize(bounds->minY, bounds->maxY, minY, maxY);
}
