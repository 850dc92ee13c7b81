// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/adjust/unsharp_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/kim/image_object.h"
#include "kba/kim_blur.h"
#include "kba/kim_unsharp.h"

namespace {

// The blur is the first of two progress phases. A negative answer is remembered (the blurred
// image is then incomplete) and, when `ignoreAnswers` is set, not passed on to the blur.
struct BlurPhase {
  KimAIPProgressPhase phase;
  bool ignoreAnswers = false;
  bool stopped = false;
};

int BlurReport(int done, int total, void* data) {
  auto* blur = static_cast<BlurPhase*>(data);
  const int answer = KimAIPPhaseProgress(done, total, &blur->phase);
  if (answer < 0 && !blur->ignoreAnswers) blur->stopped = true;
  return blur->ignoreAnswers ? 0 : answer;
}

// Blurs source into blurred: the Gaussian of sigma radius / 10, or two box passes of that
// radius. True when the blur ran to its end.
bool Blur(HIMAGE source, HIMAGE blurred, double radius, int gaussian, BlurPhase& phase) {
  const int done = gaussian ? KimGaussianBlur(source, blurred, radius / 10, BlurReport, &phase)
                            : KimAIPxBlur(source, 0, blurred, 0, radius / 10, 0, 0, 0, 0, BlurReport, &phase);
  return done == 1 && !phase.stopped;
}

template <typename T>
struct Plane {
  BYTE* bits = nullptr;
  size_t stride = 0;
  T* Row(uint32_t row) const { return reinterpret_cast<T*>(bits + row * stride); }
};

template <typename T>
Plane<T> PlaneOf(HIMAGE image) {
  return {KIMGetBits(image), static_cast<size_t>(KIMGetScanBytes(image))};
}

// Adds table[v - blurred + levels] to one row's samples, clamped to 0..levels-1; with a grey
// plane, one change per pixel from grey - blurred to all three channels.
template <typename T>
void AddRowDifferences(Plane<T> picture, Plane<T> blurred, Plane<T> grey, uint32_t width, uint32_t row,
                       const std::vector<int>& table, int levels) {
  const auto add = [levels](int v, int change) { return static_cast<T>(std::clamp(v + change, 0, levels - 1)); };
  T* p = picture.Row(row);
  const T* b = blurred.Row(row);
  if (grey.bits) {
    const T* g = grey.Row(row);
    for (uint32_t x = 0; x < width; ++x) {
      const int change = table[g[x] - b[x] + levels];
      for (uint32_t c = 0; c < 3; ++c) p[3 * x + c] = add(p[3 * x + c], change);
    }
  } else {
    for (uint32_t i = 0; i < 3 * width; ++i) p[i] = add(p[i], table[p[i] - b[i] + levels]);
  }
}

// Rows handed to the processors between two rounds of reports: a multiple of the report step.
constexpr uint32_t kRowsPerStrip = 256;

// Sharpens every row in memory row order as AddRowDifferences does. report(row) comes before
// every 32nd row and false stops the pass there, the rows before it sharpened and the rest
// untouched. The reports of a strip run first, on this thread; its rows up to the first false
// answer then run on all processors (each row reads and writes only itself).
template <typename T>
bool AddDifferences(Plane<T> picture, Plane<T> blurred, Plane<T> grey, uint32_t width, uint32_t height,
                    const std::vector<int>& table, int levels, const std::function<bool(int)>& report) {
  for (uint32_t start = 0; start < height; start += kRowsPerStrip) {
    uint32_t end = std::min(height, start + kRowsPerStrip);
    bool go_on = true;
    for (uint32_t row = start; row < end; row += 32) {
      if (!report(static_cast<int>(row))) {
        end = row;
        go_on = false;
        break;
      }
    }
    const auto rows = static_cast<int64_t>(end - start);
#pragma omp parallel for schedule(static) if (rows * width >= 65536)
    for (int64_t i = 0; i < rows; ++i) {
      AddRowDifferences(picture, blurred, grey, width, start + static_cast<uint32_t>(i), table, levels);
    }
    if (!go_on) return false;
  }
  return true;
}

// The work both depths share once their grey image (or none) exists: the blur as phase 0, then
// (1, 2), the adding pass as phase 1 and (2, 2). -1 when the blur failed, 0 when a report
// stopped it, 1 done.
template <typename T>
int RunUnsharp(HIMAGE image, HIMAGE grey, double amount, double radius, int threshold, int gaussian,
               KimProgressCallback progress, void* user, bool ignoreAnswers) {
  const int levels = sizeof(T) == 1 ? 256 : 65536;
  const int bits = grey ? 8 * static_cast<int>(sizeof(T)) : 24 * static_cast<int>(sizeof(T));
  const uint32_t width = KIMWidth(image), height = KIMHeight(image);
  const KimImageRef blurred(
      KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), bits, 0, 1));
  if (!blurred.Get() || !KIMGetBits(blurred.Get())) return -1;
  BlurPhase blur{{progress, user, 0, 2}, ignoreAnswers};
  if (!Blur(grey ? grey : image, blurred.Get(), radius, gaussian, blur)) return blur.stopped ? 0 : -1;
  const std::vector<int> table = MakeUnsharpTable(amount, threshold, levels);
  if (progress) progress(1, 2, user);
  KimAIPProgressPhase adding{progress, user, 1, 2};
  const auto report = [&](int row) {
    return KimAIPPhaseProgress(row, static_cast<int>(height), &adding) >= 0 || ignoreAnswers;
  };
  const Plane<T> greyPlane = grey ? PlaneOf<T>(grey) : Plane<T>{};
  if (!AddDifferences<T>(PlaneOf<T>(image), PlaneOf<T>(blurred.Get()), greyPlane, width, height, table, levels, report)) {
    return 0;
  }
  if (progress) progress(2, 2, user);
  return 1;
}

// A change rounded as the table wants it, kept inside what a sample can move (so an amount too
// large for an int or not a number converts soundly).
int Change(double value, int levels) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::trunc(std::clamp(value, -2.0 * levels, 2.0 * levels)));
}

}  // namespace

std::vector<int> MakeUnsharpTable(double amount, int threshold, int levels) {
  std::vector<int> table(2 * static_cast<size_t>(levels));
  for (int d = -levels; d < levels; ++d) {
    const double ratio = threshold ? static_cast<double>(d) / threshold : 0;
    const double weight = threshold ? 1 - std::exp(-0.5 * ratio * ratio) : 1;
    table[d + levels] = Change(amount / 100 * d * weight + 0.5, levels);
  }
  return table;
}

int CAIPWorkImage::Unsharp(double amount, double radius, int threshold, int luminance, int gaussian,
                           KimProgressCallback progress, void* user) {
  if (!image || IsSixteenBit()) return 0;
  if (luminance && !MakeGreyImage()) return 0;
  const int result =
      RunUnsharp<BYTE>(image, luminance ? greyImage : 0, amount, radius, threshold, gaussian, progress, user, false);
  return result < 0 ? 0 : 1;
}

int AIPUnsharp48(HIMAGE image, double amount, double radius, int threshold, int luminance, int gaussian,
                 KimProgressCallback progress, void* user) {
  if (!image || KIMbpp(image) != 48 || !KIMGetBits(image)) return 0;
  const KimImageRef grey(luminance ? KimAIPMakeLuminance16(image) : 0);
  if (luminance && !grey.Get()) return 0;
  const auto wide = static_cast<uint32_t>(threshold);
  const int threshold16 = static_cast<int>(wide | wide << 8);
  const int result =
      RunUnsharp<uint16_t>(image, grey.Get(), amount, radius, threshold16, gaussian, progress, user, true);
  return result < 0 ? 0 : 1;
}

int KimAIPUnsharp(HIMAGE image, double amount, double radius, int threshold, int luminance, int gaussian,
                  KimProgressCallback progress, void* user) {
  try {
    if (!image || std::isnan(amount) || std::isnan(radius)) return 0;
    if (KIMbpp(image) == 48) return AIPUnsharp48(image, amount, radius, threshold, luminance, gaussian, progress, user);
    CAIPWorkImage work;
    if (!work.Attach(image, 0)) return 0;
    return work.Unsharp(amount, radius, threshold, luminance, gaussian, progress, user);
  } catch (...) {
    return 0;
  }
}
