// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/post_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kba/kim_blur.h"
#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/spline_geometry.h"
#include "kdrk/develop/debug_timer.h"
#include "platform/win/mul_div.h"

namespace kdrk {
namespace {

constexpr int kSplineSteps = 600;
constexpr int kTop = 65535;

uint16_t Clamped(double value) { return static_cast<uint16_t>(std::clamp<long>(std::lround(value), 0, kTop)); }

// Flattened points with equal x merged into one holding the mean of their y.
std::vector<POINT> MergedByX(const std::vector<POINT>& points) {
  std::vector<POINT> merged;
  for (const POINT& point : points) {
    if (!merged.empty() && merged.back().x == point.x) {
      merged.back().y = (merged.back().y + point.y) / 2;
      continue;
    }
    merged.push_back(point);
  }
  return merged;
}

const std::vector<uint16_t>& GammaTable() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> gamma(kTop + 1);
    for (int i = 0; i <= kTop; ++i) gamma[i] = Clamped(std::pow(i / 65535.0, 1 / 2.2) * 65535);
    return gamma;
  }();
  return table;
}

// Luma of the pixel's 16-bit channel values (blue, green, red).
int Luma(int blue, int green, int red) { return (green * 19234 + red * 9798 + blue * 3736) >> 15; }

void FillMask(HIMAGE image, HIMAGE mask, const std::vector<uint16_t>& ramp) {
  const std::vector<uint16_t>& gamma = GammaTable();
  const bool wide = KIMbpp(image) == 48;
  const int width = KIMWidth(image), height = KIMHeight(image);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    auto* out = reinterpret_cast<uint16_t*>(KIMGetBits(mask) + static_cast<size_t>(y) * KIMGetScanBytes(mask));
    for (int x = 0; x < width; ++x) {
      int channel[3];
      for (int c = 0; c < 3; ++c) {
        if (wide) {
          uint16_t value;
          std::memcpy(&value, row + (x * 3 + c) * 2, 2);
          channel[c] = value;
        } else {
          channel[c] = row[x * 3 + c] * 257;
        }
      }
      out[x] = ramp[gamma[Luma(channel[0], channel[1], channel[2])]];
    }
  }
}

}  // namespace

std::array<double, 5> VignetteCoefficients(double amount, double midpoint) {
  std::array<double, 5> coefficients{};
  const double c = amount / 100;
  for (int i = 0; i < 5; ++i) {
    const double d = i - 2 * midpoint / 100;
    if (c == 0 || d <= -1 || d >= 2) continue;
    if (d <= 0) {
      coefficients[i] = (d + 1) * 1.1 * c;
    } else if (d <= 1) {
      coefficients[i] = (1 - d) * 1.1 * c + d * (c / -5);
    } else {
      coefficients[i] = (2 - d) * (c / -5);
    }
  }
  return coefficients;
}

std::vector<uint16_t> ToneCurveTable(const ToneCurveBlock& curve) {
  std::vector<uint16_t> table(kTop + 1, 0);
  const int count = std::min<int>(curve.count, kToneCurvePoints);
  if (count == 0) return table;
  std::vector<POINT> points(count);
  for (int i = 0; i < count; ++i) points[i] = POINT{curve.points[i][0] * 257, curve.points[i][1] * 257};
  std::vector<POINT> flat(static_cast<size_t>(count) * kSplineSteps + 1);
  flat.resize(RenderCRSpline(points.data(), count, flat.data(), kSplineSteps, FALSE));
  const std::vector<POINT> merged = MergedByX(flat);
  if (merged.empty()) return table;
  int next = 0;  // the first entry not yet filled
  const int first_x = std::clamp<int>(merged.front().x, 0, kTop);
  for (; next <= first_x && first_x > 0; ++next) table[next] = Clamped(merged.front().y);
  for (size_t i = 0; i + 1 < merged.size(); ++i) {
    const POINT a = merged[i], b = merged[i + 1];
    if (b.x <= a.x) continue;
    for (int k = std::max<int>(next, a.x); k <= std::min<int>(b.x, kTop); ++k) {
      table[k] = Clamped(a.y + static_cast<double>(b.y - a.y) * (k - a.x) / (b.x - a.x));
      next = k + 1;
    }
  }
  for (; next <= kTop; ++next) table[next] = Clamped(merged.back().y);
  return table;
}

std::vector<uint16_t> HdrRampTable(HdrSide side, int threshold, int blend, int intensity) {
  int width = blend * 257;
  int start = threshold * 257 - width / 2;
  int end = start + width;
  if (start < 0) {
    start = 0;
    width = end;
  }
  if (end > kTop) {
    end = kTop;
    start = std::max(kTop - width, 0);
  }
  const int level = intensity * 257;
  const bool shadows = side == HdrSide::kShadows;
  std::vector<uint16_t> table(kTop + 1);
  for (int i = 0; i <= kTop; ++i) {
    int value;
    if (i < start) {
      value = shadows ? level : 0;
    } else if (i >= end) {
      value = shadows ? 0 : level;
    } else {
      const int ramp = MulDiv(i - start, level, width);
      value = shadows ? level - ramp : ramp;
    }
    table[i] = static_cast<uint16_t>(std::clamp(value, 0, kTop));
  }
  return table;
}

HIMAGE HdrMask(HIMAGE image, HdrSide side, int threshold, int blend, int intensity, int blur) {
  const int bpp = KIMbpp(image);
  if (bpp != 24 && bpp != 48) return 0;
  const DebugTimer timer("%0.3f sec\n", "HDR Create mask ");
  KimImageRef mask(KimCreateImageEx(KIMWidth(image), KIMHeight(image), 16, 0, 1));
  if (!mask) return 0;
  FillMask(image, mask.Get(), HdrRampTable(side, threshold, blend, intensity));
  if (blur > 0) {
    const DebugTimer blur_timer("%0.3f sec\n", "HDR Blur ");
    KimImageRef blurred(KimCreateImageEx(KIMWidth(image), KIMHeight(image), 16, 0, 1));
    if (blurred && KimAIPxBlur(mask.Get(), 0, blurred.Get(), 0, blur, 0, 0, 0.5, 0.5, nullptr, nullptr)) {
      mask.Reset(blurred.Detach());
    }
  }
  if (bpp == 48) return mask.Detach();
  KimImageRef grey(KimCreateImageEx(KIMWidth(image), KIMHeight(image), 8, 0, 1));
  for (int i = 0; grey && i < 256; ++i) KIMSetColorToPalette(grey.Get(), static_cast<WORD>(i), RGB(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i)));
  if (grey && KimConvertColors(mask.Get(), grey.Get(), 0, 35, 0, nullptr, nullptr, 0)) return grey.Detach();
  return mask.Detach();
}

}  // namespace kdrk
