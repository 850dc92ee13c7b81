// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/cylindrical_projection.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "klu/wizards/panorama/empty_pixel_marker.h"
#include "klu/wizards/panorama/plane_geometry.h"

namespace {

// Converts between photo pixels and positions on a cylinder, and resamples whole photos through
// that mapping. CylProjectPoint holds the forward formula; InverseSetup holds the backward one,
// which UnprojectPoint uses for single points and Resample for pictures. ProjectImage,
// ProjectPoint and UnprojectGridPoint each call GetProjectedBounds first, because its minX and
// maxY tie cylinder coordinates to the pixel grid. The three agree only when they get the same
// photo size, focal length, shift and roll. The functions share no state between calls.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

// The inverse mapping split into what depends only on the projected column (the azimuth theta)
// and only on the projected row (the height Y), so that a whole picture computes each once.
struct ColumnTerms {
  double shiftCos;  // shift * cos(theta)
  double focalCos;  // F * cos(phi) * cos(theta)
  double tan;       // tan(theta)
};

struct RowTerms {
  double yCos;  // Y * cos(phi)
  double ySin;  // Y * sin(phi)
};

// The constants of one photo's backward mapping. F must not be 0, since phi comes from shift / F
// and columns are divided by F.
struct InverseSetup {
  double F, shift, cosPhi, sinPhi, cosRoll, sinRoll, halfW, halfH;

  InverseSetup(int w, int h, double focal, double shiftPixels, double roll)
      : F(focal), shift(shiftPixels), cosRoll(std::cos(roll)), sinRoll(std::sin(roll)), halfW(w * 0.5), halfH(h * 0.5) {
    const double phi = std::atan(shift / F);
    cosPhi = std::cos(phi);
    sinPhi = std::sin(phi);
  }

  ColumnTerms Column(double theta) const {
    const double c = std::cos(theta);
    return {shift * c, F * cosPhi * c, std::tan(theta)};
  }

  RowTerms Row(double Y) const { return {Y * cosPhi, Y * sinPhi}; }

  // Solves the forward equations for the photo offsets: f comes first because e needs it, being
  // the depth f * sin(phi) + F * cos(phi) times tan(theta). The last two lines turn the roll back
  // and move the origin from the centre to the corner. A zero divisor yields an infinity or NaN,
  // which Resample's range test turns into a marker.
  void Source(const ColumnTerms& column, const RowTerms& row, double* x, double* y) const {
    const double f = F * (column.shiftCos - row.yCos) / (row.ySin + column.focalCos);
    const double e = (f * sinPhi + F * cosPhi) * column.tan;
    *x = e * cosRoll + f * sinRoll + halfW;
    *y = f * cosRoll - e * sinRoll + halfH;
  }
};

// Rows are stored bottom-up, so row 0 from the top is the last one in memory. The row step counts
// bytes and the column step counts samples, hence the cast between them. Nothing is range-checked
// here.
template <typename Sample>
const Sample* PixelAt(const BYTE* bits, int scan, int height, int column, int rowFromTop) {
  return reinterpret_cast<const Sample*>(bits + static_cast<int64_t>(height - 1 - rowFromTop) * scan) + 3 * column;
}

// Bilinear sample of the source at (x, y), known to lie inside the sampled area. Sources within
// one pixel left of or above the first column (row) truncate to it and extrapolate, so each
// channel is kept inside its range.
template <typename Sample>
void Sample2x2(HIMAGE source, double x, double y, Sample* out) {
  const int h = KIMHeight(source), scan = KIMGetScanBytes(source);
  const BYTE* bits = KIMGetBits(source);
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  const double fx = x - ix, fy = y - iy;
  const Sample* p00 = PixelAt<Sample>(bits, scan, h, ix, iy);
  const Sample* p01 = PixelAt<Sample>(bits, scan, h, ix, iy + 1);
  constexpr double kMax = std::numeric_limits<Sample>::max();
  for (int c = 0; c < 3; ++c) {
    // a (1 - f) + b f written as a + (b - a) f, which keeps an even area exactly at its value
    const double top = std::trunc(p00[c] + (p00[3 + c] - p00[c]) * fx);
    // Each of the three interpolation steps drops its fraction: 10 and 13 halfway give 11, not
    // 11.5.
    const double bottom = std::trunc(p01[c] + (p01[3 + c] - p01[c]) * fx);
    const double value = std::trunc(top + (bottom - top) * fy);
    // Extrapolation can leave the range: neighbours 10 and 50 at fx = -0.5 give -10, which is
    // stored as 0. Without the limit the cast would be undefined for such values.
    out[c] = static_cast<Sample>(value < 0 ? 0 : value > kMax ? kMax : value);
  }
  // This has to follow the loop, since the test looks at all three finished channels. A blended
  // 254, 254, 254 becomes 254, 255, 254 and still counts as covered.
  RaiseGreenIfMarker(out);
}

// Walks the target and fetches each pixel from the source, so the result has no holes. Sample must
// match the depth of both images.
template <typename Sample>
void Resample(HIMAGE source, HIMAGE target, const InverseSetup& setup, int minX, int maxX, int maxY) {
  const int w = KIMWidth(source), h = KIMHeight(source);
  const int outW = KIMWidth(target), outH = KIMHeight(target), outScan = KIMGetScanBytes(target);
  BYTE* outBits = KIMGetBits(target);
  std::vector<ColumnTerms> columns(outW);
  // The column step is the extent divided by the column count: from -400 to 400 over 800 columns
  // it is 1, and column 0 looks at X = -400. Dividing by F turns X into the azimuth.
  for (int i = 0; i < outW; ++i)
    columns[i] = setup.Column((minX + i * static_cast<double>(maxX - minX) / outW) / setup.F);
  for (int k = 0; k < outH; ++k) {
    // Y falls by one for each row downward, because heights grow upward.
    const RowTerms row = setup.Row(maxY - k);
    auto* out = reinterpret_cast<Sample*>(outBits + static_cast<int64_t>(outH - 1 - k) * outScan);
    for (int i = 0; i < outW; ++i, out += 3) {
      double x = 0, y = 0;
      setup.Source(columns[i], row, &x, &y);
      // Truncated toward zero, the corner must satisfy ix >= 0, ix + 1 < w, and so for y;
      // comparing the reals also sends NaN and far-off points to the marker.
      if (x > -1 && x < w - 1 && y > -1 && y < h - 1)
        Sample2x2(source, x, y, out);
      else
        SetEmptyMarker(out);
    }
  }
}

}  // namespace

double FocalLengthInPixels(int w, int h, int focal35) {
  // The squares are summed in 64 bits: 32-bit products overflow beyond 46340 pixels.
  const int64_t diagonal2 = static_cast<int64_t>(w) * w + static_cast<int64_t>(h) * h;
  // A 3000 x 2000 photo at 36 mm gives 36 * 3605.55 / 43.27 = 3000 pixels, its own width, as the
  // 36 mm wide frame suggests.
  return focal35 * std::sqrt(static_cast<double>(diagonal2)) / std::sqrt(1872.0);
}

ProjectedPoint CylProjectPoint(int w, int h, float x, float y, double F, double shift, double rollRadians) {
  double e = x - w * 0.5, f = y - h * 0.5;
  if (e != 0 || f != 0) {
    const double c = std::cos(rollRadians), s = std::sin(rollRadians);
    // The rotated e waits in a temporary because the next line still needs the old one.
    const double rotatedE = e * c - f * s;
    f = f * c + e * s;
    e = rotatedE;
  }
  const double phi = std::atan(shift / F);
  const double D = f * std::sin(phi) + F * std::cos(phi);
  // The detour through degrees cancels out: X is F * atan(e / D). With F = 1000, no shift and e =
  // 1000 at f = 0, the azimuth is 45 degrees and X is about 785.4.
  const double X = std::atan(e / D) * kDegreesPerRadian * (F * 6.283185307179586) / 360;
  // The height shrinks with the distance from the axis: with F = 1000, no shift and f = -500, Y is
  // 500 at e = 0 but about 354 at e = 1000.
  const double Y = F * (shift - f * std::cos(phi)) / std::sqrt(D * D + e * e);
  return {static_cast<float>(X), static_cast<float>(Y)};
}

ProjectedPoint CylProjectPointFocal35(int w, int h, float x, float y, int focal35, double shift, double rollRadians) {
  return CylProjectPoint(w, h, x, y, FocalLengthInPixels(w, h, focal35), shift, rollRadians);
}

ProjectedPoint UnprojectPoint(int w, int h, float X, float Y, double F, double shift, double rollRadians) {
  const InverseSetup setup(w, h, F, shift, rollRadians);
  double x = 0, y = 0;
  setup.Source(setup.Column(X / F), setup.Row(Y), &x, &y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

void GetProjectedBounds(int w, int h, int focal35, double shift, double rollRadians, int* minX, int* minY, int* maxX,
                        int* maxY, int* width, int* height) {
  int rw = 0, rh = 0;
  GetRotatedSize(w, h, rollRadians * kDegreesPerRadian, &rw, &rh);
  // F comes from the photo's own size, not from the enlarged canvas, or the roll would change the
  // cylinder's radius.
  const double F = FocalLengthInPixels(w, h, focal35);
  sBounds bounds;
  InitBounds(&bounds, -kPi * F, -F * F, kPi * F, F * F);
  // Corners alone are not enough: a straight top edge bulges on the cylinder and can peak at its
  // middle, so the edge midpoints are measured too.
  const int xs[8] = {0, 0, 0, rw, rw, rw, rw / 2, rw / 2};
  const int ys[8] = {0, rh / 2, rh, 0, rh / 2, rh, 0, rh};
  for (int i = 0; i < 8; ++i) {
    // The roll is 0 here because the enlarged canvas already accounts for it.
    const ProjectedPoint p = CylProjectPoint(rw, rh, static_cast<float>(xs[i]), static_cast<float>(ys[i]), F, shift, 0);
    AddToBounds(&bounds, p.x, p.y);
  }
  GetBoundsSize(&bounds, width, height);
  GetBoundsRect(&bounds, minX, minY, maxX, maxY);
}

ProjectedPoint ProjectPoint(int w, int h, float x, float y, int focal35, double shift, double rollDegrees) {
  const double roll = rollDegrees * kRadiansPerDegree;
  int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
  GetProjectedBounds(w, h, focal35, shift, roll, &minX, &minY, &maxX, &maxY, &width, &height);
  const ProjectedPoint p = CylProjectPointFocal35(w, h, x, y, focal35, shift, roll);
  return {p.x - minX, maxY - p.y};
}

ProjectedPoint UnprojectGridPoint(int w, int h, ProjectedPoint grid, int focal35, double shift, double rollDegrees) {
  const double roll = rollDegrees * kRadiansPerDegree;
  int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
  GetProjectedBounds(w, h, focal35, shift, roll, &minX, &minY, &maxX, &maxY, &width, &height);
  return UnprojectPoint(w, h, grid.x + minX, maxY - grid.y, FocalLengthInPixels(w, h, focal35), shift, roll);
}

HIMAGE ProjectImage(HIMAGE source, int focal35, double shift, double rollDegrees) {
  // A null source counts as depth 0 and is refused with the other unsupported depths.
  const int depth = source ? KIMbpp(source) : 0;
  if (depth != 24 && depth != 48) return 0;
  const int w = KIMWidth(source), h = KIMHeight(source);
  const double roll = rollDegrees * kRadiansPerDegree;
  int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
  GetProjectedBounds(w, h, focal35, shift, roll, &minX, &minY, &maxX, &maxY, &width, &height);
  if (width <= 0 || height <= 0) return 0;
  const HIMAGE target = KIMCreateImage(width, height, depth);
  if (!target || !KIMGetBits(target)) {
    KIMDeleteImage(target);
    return 0;
  }
  const InverseSetup setup(w, h, FocalLengthInPixels(w, h, focal35), shift, roll);
  if (depth == 24)
    Resample<uint8_t>(source, target, setup, minX, maxX, maxY);
  else
    Resample<uint16_t>(source, target, setup, minX, maxX, maxY);
  return target;
}

double RollToShift(int w, int h, int focal35, double angleDegrees, double distance) {
  // The distance test also keeps the division below away from zero.
  if (std::fabs(angleDegrees) < 0.00001 || std::fabs(distance) < 0.00001) return 0;
  const double F = FocalLengthInPixels(w, h, focal35);
  // With F = 1000, an angle of 1 degree and a distance of 500 the shift is about -34.9;
  // ShiftToRoll turns that back into 1 degree.
  return -2 * F * F * std::tan(angleDegrees * kRadiansPerDegree / 2) / distance;
}

double ShiftToRoll(int w, int h, int focal35, double shift, double distance) {
  const double F = FocalLengthInPixels(w, h, focal35);
  return -2 * std::atan(distance * shift / (2 * F * F)) * kDegreesPerRadian;
}
