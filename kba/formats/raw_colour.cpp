// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/raw_colour.h"

#include <algorithm>
#include <cmath>

namespace {

// DNG tints are uv distances from the locus times 3000.
constexpr double kTintScale = 3000;
constexpr double kLowestMired = 1e6 / 50000;
constexpr double kHighestMired = 1e6 / 1000;

struct Uv {
  double u;
  double v;
};

// The Planckian locus in the CIE 1960 uv plane: Krystek's rational approximation, within
// 1e-4 of the exact locus from 1000 K upwards.
Uv Locus(double kelvin) {
  const double t = kelvin;
  const double u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t) /
                   (1 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
  const double v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t) /
                   (1 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
  return {u, v};
}

// The unit normal of the locus at a temperature, pointing away from green (to lower v).
Uv MagentaNormal(double kelvin) {
  const Uv before = Locus(kelvin * 0.999);
  const Uv after = Locus(kelvin * 1.001);
  const double du = after.u - before.u;
  const double dv = after.v - before.v;
  const double length = std::hypot(du, dv);
  Uv normal{dv / length, -du / length};
  if (normal.v > 0) normal = {-normal.u, -normal.v};
  return normal;
}

Uv UvOfXy(RawChromaticity c) {
  const double d = -2 * c.x + 12 * c.y + 3;
  return {4 * c.x / d, 6 * c.y / d};
}

double SquaredDistance(Uv a, Uv b) { return (a.u - b.u) * (a.u - b.u) + (a.v - b.v) * (a.v - b.v); }

double DistanceAtMired(Uv point, double mired) { return SquaredDistance(point, Locus(1e6 / mired)); }

}  // namespace

RawTemperature RawTemperatureOfXy(RawChromaticity white) {
  const Uv point = UvOfXy(white);
  // A coarse walk in mireds finds the nearest stretch of the locus, a golden-section search
  // the point on it.
  double best = kLowestMired;
  for (double mired = kLowestMired; mired <= kHighestMired; mired += 5) {
    if (DistanceAtMired(point, mired) < DistanceAtMired(point, best)) best = mired;
  }
  double low = std::max(kLowestMired, best - 5);
  double high = std::min(kHighestMired, best + 5);
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 100; ++i) {
    const double a = high - ratio * (high - low);
    const double b = low + ratio * (high - low);
    if (DistanceAtMired(point, a) < DistanceAtMired(point, b)) high = b;
    else low = a;
  }
  const double kelvin = 1e6 / ((low + high) / 2);
  const Uv on_locus = Locus(kelvin);
  const Uv normal = MagentaNormal(kelvin);
  const double offset = (point.u - on_locus.u) * normal.u + (point.v - on_locus.v) * normal.v;
  return {kelvin, offset * kTintScale};
}

RawChromaticity RawXyOfTemperature(RawTemperature temperature) {
  const double kelvin = std::clamp(temperature.temperature, 1000.0, 50000.0);
  const Uv on_locus = Locus(kelvin);
  const Uv normal = MagentaNormal(kelvin);
  const double offset = temperature.tint / kTintScale;
  const double u = on_locus.u + normal.u * offset;
  const double v = on_locus.v + normal.v * offset;
  const double d = 2 * u - 8 * v + 4;
  return {3 * u / d, 2 * v / d};
}

std::array<double, 3> RawCameraNeutral(const RawMatrix& m, RawChromaticity white) {
  const double xyz[3] = {white.x / white.y, 1, (1 - white.x - white.y) / white.y};
  std::array<double, 3> neutral{};
  for (int i = 0; i < 3; ++i) neutral[i] = m[i][0] * xyz[0] + m[i][1] * xyz[1] + m[i][2] * xyz[2];
  return neutral;
}

std::optional<RawChromaticity> RawWhiteOfNeutral(const RawMatrix& m, const std::array<double, 3>& n) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12) return std::nullopt;
  RawMatrix inverse{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The cofactor of (j, i) over the determinant.
      const int r0 = (j + 1) % 3;
      const int r1 = (j + 2) % 3;
      const int c0 = (i + 1) % 3;
      const int c1 = (i + 2) % 3;
      inverse[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
    }
  }
  double xyz[3];
  for (int i = 0; i < 3; ++i) xyz[i] = inverse[i][0] * n[0] + inverse[i][1] * n[1] + inverse[i][2] * n[2];
  const double sum = xyz[0] + xyz[1] + xyz[2];
  if (!(sum > 0) || !(xyz[1] > 0)) return std::nullopt;
  return RawChromaticity{xyz[0] / sum, xyz[1] / sum};
}
