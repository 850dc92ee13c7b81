// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/motion_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "kba/kim/image_object.h"

namespace {

// One step of the line from the pixel: its column and row, and its distance in samples.
struct Point {
  int column, row;
  int64_t offset;
};

int64_t RoundAwayFromZero(double v) { return static_cast<int64_t>(v > 0 ? v + 0.5 : v - 0.5); }
int Sign(int64_t v) { return (v > 0) - (v < 0); }

// The forward points of the line, a digital line of unit steps that stops at the first point at
// least length + 1 from the pixel. After width + height steps every point lies outside the
// picture, so the line is cut there: the result is the same and the table stays small.
std::vector<Point> LinePoints(int length, double angle, int width, int height, int64_t pixelSamples,
                              int64_t rowSamples) {
  const double theta = angle * 3.141592653589793 / 180, h = length + 1.0;
  std::vector<Point> points;
  if (h <= 0) return points;
  const int64_t s = RoundAwayFromZero(h * std::sin(theta)), c = RoundAwayFromZero(h * std::cos(theta));
  const int columnSign = Sign(s), rowSign = Sign(c);
  const int64_t major = std::max(std::llabs(s), std::llabs(c)), minor = std::min(std::llabs(s), std::llabs(c));
  const bool rowsLead = std::llabs(c) > std::llabs(s);
  const int64_t records = std::min<int64_t>(2 * major, int64_t{width} + height + 1);
  Point at{0, 0, 0};
  int64_t error = 0;
  for (int64_t k = 1; k < records; ++k) {
    error += minor;
    const bool minorStep = error > major;
    if (minorStep) error -= 2 * major;
    if (rowsLead == minorStep) {
      at.column += columnSign;
      at.offset += columnSign * pixelSamples;
    } else {
      at.row += rowSign;
      at.offset += rowSign * rowSamples;
    }
    points.push_back(at);
    if (static_cast<double>(at.column) * at.column + static_cast<double>(at.row) * at.row >= h * h) break;
  }
  return points;
}

template <typename T>
struct Pictures {
  const T* source;
  T* destination;
  const BYTE* mask;
  int64_t rowSamples, maskStride;
  int width, height;
};

bool Inside(int width, int height, int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; }

template <typename T, int kChannels>
void PlainRow(const Pictures<T>& p, const std::vector<Point>& line, int y) {
  for (int x = 0; x < p.width; ++x) {
    const int64_t at = y * p.rowSamples + int64_t{x} * kChannels;
    int64_t sums[kChannels];
    for (int ch = 0; ch < kChannels; ++ch) sums[ch] = p.source[at + ch];
    int64_t count = 1;
    for (const Point& step : line) {
      for (const int way : {1, -1}) {
        if (!Inside(p.width, p.height, x + way * step.column, y + way * step.row)) continue;
        const T* sample = p.source + at + way * step.offset;
        for (int ch = 0; ch < kChannels; ++ch) sums[ch] += sample[ch];
        ++count;
      }
    }
    for (int ch = 0; ch < kChannels; ++ch) p.destination[at + ch] = static_cast<T>(sums[ch] / count);
  }
}

template <typename T, int kChannels>
void MaskedRow(const Pictures<T>& p, const std::vector<Point>& line, int y) {
  const double top = std::numeric_limits<T>::max();
  const auto weight = [&p](int x, int row) { return p.mask[row * p.maskStride + x] / 255.0; };
  for (int x = 0; x < p.width; ++x) {
    const int64_t at = y * p.rowSamples + int64_t{x} * kChannels;
    const double own = weight(x, y);
    if (own <= 0) {
      for (int ch = 0; ch < kChannels; ++ch) p.destination[at + ch] = p.source[at + ch];
      continue;
    }
    double sums[kChannels], weights = own;
    for (int ch = 0; ch < kChannels; ++ch) sums[ch] = own * p.source[at + ch];
    for (const Point& step : line) {
      for (const int way : {1, -1}) {
        const int column = x + way * step.column, row = y + way * step.row;
        if (!Inside(p.width, p.height, column, row)) continue;
        const double w = weight(column, row);
        const T* sample = p.source + at + way * step.offset;
        for (int ch = 0; ch < kChannels; ++ch) sums[ch] += w * sample[ch];
        weights += w;
      }
    }
    for (int ch = 0; ch < kChannels; ++ch) {
      p.destination[at + ch] = static_cast<T>(std::clamp(std::nearbyint(sums[ch] / weights), 0.0, top));
    }
  }
}

// The rows in parallel, handed out one at a time. Every 64 rows begun the callback hears the
// count; once it answers below 0 no further row is begun. False when stopped.
template <typename T, int kChannels>
bool BlurRows(const Pictures<T>& p, const std::vector<Point>& line, KimProgressCallback progress, void* user) {
  std::atomic<int> begun{0};
  std::atomic<bool> stopped{false};
#pragma omp parallel for schedule(dynamic, 1)
  for (int y = 0; y < p.height; ++y) {
    if (stopped.load()) continue;
    if (progress) {
      const int count = begun.fetch_add(1);
      if (count % 64 == 0 && progress(count, p.height, user) < 0) stopped.store(true);
      if (stopped.load()) continue;
    }
    if (p.mask) {
      MaskedRow<T, kChannels>(p, line, y);
    } else {
      PlainRow<T, kChannels>(p, line, y);
    }
  }
  return !stopped.load();
}

template <typename T, int kChannels>
int Blur(HIMAGE source, HIMAGE mask, HIMAGE destination, int length, double angle, KimProgressCallback progress,
         void* user) {
  const int64_t rowSamples = KIMGetScanBytes(source) / static_cast<int64_t>(sizeof(T));
  const Pictures<T> p{reinterpret_cast<const T*>(KIMGetBits(source)), reinterpret_cast<T*>(KIMGetBits(destination)),
                      mask ? KIMGetBits(mask) : nullptr, rowSamples, mask ? int64_t{KIMGetScanBytes(mask)} : 0,
                      KIMWidth(source), KIMHeight(source)};
  const std::vector<Point> line = LinePoints(length, angle, p.width, p.height, kChannels, rowSamples);
  return BlurRows<T, kChannels>(p, line, progress, user) ? 1 : 0;
}

}  // namespace

int AIPxMotionBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, int length, double angle,
                   KimProgressCallback progress, void* user) {
  if (!source || !destination || !std::isfinite(angle)) return 0;
  const int bits = KIMbpp(source);
  if (KIMbpp(destination) != bits || KIMWidth(destination) != KIMWidth(source) ||
      KIMHeight(destination) != KIMHeight(source)) {
    return 0;
  }
  if (mask && (KIMbpp(mask) != 8 || KIMWidth(mask) != KIMWidth(source) || KIMHeight(mask) != KIMHeight(source))) {
    return 0;
  }
  try {
    // Blurring in place reads the source from a copy, so no pixel sees its neighbours' results.
    const KimImageRef copy(source == destination ? KimCreateImageFromEx(source, 1) : 0);
    if (source == destination && !copy) return 0;
    const HIMAGE from = copy ? copy.Get() : source;
    switch (bits) {
      case 8: return Blur<uint8_t, 1>(from, mask, destination, length, angle, progress, user);
      case 16: return Blur<uint16_t, 1>(from, mask, destination, length, angle, progress, user);
      case 24: return Blur<uint8_t, 3>(from, mask, destination, length, angle, progress, user);
      case 48: return Blur<uint16_t, 3>(from, mask, destination, length, angle, progress, user);
      default: return 0;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
