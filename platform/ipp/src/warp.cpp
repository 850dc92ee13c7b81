// SPDX-License-Identifier: GPL-3.0-or-later
// Perspective and bilinear warps and rotations: each destination pixel of the destination
// rectangle is mapped back to the source (through the inverse of a perspective matrix, or by
// solving the bilinear transform for the source point), then sampled by nearest neighbour,
// linear or Catmull-Rom cubic interpolation. Rows run in parallel when the region is large
// enough to pay for it (callers warp small tiles from their own threads too).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/ipp/ippi_geometry.h"
#include "platform/ipp/src/rows.h"
#include "platform/ipp/src/warp_rows.h"

namespace {

using kp::ipp::Row;

struct Matrix {
  double m[9];
};

Matrix FromCoefficients(const double c[3][3]) {
  return {{c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]}};
}

// The inverse by the adjugate; false for a singular matrix.
bool Invert(const Matrix& a, Matrix* inverse) {
  const double* m = a.m;
  const double c0 = m[4] * m[8] - m[5] * m[7];
  const double c1 = m[5] * m[6] - m[3] * m[8];
  const double c2 = m[3] * m[7] - m[4] * m[6];
  const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return false;
  const double r = 1.0 / det;
  *inverse = {{c0 * r, (m[2] * m[7] - m[1] * m[8]) * r, (m[1] * m[5] - m[2] * m[4]) * r, c1 * r,
               (m[0] * m[8] - m[2] * m[6]) * r, (m[2] * m[3] - m[0] * m[5]) * r, c2 * r,
               (m[1] * m[6] - m[0] * m[7]) * r, (m[0] * m[4] - m[1] * m[3]) * r}};
  return true;
}

// The source rectangle cut to the source size; width 0 when nothing is left.
IppiRect CutToSize(IppiRect r, IppiSize size) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min<int64_t>(static_cast<int64_t>(r.x) + r.width, size.width);
  const int y1 = std::min<int64_t>(static_cast<int64_t>(r.y) + r.height, size.height);
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

double CubicWeight(double t) {
  t = std::fabs(t);
  if (t < 1.0) return (1.5 * t - 2.5) * t * t + 1.0;
  if (t < 2.0) return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
  return 0.0;
}

template <typename T>
struct Source {
  const T* data;
  int step;
  IppiRect rect;  // cut to the source size
  int channels;
  int width;  // of the whole source, whose rows are addressable that far
  int fixed;  // the interpolation whose samples inside the rectangle go through a fixed-point gather, or 0

  // The sample offset of column x and the row y, held to the rectangle (edges repeat).
  int Column(int x) const { return std::clamp(x, rect.x, rect.x + rect.width - 1) * channels; }
  const T* RowAt(int y) const { return Row(data, step, std::clamp(y, rect.y, rect.y + rect.height - 1)); }
  const T* At(int x, int y) const { return RowAt(y) + Column(x); }
};

// The channels of the point (sx, sy) into `out`, in the sample's own scale: the neighbours and
// their weights are found once for all channels.
template <typename T>
void Sample(const Source<T>& s, double sx, double sy, int kind, int count, double* out) {
  if (kind == IPPI_INTER_LINEAR) {
    const double fx = std::floor(sx), fy = std::floor(sy);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const double ax = sx - fx, ay = sy - fy;
    // Inside the rectangle the four neighbours need no holding to its edges.
    const bool interior = x >= s.rect.x && y >= s.rect.y && x + 1 < s.rect.x + s.rect.width &&
                          y + 1 < s.rect.y + s.rect.height;
    const int c0 = interior ? x * s.channels : s.Column(x), c1 = interior ? c0 + s.channels : s.Column(x + 1);
    const T* r0 = interior ? Row(s.data, s.step, y) : s.RowAt(y);
    const T* r1 = interior ? Row(s.data, s.step, y + 1) : s.RowAt(y + 1);
    for (int c = 0; c < count; ++c) {
      const double top = r0[c0 + c] * (1.0 - ax) + r0[c1 + c] * ax;
      const double bottom = r1[c0 + c] * (1.0 - ax) + r1[c1 + c] * ax;
      out[c] = top * (1.0 - ay) + bottom * ay;
    }
    return;
  }
  if (kind == IPPI_INTER_CUBIC) {
    const double fx = std::floor(sx), fy = std::floor(sy);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    double wx[4], wy[4];
    for (int k = 0; k < 4; ++k) {
      wx[k] = CubicWeight(sx - (fx + k - 1));
      wy[k] = CubicWeight(sy - (fy + k - 1));
    }
    const int columns[4] = {s.Column(x - 1), s.Column(x), s.Column(x + 1), s.Column(x + 2)};
    for (int c = 0; c < count; ++c) out[c] = 0.0;
    for (int j = 0; j < 4; ++j) {
      const T* row = s.RowAt(y + j - 1);
      for (int c = 0; c < count; ++c) {
        out[c] += wy[j] * (wx[0] * row[columns[0] + c] + wx[1] * row[columns[1] + c] + wx[2] * row[columns[2] + c] +
                           wx[3] * row[columns[3] + c]);
      }
    }
    return;
  }
  const T* p = s.At(static_cast<int>(std::floor(sx + 0.5)), static_cast<int>(std::floor(sy + 0.5)));
  for (int c = 0; c < count; ++c) out[c] = p[c];
}

template <typename T>
T ToSample(double v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    constexpr double high = sizeof(T) == 1 ? 255.0 : 65535.0;
    return static_cast<T>(std::clamp(std::floor(v + 0.5), 0.0, high));
  }
}

// How far inside the rectangle's outline (in source pixels) a point lies; negative outside.
double Inside(const IppiRect& r, double sx, double sy) {
  const double left = sx - (r.x - 0.5), right = (r.x + r.width - 0.5) - sx;
  const double bottom = sy - (r.y - 0.5), top = (r.y + r.height - 0.5) - sy;
  return std::min(std::min(left, right), std::min(bottom, top));
}

// Whether a point lies on a pixel of the rectangle: from its outline's low edges on, short of
// its high edges.
bool OnRect(const IppiRect& r, double sx, double sy) {
  return sx >= r.x - 0.5 && sx < r.x + r.width - 0.5 && sy >= r.y - 0.5 && sy < r.y + r.height - 0.5;
}

// How destination points map back to the source: through the inverse of a perspective matrix,
// or by solving the forward bilinear transform X = f0 xy + f1 x + f2 y + f3,
// Y = f4 xy + f5 x + f6 y + f7 for (x, y).
struct Mapping {
  bool valid = false;  // false for a singular perspective matrix or a degenerate bilinear transform
  bool bilinear = false;
  Matrix inverse{};
  double forward[8]{};
};

Mapping PerspectiveMapping(const Matrix& forward) {
  Mapping mapping;
  mapping.valid = Invert(forward, &mapping.inverse);
  return mapping;
}

// A bilinear transform is usable when its Jacobian at the source rectangle's centre is not zero.
Mapping BilinearMapping(const double c[2][4], IppiRect source) {
  Mapping mapping;
  mapping.bilinear = true;
  for (int i = 0; i < 8; ++i) mapping.forward[i] = c[i / 4][i % 4];
  const double* f = mapping.forward;
  const double cx = source.x + (source.width - 1) * 0.5, cy = source.y + (source.height - 1) * 0.5;
  const double det = (f[0] * cy + f[1]) * (f[4] * cx + f[6]) - (f[0] * cx + f[2]) * (f[4] * cy + f[5]);
  mapping.valid = std::isfinite(det) && std::fabs(det) > 1e-300;
  for (const double v : mapping.forward) mapping.valid = mapping.valid && std::isfinite(v);
  return mapping;
}

// The source point of (X, Y) under a bilinear transform: of the two solutions, the one on the
// source rectangle (nearer its centre when both or neither are).
void BilinearSourcePoint(const double* f, const IppiRect& r, double X, double Y, double* sx, double* sy) {
  const double xp = X - f[3], yp = Y - f[7];
  const double a = f[2] * f[4] - f[0] * f[6];
  const double b = f[0] * yp - f[4] * xp + f[2] * f[5] - f[1] * f[6];
  const double c = f[1] * yp - f[5] * xp;
  double roots[2];
  int count = 0;
  if (a == 0.0) {
    if (b != 0.0) roots[count++] = -c / b;
  } else {
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant >= 0.0) {
      const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
      if (q != 0.0) roots[count++] = c / q;
      roots[count++] = q / a;
    }
  }
  const double cx = r.x + (r.width - 1) * 0.5, cy = r.y + (r.height - 1) * 0.5;
  bool found = false, best_on = false;
  double best_distance = 0.0, best_x = kp::ipp::kBehind, best_y = kp::ipp::kBehind;
  for (int k = 0; k < count; ++k) {
    const double y = roots[k];
    const double d0 = f[0] * y + f[1], d1 = f[4] * y + f[5];
    if (d0 == 0.0 && d1 == 0.0) continue;
    const double x = std::fabs(d0) >= std::fabs(d1) ? (xp - f[2] * y) / d0 : (yp - f[6] * y) / d1;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const bool on = OnRect(r, x, y);
    const double distance = std::hypot(x - cx, y - cy);
    if (!found || (on && !best_on) || (on == best_on && distance < best_distance)) {
      found = true;
      best_on = on;
      best_distance = distance;
      best_x = x;
      best_y = y;
    }
  }
  *sx = best_x;
  *sy = best_y;
}

void MapRow(const Mapping& mapping, const IppiRect& source, int y, int x0, int count, double* sx, double* sy) {
  if (!mapping.bilinear) return kp::ipp::MapWarpRow(mapping.inverse.m, y, x0, count, sx, sy);
  for (int i = 0; i < count; ++i) BilinearSourcePoint(mapping.forward, source, x0 + i, y, sx + i, sy + i);
}

struct Job {
  Mapping mapping;
  IppiRect destination;
  int interpolation;
  int written;  // channels written of each pixel
};

// How much of destination pixel i the source covers, from the depth of its centre inside the
// outline measured in destination pixels (the row's local scale).
double Coverage(const IppiRect& r, const std::vector<double>& sx, const std::vector<double>& sy, int i, int width) {
  const int j = i + 1 < width ? i + 1 : i - 1;
  const double inside = Inside(r, sx[i], sy[i]);
  if (j >= 0) {
    // |dx| + |dy| bounds the step from above: pixels clearly inside or outside need no root.
    const double bound = std::fabs(sx[j] - sx[i]) + std::fabs(sy[j] - sy[i]);
    if (bound > 1e-9 && inside >= 0.5 * bound) return 1.0;
    if (bound > 1e-9 && inside <= -0.5 * bound) return 0.0;
  }
  const double step = j >= 0 ? std::hypot(sx[j] - sx[i], sy[j] - sy[i]) : 1.0;
  const double depth = inside / (step > 1e-9 ? step : 1.0);
  return std::clamp(depth + 0.5, 0.0, 1.0);
}

// The interpolation a fixed-point gather serves in a warp, or 0: 8-bit linear or cubic samples of
// one or three channels, all written, from a source whose bytes 32-bit offsets reach.
template <typename T>
int FixedGather(int interpolation, int channels, int written, int step, IppiSize size) {
  const int kind = interpolation & ~IPPI_SMOOTH_EDGE;
  const bool served = std::is_same_v<T, Ipp8u> && (kind == IPPI_INTER_LINEAR || kind == IPPI_INTER_CUBIC) &&
                      (channels == 1 || channels == 3) && written == channels &&
                      static_cast<int64_t>(step) * size.height < (int64_t{1} << 31) - 16;
  return served ? kind : 0;
}

// Where the fixed-point gather may take a row's points: their neighbours on the rectangle (one
// before and two after for the cubic taps), and its loads from the left neighbours inside their
// rows (at most three pixels past them for the linear gather, four for the cubic one); with
// integer bounds, floor(s) >= a is s >= a and floor(s) < b is s < b. With smooth
// edges the bounds keep off the outline by half the row's largest step between pixels, so
// that every pixel within is wholly covered.
template <typename T>
void GatherBounds(const Source<T>& s, const std::vector<double>& sx, const std::vector<double>& sy, int width,
                  bool smooth, double bounds[4]) {
  double margin = 0.0;
  if (smooth) {
    double largest = 0.0;
    for (int i = 0; i + 1 < width; ++i) {
      largest = std::max(largest, std::fabs(sx[i + 1] - sx[i]) + std::fabs(sy[i + 1] - sy[i]));
    }
    // A single pixel's coverage is measured against a step of one source pixel.
    margin = std::max(0.0, 0.5 * (width > 1 ? largest : 1.0) - 0.5);
  }
  const int before = s.fixed == IPPI_INTER_CUBIC ? 1 : 0, after = before + 1;
  bounds[0] = s.rect.x + before + margin;
  bounds[1] = std::min(s.rect.x + s.rect.width - after, s.width - 3 - before) - margin;
  bounds[2] = s.rect.y + before + margin;
  bounds[3] = s.rect.y + s.rect.height - after - margin;
}

// The destination pixels begin .. end - 1 of row y. The point of the pixel after them is mapped
// too (when the destination has it), so that each pixel's coverage is measured against the same
// neighbour as in a whole row.
template <typename T>
void WarpSpan(const Source<T>& s, T* out, const Job& job, int y, int begin, int end, std::vector<double>& sx,
              std::vector<double>& sy) {
  const int mapped = std::min(end + 1, job.destination.x + job.destination.width) - begin;
  const int width = end - begin;
  MapRow(job.mapping, s.rect, y, begin, mapped, sx.data(), sy.data());
  const bool smooth = (job.interpolation & IPPI_SMOOTH_EDGE) != 0;
  const int kind = job.interpolation & ~IPPI_SMOOTH_EDGE;
  double bounds[4] = {0.0, -1.0, 0.0, -1.0};  // none
  if (s.fixed != 0) GatherBounds(s, sx, sy, mapped, smooth, bounds);
  const auto gather = s.fixed == IPPI_INTER_CUBIC ? kp::ipp::CubicRun8u : kp::ipp::LinearRun8u;
  for (int i = 0; i < width; ++i) {
    if constexpr (std::is_same_v<T, Ipp8u>) {
      if (sx[i] >= bounds[0] && sx[i] < bounds[1] && sy[i] >= bounds[2] && sy[i] < bounds[3]) {
        i += gather(s.data, s.step, s.channels, bounds, sx.data() + i, sy.data() + i, width - i,
                    out + static_cast<int64_t>(begin + i) * s.channels) - 1;
        continue;
      }
    }
    double coverage = 1.0;
    if (smooth) {
      coverage = Coverage(s.rect, sx, sy, i, mapped);
      if (coverage <= 0.0) continue;
    } else if (!OnRect(s.rect, sx[i], sy[i])) {
      continue;
    }
    T* pixel = out + static_cast<int64_t>(begin + i) * s.channels;
    double values[4];
    Sample(s, sx[i], sy[i], kind, job.written, values);
    for (int c = 0; c < job.written; ++c) {
      pixel[c] = coverage == 1.0 ? ToSample<T>(values[c]) : ToSample<T>(coverage * values[c] + (1.0 - coverage) * pixel[c]);
    }
  }
}

bool KnownInterpolation(int interpolation) {
  const int kind = interpolation & ~IPPI_SMOOTH_EDGE;
  return kind == IPPI_INTER_NN || kind == IPPI_INTER_LINEAR || kind == IPPI_INTER_CUBIC;
}

template <typename T>
IppStatus Warp(const T* source, IppiSize size, int source_step, IppiRect source_rect, T* destination,
               int destination_step, IppiRect destination_rect, const Mapping& mapping, int interpolation,
               int channels, int written) {
  if (!source || !destination) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0 || destination_rect.width <= 0 || destination_rect.height <= 0 ||
      destination_rect.x < 0 || destination_rect.y < 0) {
    return ippStsSizeErr;
  }
  const int64_t row_bytes = static_cast<int64_t>(sizeof(T)) * channels;
  if (source_step < size.width * row_bytes ||
      destination_step < (static_cast<int64_t>(destination_rect.x) + destination_rect.width) * row_bytes) {
    return ippStsStepErr;
  }
  if (!KnownInterpolation(interpolation)) return ippStsInterpolationErr;
  const Source<T> s{source,     source_step, CutToSize(source_rect, size), channels, size.width,
                    FixedGather<T>(interpolation, channels, written, source_step, size)};
  if (s.rect.width == 0) return ippStsRectErr;
  if (!mapping.valid) return ippStsCoeffErr;
  const Job job{mapping, destination_rect, interpolation, written};
  bool failed = false;
  // The destination goes in blocks of kBlockRows rows by kBlockColumns columns, so that the source
  // pixels a block reads stay in the cache from row to row. Blocks cost as much as the source
  // covers of them and are handed out one at a time: small enough that a worker the system holds
  // back keeps the others waiting only briefly.
  constexpr int kBlockRows = 16, kBlockColumns = 256;
  const int across = (destination_rect.width + kBlockColumns - 1) / kBlockColumns;
  const int64_t blocks = int64_t{across} * ((destination_rect.height + kBlockRows - 1) / kBlockRows);
  const int x_end = destination_rect.x + destination_rect.width, y_end = destination_rect.y + destination_rect.height;
#pragma omp parallel if (static_cast<int64_t>(destination_rect.width) * destination_rect.height >= (1 << 15))
  {
    std::vector<double> sx, sy;
    try {
      sx.resize(static_cast<size_t>(std::min(destination_rect.width, kBlockColumns + 1)));
      sy.resize(sx.size());
    } catch (const std::bad_alloc&) {
#pragma omp atomic write
      failed = true;
    }
#pragma omp for schedule(dynamic, 1)
    for (int64_t block = 0; block < blocks; ++block) {
      const int x0 = destination_rect.x + static_cast<int>(block % across) * kBlockColumns;
      const int y0 = destination_rect.y + static_cast<int>(block / across) * kBlockRows;
      for (int y = y0; y < std::min(y0 + kBlockRows, y_end) && !sx.empty(); ++y) {
        WarpSpan(s, Row(destination, destination_step, y), job, y, x0, std::min(x0 + kBlockColumns, x_end), sx, sy);
      }
    }
  }
  return failed ? ippStsMemAllocErr : ippStsNoErr;
}

bool Convex(const double q[4][2]) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const double* a = q[i];
    const double* b = q[(i + 1) % 4];
    const double* c = q[(i + 2) % 4];
    const double cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
  }
  return true;
}

// The matrix that maps the unit square's corners (0,0), (1,0), (1,1), (0,1) onto the quadrangle.
bool SquareToQuad(const double q[4][2], Matrix* m) {
  const double dx1 = q[1][0] - q[2][0], dx2 = q[3][0] - q[2][0], dx3 = q[0][0] - q[1][0] + q[2][0] - q[3][0];
  const double dy1 = q[1][1] - q[2][1], dy2 = q[3][1] - q[2][1], dy3 = q[0][1] - q[1][1] + q[2][1] - q[3][1];
  double g = 0.0, h = 0.0;
  if (dx3 != 0.0 || dy3 != 0.0) {
    const double det = dx1 * dy2 - dx2 * dy1;
    if (det == 0.0) return false;
    g = (dx3 * dy2 - dx2 * dy3) / det;
    h = (dx1 * dy3 - dx3 * dy1) / det;
  }
  *m = {{q[1][0] - q[0][0] + g * q[1][0], q[3][0] - q[0][0] + h * q[3][0], q[0][0],
         q[1][1] - q[0][1] + g * q[1][1], q[3][1] - q[0][1] + h * q[3][1], q[0][1], g, h, 1.0}};
  return true;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) r.m[i * 3 + j] += a.m[i * 3 + k] * b.m[k * 3 + j];
    }
  }
  return r;
}

// The matrix mapping the first quadrangle onto the second (both strictly convex).
bool QuadToQuad(const double from[4][2], const double to[4][2], Matrix* m) {
  Matrix a, b, a_inverse;
  if (!Convex(from) || !Convex(to) || !SquareToQuad(from, &a) || !SquareToQuad(to, &b) || !Invert(a, &a_inverse)) {
    return false;
  }
  *m = Multiply(b, a_inverse);
  return true;
}

template <typename T>
IppStatus WarpQuad(const T* source, IppiSize size, int source_step, IppiRect source_rect, const double from[4][2],
                   T* destination, int destination_step, IppiRect destination_rect, const double to[4][2],
                   int interpolation, int channels) {
  if (!from || !to) return ippStsNullPtrErr;
  Matrix forward;
  if (!QuadToQuad(from, to, &forward)) return ippStsQuadErr;
  return Warp(source, size, source_step, source_rect, destination, destination_step, destination_rect,
              PerspectiveMapping(forward),
              interpolation, channels, channels);
}

Matrix RotationMatrix(double angle, double x_shift, double y_shift) {
  const double a = angle * (3.14159265358979323846 / 180.0);
  const double c = std::cos(a), s = std::sin(a);
  return {{c, s, x_shift, -s, c, y_shift, 0.0, 0.0, 1.0}};
}

IppStatus RotatePlanes(const Ipp8u* const* source, IppiSize size, int source_step, IppiRect source_rect,
                       Ipp8u* const* destination, int destination_step, IppiRect destination_rect, double angle,
                       double x_shift, double y_shift, int interpolation, int planes) {
  if (!source || !destination) return ippStsNullPtrErr;
  const Mapping mapping = PerspectiveMapping(RotationMatrix(angle, x_shift, y_shift));
  for (int p = 0; p < planes; ++p) {
    const IppStatus status = Warp(source[p], size, source_step, source_rect, destination[p], destination_step,
                                  destination_rect, mapping, interpolation, 1, 1);
    if (status != ippStsNoErr) return status;
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiGetPerspectiveTransform(IppiRect srcRoi, const double quad[4][2], double coeffs[3][3]) {
  if (!quad || !coeffs) return ippStsNullPtrErr;
  if (srcRoi.width < 1 || srcRoi.height < 1) return ippStsRectErr;
  if (srcRoi.width == 1 || srcRoi.height == 1) return ippStsSizeErr;
  Matrix square;
  if (!Convex(quad) || !SquareToQuad(quad, &square)) return ippStsQuadErr;
  const double sx = 1.0 / (srcRoi.width - 1), sy = 1.0 / (srcRoi.height - 1);
  const Matrix to_square{{sx, 0.0, -srcRoi.x * sx, 0.0, sy, -srcRoi.y * sy, 0.0, 0.0, 1.0}};
  const Matrix m = Multiply(square, to_square);
  for (int i = 0; i < 9; ++i) coeffs[i / 3][i % 3] = m.m[i];
  return ippStsNoErr;
}

IppStatus ippiGetBilinearTransform(IppiRect srcRoi, const double quad[4][2], double coeffs[2][4]) {
  if (!quad || !coeffs) return ippStsNullPtrErr;
  if (srcRoi.width < 1 || srcRoi.height < 1) return ippStsRectErr;
  if (srcRoi.width == 1 || srcRoi.height == 1) return ippStsSizeErr;
  if (!Convex(quad)) return ippStsQuadErr;
  // P(u, v) = q0 + (q1 - q0) u + (q3 - q0) v + (q0 - q1 + q2 - q3) u v over the unit square,
  // with u = (x - x0) sx and v = (y - y0) sy, expanded in x and y.
  const double sx = 1.0 / (srcRoi.width - 1), sy = 1.0 / (srcRoi.height - 1);
  const double x0 = srcRoi.x, y0 = srcRoi.y;
  for (int k = 0; k < 2; ++k) {
    const double q0 = quad[0][k], du = quad[1][k] - q0, dv = quad[3][k] - q0;
    const double e = q0 - quad[1][k] + quad[2][k] - quad[3][k];
    coeffs[k][0] = e * sx * sy;
    coeffs[k][1] = du * sx - e * sx * sy * y0;
    coeffs[k][2] = dv * sy - e * sx * sy * x0;
    coeffs[k][3] = q0 - du * sx * x0 - dv * sy * y0 + e * sx * sy * x0 * y0;
  }
  return ippStsNoErr;
}

#define KELVO_IPP_WARP_DEFINITIONS(type, suffix, layout, channels)                                             \
  IppStatus ippiWarpPerspective_##suffix##_##layout(const type* pSrc, IppiSize srcSize, int srcStep,           \
                                                    IppiRect srcRoi, type* pDst, int dstStep, IppiRect dstRoi, \
                                                    const double coeffs[3][3], int interpolation) {            \
    if (!coeffs) return ippStsNullPtrErr;                                                                      \
    return Warp(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, PerspectiveMapping(FromCoefficients(coeffs)), \
                interpolation, channels, channels);                                                            \
  }                                                                                                            \
  IppStatus ippiWarpBilinear_##suffix##_##layout(const type* pSrc, IppiSize srcSize, int srcStep,             \
                                                 IppiRect srcRoi, type* pDst, int dstStep, IppiRect dstRoi,    \
                                                 const double coeffs[2][4], int interpolation) {               \
    if (!coeffs) return ippStsNullPtrErr;                                                                      \
    return Warp(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, BilinearMapping(coeffs, srcRoi),        \
                interpolation, channels, channels);                                                            \
  }                                                                                                            \
  IppStatus ippiWarpPerspectiveQuad_##suffix##_##layout(                                                       \
      const type* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const double srcQuad[4][2], type* pDst, \
      int dstStep, IppiRect dstRoi, const double dstQuad[4][2], int interpolation) {                          \
    return WarpQuad(pSrc, srcSize, srcStep, srcRoi, srcQuad, pDst, dstStep, dstRoi, dstQuad, interpolation,    \
                    channels);                                                                                 \
  }
KELVO_IPP_WARP_DEFINITIONS(Ipp8u, 8u, C1R, 1)
KELVO_IPP_WARP_DEFINITIONS(Ipp8u, 8u, C3R, 3)
KELVO_IPP_WARP_DEFINITIONS(Ipp16u, 16u, C1R, 1)
KELVO_IPP_WARP_DEFINITIONS(Ipp16u, 16u, C3R, 3)
KELVO_IPP_WARP_DEFINITIONS(Ipp32f, 32f, C1R, 1)
KELVO_IPP_WARP_DEFINITIONS(Ipp32f, 32f, C4R, 4)
#undef KELVO_IPP_WARP_DEFINITIONS

IppStatus ippiAddRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift) {
  if (!xShift || !yShift) return ippStsNullPtrErr;
  const Matrix r = RotationMatrix(angle, 0.0, 0.0);
  *xShift += xCenter - (r.m[0] * xCenter + r.m[1] * yCenter);
  *yShift += yCenter - (r.m[3] * xCenter + r.m[4] * yCenter);
  return ippStsNoErr;
}

#define KELVO_IPP_ROTATE_DEFINITION(layout, channels, written)                                                  \
  IppStatus ippiRotate_8u_##layout(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,           \
                                   Ipp8u* pDst, int dstStep, IppiRect dstRoi, double angle, double xShift,      \
                                   double yShift, int interpolation) {                                          \
    return Warp(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi,                                          \
                PerspectiveMapping(RotationMatrix(angle, xShift, yShift)), interpolation, channels, written);   \
  }
KELVO_IPP_ROTATE_DEFINITION(C1R, 1, 1)
KELVO_IPP_ROTATE_DEFINITION(C3R, 3, 3)
KELVO_IPP_ROTATE_DEFINITION(C4R, 4, 4)
KELVO_IPP_ROTATE_DEFINITION(AC4R, 4, 3)
#undef KELVO_IPP_ROTATE_DEFINITION

IppStatus ippiRotate_8u_P3R(const Ipp8u* const pSrc[3], IppiSize srcSize, int srcStep, IppiRect srcRoi,
                            Ipp8u* const pDst[3], int dstStep, IppiRect dstRoi, double angle, double xShift,
                            double yShift, int interpolation) {
  return RotatePlanes(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, angle, xShift, yShift, interpolation,
                      3);
}

IppStatus ippiRotate_8u_P4R(const Ipp8u* const pSrc[4], IppiSize srcSize, int srcStep, IppiRect srcRoi,
                            Ipp8u* const pDst[4], int dstStep, IppiRect dstRoi, double angle, double xShift,
                            double yShift, int interpolation) {
  return RotatePlanes(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, angle, xShift, yShift, interpolation,
                      4);
}
