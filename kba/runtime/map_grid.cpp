// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/map_grid.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// WGS 84.
constexpr double kWgsMajorAxis = 6378137;
constexpr double kWgsEccentricity2 = 0.00669437999014133;
constexpr double kWgsPolarFactor = 0.9933056200098587;  // 1 - e²

// The Helmert transformation to the S-JTSK datum.
constexpr double kScale = 0.999996457;
// Radians, as the small-angle matrix needs: 2.4232e-5 is about 5.0 arc seconds.
constexpr double kRotationX = 2.423200589058494e-5;
constexpr double kRotationY = 7.692829566373672e-6;
constexpr double kRotationZ = 2.55065325768538e-5;
constexpr double kShiftX = -570.69;
constexpr double kShiftY = -85.69;
constexpr double kShiftZ = -462.84;

// Bessel 1841 for Bowring's method.
constexpr double kBesselAxisRatio = 1.0033539847919968;
// The second eccentricity squared times the minor axis; the next constant is the first
// eccentricity squared times the major axis. All Bessel constants must change together.
constexpr double kBesselZTerm = 42707.88524896431;
constexpr double kBesselPTerm = 42565.12247551196;
constexpr double kBesselMajorAxis = 6377397.15508;
constexpr double kBesselPolarFactor = 0.9933256277693783;

// The Krovak projection.
constexpr double kEccentricity = 0.081696831215303;
constexpr double kAlpha = 1.000597498371542;
constexpr double kK2 = 1.00685001861538;
constexpr double kConeConstant = 0.97992470462083;  // sin 78°30'
// The cone radius where sin_s is 0, since the power it is multiplied by is then 1.
constexpr double kRho0 = 12310230.12797036;
constexpr double kCosCentralMeridian = 0.907424504992097;  // of α times 24°50'
constexpr double kSinCentralMeridian = 0.420215144586493;
constexpr double kSinPoleLatitude = 0.863499969506341;  // of 59°42'42.6969"
constexpr double kCosPoleLatitude = 0.504348889819882;

}  // namespace

// Takes degrees and metres, goes through geocentric WGS 84 coordinates, shifts them to the Bessel
// datum and projects the result. The Bessel height is computed but not passed on, and the answer
// is 1 for any input.
int KbaWgs84ToSjtsk(double latitude, double longitude, double height, double* x, double* y) {
  const double phi = latitude * kPi / 180;
  const double lambda = longitude * kPi / 180;
  const double sin_phi = std::sin(phi);
  // The radius of curvature in the prime vertical: 6378137 at the equator, growing towards the
  // poles.
  const double n = kWgsMajorAxis / std::sqrt(1 - kWgsEccentricity2 * sin_phi * sin_phi);
  const double gx = (n + height) * std::cos(phi) * std::cos(lambda);
  const double gy = (n + height) * std::cos(phi) * std::sin(lambda);
  const double gz = (n * kWgsPolarFactor + height) * sin_phi;
  // All three lines read the unrotated gx, gy and gz. The shift is added last, so it is neither
  // rotated nor scaled.
  const double sx = (gx + kRotationZ * gy - kRotationY * gz) * kScale + kShiftX;
  const double sy = (-kRotationZ * gx + gy + kRotationX * gz) * kScale + kShiftY;
  const double sz = (kRotationY * gx - kRotationX * gy + gz) * kScale + kShiftZ;
  double bessel_latitude = 0;
  double bessel_longitude = 0;
  double bessel_height = 0;
  KbaGeocentricToBessel(sx, sy, sz, &bessel_latitude, &bessel_longitude, &bessel_height);
  KbaKrovakProjection(bessel_latitude, bessel_longitude, x, y);
  return 1;
}

// Bowring's closed formula, without iteration. The angles come out in radians, as
// KbaKrovakProjection expects them, and the longitude uses the half-angle form of atan2.
void KbaGeocentricToBessel(double x, double y, double z, double* latitude, double* longitude, double* height) {
  const double p = std::sqrt(x * x + y * y);
  const double theta = std::atan2(z * kBesselAxisRatio, p);
  const double sin_theta = std::sin(theta);
  const double cos_theta = std::cos(theta);
  const double tan_phi = (z + kBesselZTerm * sin_theta * sin_theta * sin_theta) /
                         (p - kBesselPTerm * cos_theta * cos_theta * cos_theta);
  *latitude = std::atan(tan_phi);
  *height = (p - kBesselMajorAxis / std::sqrt(tan_phi * tan_phi * kBesselPolarFactor + 1)) *
            std::sqrt(tan_phi * tan_phi + 1);
  *longitude = 2 * std::atan2(y, p + x);
}

void KbaKrovakProjection(double latitude, double longitude, double* x, double* y) {
  const double s = std::sin(latitude);
  // This is (1 + sin U) / (1 - sin U) for the latitude U on the sphere, so the next line can solve
  // for sin U: w = 3 gives 0.5.
  const double w = kK2 * std::pow(std::pow((1 - kEccentricity * s) / (1 + kEccentricity * s), kEccentricity) *
                                      (1 + s) * (1 + s) / (1 - s * s),
                                  kAlpha);
  const double sin_u = (w - 1) / (w + 1);
  // The positive root is right because a latitude's cosine is never negative.
  const double cos_u = std::sqrt(1 - sin_u * sin_u);
  const double l = kAlpha * longitude;
  // Turns the sphere to the oblique pole. The bracket is the cosine of the central meridian minus
  // l, both already multiplied by alpha.
  const double sin_s = (std::cos(l) * kCosCentralMeridian + std::sin(l) * kSinCentralMeridian) * cos_u * kCosPoleLatitude +
                       sin_u * kSinPoleLatitude;
  const double cos_s = std::sqrt(1 - sin_s * sin_s);
  // Positive west of the central meridian, so y grows westwards and is 0 on the meridian itself.
  const double sin_d = (std::cos(l) * kSinCentralMeridian - std::sin(l) * kCosCentralMeridian) * cos_u / cos_s;
  const double d = std::atan2(sin_d, std::sqrt(1 - sin_d * sin_d));
  // The base is the tangent of 45° plus half the oblique latitude; the negative power makes the
  // radius shrink towards the cone's pole.
  const double rho = kRho0 * std::pow((1 + sin_s) / cos_s, -kConeConstant);
  const double epsilon = kConeConstant * d;
  *x = rho * std::cos(epsilon);
  *y = rho * std::sin(epsilon);
}
