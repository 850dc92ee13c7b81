// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/spin_zoom_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kba/imageops/filters/point_blur.h"

namespace {

struct Centre {
  double column, row;
};

// The distance from the centre to the farthest corner of the picture, truncated; -1 when no
// 64-bit integer holds it.
int64_t FarthestCorner(Centre c, int width, int height) {
  const double dx = c.column < width - c.column ? width - c.column : c.column;
  const double dy = c.row < height - c.row ? height - c.row : c.row;
  const double r = std::sqrt(dy * dy + dx * dx);
  return r < 9e18 ? static_cast<int64_t>(r) : -1;
}

// The spin's angles, spread evenly from -angle / 2 to +angle / 2: their count grows with the
// square root of the radius, times 3 for high quality, at most 360. Fewer than two angles give
// an empty table (nothing to turn); a negative count is refused.
struct SpinTable {
  std::vector<double> cosines, sines;
  bool refused = false;
};

SpinTable MakeSpinTable(double angle, bool highQuality, int64_t radius) {
  const double theta = angle * 3.141592653589793 / 180;
  const double t = std::sqrt(static_cast<double>(radius)) * (theta * 4.25) + 2;
  SpinTable table;
  if (t <= -1) {
    table.refused = true;
    return table;
  }
  const int64_t n = t >= 361 ? 361 : static_cast<int64_t>(t);
  const int64_t count = std::min<int64_t>(highQuality ? 3 * n : n, 360);
  if (count < 2) return table;
  const double step = theta / static_cast<double>(count - 1), half = static_cast<double>(count - 1) * step * 0.5;
  for (int64_t i = 0; i < count; ++i) {
    const double turn = static_cast<double>(i) * step - half;
    table.cosines.push_back(std::cos(turn));
    table.sines.push_back(std::sin(turn));
  }
  return table;
}

// How many angles a pixel at `distance` skips between the ones it takes: near the centre a turn
// moves the pixel little, so it takes about every (radius / distance)-th angle only.
int64_t SpinStride(double dx, double dy, int64_t radius, int64_t count) {
  if (dx == 0 && dy == 0) return 1;
  double distance = std::nearbyint(std::sqrt(dx * dx + dy * dy));
  if (distance == 0) distance = static_cast<double>(radius);
  if (distance == 0) return 1;
  const int64_t q = radius / static_cast<int64_t>(distance);
  return q == 0 ? 1 : std::min(q, count - 1);
}

// The zoom's scale count: 2 per percent of the amount, 8 for high quality.
int64_t ZoomCount(double amount, bool highQuality) {
  return static_cast<int64_t>(std::trunc(amount)) * (highQuality ? 8 : 2);
}

// The zoom's scales, from 1 down in steps of 0.01 / per-percent in single precision.
std::vector<double> ZoomScales(int64_t count, bool highQuality) {
  const double step = static_cast<double>(0.01f / static_cast<float>(highQuality ? 8 : 2));
  std::vector<double> scales(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) scales[i] = 1 - static_cast<double>(i) * step;
  return scales;
}

bool Finite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

}  // namespace

int AIPxSpinBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, double angle, int highQuality,
                 double centreColumn, double centreRow, KimProgressCallback progress, void* user) {
  if (!Finite(angle, centreColumn, centreRow)) return 0;
  return point_blur::Launch(source, mask, destination, [&]<typename T, int kChannels>(HIMAGE from) {
    const auto p = point_blur::PicturesOf<T>(from, mask, destination, kChannels);
    const Centre c{centreColumn * p.width, centreRow * p.height};
    const int64_t radius = FarthestCorner(c, p.width, p.height);
    if (radius < 0) return 0;
    const SpinTable table = MakeSpinTable(angle, highQuality != 0, radius);
    if (table.refused) return 0;
    const int64_t count = static_cast<int64_t>(table.cosines.size());
    const auto gather = [&](int x, int y, auto& mean) {
      if (count < 2) return;
      const double dx = x - c.column, dy = y - c.row;
      const int64_t stride = SpinStride(dx, dy, radius, count);
      for (int64_t i = stride; i < count; i += stride) {
        const double cosine = table.cosines[i], sine = table.sines[i];
        point_blur::AddNearest(mean, cosine * dx + c.column - sine * dy, sine * dx + c.row + cosine * dy);
      }
    };
    return point_blur::BlurRows<T, kChannels>(p, gather, progress, user) ? 1 : 0;
  });
}

int AIPxZoomBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, double amount, int highQuality,
                 double centreColumn, double centreRow, KimProgressCallback progress, void* user) {
  // Amounts whose scale count no 32-bit integer holds are refused with the other bad values.
  if (!Finite(amount, centreColumn, centreRow) || std::fabs(amount) >= 2.6e8) return 0;
  const int64_t count = ZoomCount(amount, highQuality != 0);
  if (count < 0) return 0;
  return point_blur::Launch(source, mask, destination, [&]<typename T, int kChannels>(HIMAGE from) {
    const std::vector<double> scales = ZoomScales(count, highQuality != 0);
    const auto p = point_blur::PicturesOf<T>(from, mask, destination, kChannels);
    const Centre c{centreColumn * p.width, centreRow * p.height};
    const auto gather = [&](int x, int y, auto& mean) {
      const double dx = x - c.column, dy = y - c.row;
      for (size_t i = 1; i < scales.size(); ++i) {
        point_blur::AddNearest(mean, dx * scales[i] + c.column, dy * scales[i] + c.row);
      }
    };
    return point_blur::BlurRows<T, kChannels>(p, gather, progress, user) ? 1 : 0;
  });
}
