// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste effect: each destination pixel's log-polar coordinates give a point in the
// source's ring and, through transparent parts of the mask, points on the copies beyond it,
// composited front to back.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <omp.h>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_droste.h"
#include "kba/kim_transparency.h"
#include "platform/win/debug_output.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kLevels = 10;

// One channel of a picture by column and stored row, as a number; 16-bit samples are read
// whole, 8-bit ones as bytes.
struct Plane {
  const BYTE* bits;
  int stride, pixelBytes;
  bool words;

  double At(int column, int row) const {
    const BYTE* p = bits + static_cast<ptrdiff_t>(row) * stride + static_cast<ptrdiff_t>(column) * pixelBytes;
    if (!words) return *p;
    uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }
};

// The bilinear weights of a point: columns trunc(x) and trunc(x + 1), rows alike, a column or
// row beyond the last weighing 0.
struct Corners {
  int c0, c1, r0, r1;
  double w00, w10, w01, w11;

  Corners(double x, double y, int width, int height) {
    c0 = static_cast<int>(x), c1 = static_cast<int>(x + 1), r0 = static_cast<int>(y), r1 = static_cast<int>(y + 1);
    const double fx = x - std::floor(x), fy = y - std::floor(y);
    const double wc0 = 1 - fx, wc1 = c1 < width ? fx : 0, wr0 = 1 - fy, wr1 = r1 < height ? fy : 0;
    w00 = wc0 * wr0, w10 = wc1 * wr0, w01 = wc0 * wr1, w11 = wc1 * wr1;
    c1 = std::min(c1, width - 1), r1 = std::min(r1, height - 1);
    // A point on the line just outside the first column or row (exactly -1) reads that column
    // or row, as its neighbour beyond would be.
    c0 = std::max(c0, 0), r0 = std::max(r0, 0);
  }
  double Of(const Plane& plane, int channelOffset) const {
    const auto at = [&](int c, int r) {
      Plane p = plane;
      p.bits += channelOffset;
      return p.At(c, r);
    };
    return at(c0, r0) * w00 + at(c1, r0) * w10 + at(c0, r1) * w01 + at(c1, r1) * w11;
  }
};

// Rows are computed in stored order, bottom row first: picture row y from the top is stored
// row height - 1 - y, so the centres the user placed keep their own rows.
struct DrosteGeometry {
  KimDrosteSettings s;
  double centreRow, sourceCentreRow, logB, b, rotation;
  int width, height;

  DrosteGeometry(const KimDrosteSettings& settings, int w, int h)
      : s(settings),
        centreRow(h - 1 - settings.centreY),
        sourceCentreRow(h - 1 - settings.sourceCentreY),
        logB(std::log(settings.outerRadius / settings.innerRadius)),
        b(settings.outerRadius / settings.innerRadius),
        rotation(settings.rotation / 360 * kTwoPi),
        width(w),
        height(h) {}
};

template <typename Sample>
struct DrosteRun {
  DrosteGeometry g;
  Plane source;  // first channel; the others follow at sizeof(Sample) steps
  int channels;
  Plane mask;
  double maskScale;
  BYTE* destination;
  int destinationStride;
  BYTE* opacity;  // or null
  int opacityStride;
  double full;

  void Pixel(int x, int y) const {
    const double dx = x - g.s.centreX, dy = y - g.centreRow;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r == 0) return;
    double theta = std::atan2(dy, dx);
    if (theta < 0) theta += kTwoPi;
    // Levels are counted from the inner circle, so that the result scales with the picture: a
    // reduced copy with its settings scaled gives the full result reduced.
    const double turns = std::log(r / g.s.innerRadius) / g.logB;
    const double e = g.s.spiral >= 0 ? turns - theta / kTwoPi : turns + theta / kTwoPi;
    const double k = std::floor(e), f = e - k;
    const double phi = std::fabs(g.s.spiral) * (kTwoPi * k + theta + g.rotation);
    double coverage = 0, sums[3] = {0, 0, 0}, sx = 0, sy = 0;
    for (int level = 0; level < kLevels; ++level) {
      const double rho =
          g.s.innerRadius + (g.s.outerRadius - g.s.innerRadius) * (std::pow(g.b, f + level) - 1) / (g.b - 1);
      sx = g.s.sourceCentreX + rho * std::cos(phi);
      sy = g.sourceCentreRow + rho * std::sin(phi);
      if (!(sx >= -1 && sx <= g.width - 1 && sy >= -1 && sy <= g.height - 1)) break;
      const Corners corners(sx, sy, g.width, g.height);
      const double a = corners.Of(mask, 0) * maskScale;
      if (!(a > 0)) continue;
      const double w = (1 - coverage) * a;
      coverage += w;
      for (int c = 0; c < channels; ++c) sums[c] += w * corners.Of(source, c * static_cast<int>(sizeof(Sample)));
      if (coverage > 0.99) break;
    }
    auto* out = reinterpret_cast<Sample*>(destination + static_cast<ptrdiff_t>(y) * destinationStride) +
                static_cast<ptrdiff_t>(x) * channels;
    for (int c = 0; c < channels; ++c) out[c] = static_cast<Sample>(sums[c]);
    if (!opacity) return;
    const bool inside = sx >= 1 && sy >= 1 && sx < g.width - 1 && sy < g.height - 1;
    reinterpret_cast<Sample*>(opacity + static_cast<ptrdiff_t>(y) * opacityStride)[x] =
        static_cast<Sample>(inside ? full : coverage * full);
  }

  void Rows(KimProgressCallback progress, void* user) const {
    std::atomic<int> finished{0};
#pragma omp parallel for schedule(static)
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) Pixel(x, y);
      const int done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
      if (progress && done % 16 == 0 && omp_get_thread_num() == 0) progress(done, g.height, user);
    }
  }
};

bool SettingsUsable(const KimDrosteSettings& s) {
  const double values[] = {s.centreX, s.centreY, s.sourceCentreX, s.sourceCentreY, s.rotation, s.spiral};
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return s.innerRadius > 0 && s.outerRadius > 0 && std::isfinite(s.innerRadius) && std::isfinite(s.outerRadius) &&
         s.innerRadius != s.outerRadius;
}

template <typename Sample>
void RunDroste(HIMAGE source, HIMAGE destination, HIMAGE mask, const KimDrosteSettings& settings, int channels,
               KimProgressCallback progress, void* user) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  const bool wide = sizeof(Sample) == 2;
  // A source that is also the destination is read from a copy.
  std::vector<BYTE> copy;
  const BYTE* sourceBits = KIMGetBits(source);
  if (source == destination) {
    copy.assign(sourceBits, sourceBits + KIMSizeImage(source));
    sourceBits = copy.data();
  }
  const int maskBits = KIMbpp(mask);
  const bool maskWords = wide && maskBits != 8;
  const HIMAGE transparency = KIMGetImageTransparentImageEx(destination);
  const bool writesOpacity = transparency && KIMbpp(transparency) == (wide ? 16 : 8) &&
                             KIMWidth(transparency) == width && KIMHeight(transparency) == height;
  const DrosteRun<Sample> run{DrosteGeometry(settings, width, height),
                              Plane{sourceBits, KIMGetScanBytes(source), channels * int{sizeof(Sample)}, wide},
                              channels,
                              Plane{KIMGetBits(mask), KIMGetScanBytes(mask), maskBits / 8, maskWords},
                              maskWords ? 1 / 65535.0 : 1 / 255.0,
                              KIMGetBits(destination),
                              KIMGetScanBytes(destination),
                              writesOpacity ? KIMGetBits(transparency) : nullptr,
                              writesOpacity ? KIMGetScanBytes(transparency) : 0,
                              wide ? 65535.0 : 255.0};
  run.Rows(progress, user);
}

void Droste(HIMAGE source, HIMAGE destination, HIMAGE mask, const KimDrosteSettings& settings,
            KimProgressCallback progress, void* user) {
  const int bits = KIMbpp(source);
  if (!bits || !KIMbpp(destination) || !KIMbpp(mask) || KIMbpp(mask) < 8 || !KIMGetBits(source) ||
      !KIMGetBits(destination) || !KIMGetBits(mask)) {
    return;
  }
  if (KIMbpp(destination) != bits || KIMWidth(destination) != KIMWidth(source) ||
      KIMHeight(destination) != KIMHeight(source) || KIMWidth(mask) != KIMWidth(source) ||
      KIMHeight(mask) != KIMHeight(source) || !SettingsUsable(settings)) {
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  switch (bits) {
    case 8: RunDroste<uint8_t>(source, destination, mask, settings, 1, progress, user); break;
    case 16: RunDroste<uint16_t>(source, destination, mask, settings, 1, progress, user); break;
    case 24: RunDroste<uint8_t>(source, destination, mask, settings, 3, progress, user); break;
    case 48: RunDroste<uint16_t>(source, destination, mask, settings, 3, progress, user); break;
    default: return;
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  OutputDebugStringA(("droste=" + std::to_string(elapsed.count()) + "\n").c_str());
}

}  // namespace

void KimDroste(HIMAGE source, HIMAGE& destination, HIMAGE mask, KimDrosteSettings settings,
               KimProgressCallback progress, void* user) {
  GuardedFilter([&] { Droste(source, destination, mask, settings, progress, user); });
}
