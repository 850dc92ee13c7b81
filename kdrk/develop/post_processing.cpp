// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/post_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kba/kim_blur.h"
#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_tone_filters.h"
#include "kba/spline_geometry.h"
#include "kdrk/develop/debug_timer.h"
#include "platform/win/mul_div.h"

namespace kdrk {
namespace {

// Builds the lookup tables and masks of the develop's corrections and merges up to three exposures
// of a picture. MergeHdr drives the merge: HdrMask turns a render into a weight image through
// HdrRampTable and FillMask, and HdrBlend lays that render over the result so far.
// VignetteCoefficients and ToneCurveTable stand alone. Functions that make an image answer 0 on
// failure; intermediate images sit in a KimImageRef, and Detach hands the finished one to the
// caller.
constexpr int kSplineSteps = 600;
constexpr int kTop = 65535;

// Rounds before clamping, so -3.2 gives 0 and 70000 gives 65535; a spline that overshoots its
// points cannot wrap around in 16 bits.
uint16_t Clamped(double value) { return static_cast<uint16_t>(std::clamp<long>(std::lround(value), 0, kTop)); }

// Flattened points with equal x merged into one holding the mean of their y.
std::vector<POINT> MergedByX(const std::vector<POINT>& points) {
  std::vector<POINT> merged;
  for (const POINT& point : points) {
    // Compares neighbours only, so equal x values further apart stay separate. The integer mean
    // drops the half: 10 and 21 give 15.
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
#pragma omp parallel for schedule(static)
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
      // Luma's weights add up to 32768, so the shift by 15 keeps white at 65535, the last index of
      // the gamma table; the largest sum, 2147450880, still fits an int.
      out[x] = ramp[gamma[Luma(channel[0], channel[1], channel[2])]];
    }
  }
}

// Sample i of a row as a 16-bit value whatever the depth.
int SampleOf(const BYTE* row, int i, bool wide) {
  if (!wide) return row[i];
  uint16_t value;
  std::memcpy(&value, row + 2 * i, 2);
  return value;
}

// Narrows without clamping: the callers pass means and weighted means, which stay within the
// sample range.
void SetSampleOf(BYTE* row, int i, bool wide, int value) {
  if (!wide) {
    row[i] = static_cast<BYTE>(value);
    return;
  }
  const auto sample = static_cast<uint16_t>(value);
  std::memcpy(row + 2 * i, &sample, 2);
}

bool SameShape(HIMAGE a, HIMAGE b) {
  return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b) && KIMbpp(a) == KIMbpp(b);
}

// The rectangle a blend covers, in memory rows (the picture's rows are stored bottom-up).
RECT BlendArea(HIMAGE image, const RECT* rect) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  // Right and bottom are inclusive, so a picture 100 wide allows right up to 99. A rectangle with
  // left equal to right counts as empty and gives the whole picture.
  if (rect && rect->left < rect->right && rect->top < rect->bottom && rect->left >= 0 && rect->top >= 0 &&
      rect->right < width && rect->bottom < height) {
    return *rect;
  }
  return RECT{0, 0, width - 1, height - 1};
}

// Each channel the mean of the dark and bright renders, with contrast raised by 50.
HIMAGE MeanOfExposures(HIMAGE dark, HIMAGE bright) {
  KimImageRef mean(KimCreateImageFromEx(dark, 1));
  if (!mean || !SameShape(dark, bright)) return 0;
  const bool wide = KIMbpp(dark) == 48;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < KIMHeight(dark); ++y) {
    BYTE* out = KIMGetBits(mean.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(mean.Get());
    const BYTE* other = KIMGetBits(bright) + static_cast<size_t>(y) * KIMGetScanBytes(bright);
    for (int i = 0; i < 3 * KIMWidth(dark); ++i) SetSampleOf(out, i, wide, (SampleOf(out, i, wide) + SampleOf(other, i, wide)) / 2);
  }
  BrightnessContrast(mean.Get(), mean.Get(), RECT{0, 0, KIMWidth(dark) - 1, KIMHeight(dark) - 1}, 0, 50, nullptr,
                     nullptr);
  return mean.Detach();
}

}  // namespace

HIMAGE HdrBlend(HIMAGE base, HIMAGE overlay, HIMAGE mask, const RECT* rect) {
  if (!base || !overlay || !mask || !SameShape(base, overlay)) return 0;
  if (KIMWidth(mask) != KIMWidth(base) || KIMHeight(mask) != KIMHeight(base)) return 0;
  const DebugTimer timer("%0.3f sec\n", "HDR Blend ");
  KimImageRef copy(KimCreateImageFromEx(base, 1));
  if (!copy) return 0;
  const bool wide = KIMbpp(base) == 48, wide_mask = KIMbpp(mask) == 16;
  const int full = wide_mask ? kTop : 255;
  const RECT area = BlendArea(base, rect);
  const int height = KIMHeight(base);
  // Each pixel on its own, rows on all processors.
#pragma omp parallel for schedule(static)
  for (int y = area.top; y <= area.bottom; ++y) {
    // Rectangle rows count from the top, stored rows from the bottom: in a picture 100 high, y = 0
    // is stored row 99. The same index serves all three images.
    const size_t stored = static_cast<size_t>(height - 1 - y);
    BYTE* out = KIMGetBits(copy.Get()) + stored * KIMGetScanBytes(copy.Get());
    const BYTE* over = KIMGetBits(overlay) + stored * KIMGetScanBytes(overlay);
    const BYTE* weights = KIMGetBits(mask) + stored * KIMGetScanBytes(mask);
    for (int x = area.left; x <= area.right; ++x) {
      const int64_t m = SampleOf(weights, x, wide_mask);
      for (int c = 0; c < 3; ++c) {
        const int64_t below = SampleOf(out, x * 3 + c, wide), above = SampleOf(over, x * 3 + c, wide);
        // Adding full / 2 rounds to nearest: at an 8-bit weight of 128, 100 under 200 gives (12700
        // + 25600 + 127) / 255 = 150. Weight 0 returns the base sample exactly. The products need
        // 64 bits, because 65535 * 65535 exceeds an int.
        SetSampleOf(out, x * 3 + c, wide, static_cast<int>((below * (full - m) + above * m + full / 2) / full));
      }
    }
  }
  return copy.Detach();
}

HIMAGE MergeHdr(const tagHdrBlend& blend, const tagHdrSources& sources, const RECT* rect) {
  KimImageRef stand_in(sources.normal || !sources.dark || !sources.bright ? 0
                                                                         : MeanOfExposures(sources.dark, sources.bright));
  const HIMAGE normal = sources.normal ? sources.normal : stand_in.Get();
  if (!normal) return 0;
  KimImageRef base;
  if (sources.bright) {
    const KimImageRef mask(HdrMask(sources.bright, HdrSide::kShadows, blend.shadows_threshold, blend.shadows_blend,
                                   blend.shadows_intensity, blend.shadows_blur));
    base.Reset(HdrBlend(normal, sources.bright, mask.Get(), rect));
  } else {
    // Copied so that the caller gets a new image and not its own normal render.
    base.Reset(KimCreateImageFromEx(normal, 1));
  }
  if (!base || !sources.dark) return base.Detach();
  // The highlights threshold runs backwards: 0 centres the ramp at 255 and 50 at 155, so a larger
  // value reaches further down the tones. The mask comes from the dark render, not from the base
  // built so far.
  const KimImageRef mask(HdrMask(sources.dark, HdrSide::kLights, 255 - 2 * blend.lights_threshold, blend.lights_blend,
                                 blend.lights_intensity, blend.lights_blur));
  return HdrBlend(base.Get(), sources.dark, mask.Get(), rect);
}

std::array<double, 5> VignetteCoefficients(double amount, double midpoint) {
  std::array<double, 5> coefficients{};
  const double c = amount / 100;
  for (int i = 0; i < 5; ++i) {
    // Slides a pair of weights, 1.1c and -c/5, along the five coefficients, sharing them linearly
    // between neighbours. Amount -50 with midpoint 50 gives d = i - 1 and so {0, -0.55, 0.1, 0,
    // 0}; at midpoint 25 three coefficients are non-zero.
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
  // Fills the entries up to and including the first point. When first_x is 0, entry 0 is left to
  // the loops below.
  for (; next <= first_x && first_x > 0; ++next) table[next] = Clamped(merged.front().y);
  for (size_t i = 0; i + 1 < merged.size(); ++i) {
    const POINT a = merged[i], b = merged[i + 1];
    // A spline can turn back in x; such segments are skipped, and since `next` only grows, an
    // entry once written keeps its value.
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
  // A ramp that starts below 0 is shortened: threshold 10 and blend 40 give -2570..7710, cut to
  // 0..7710, and the width follows so that the ramp still covers the full level.
  if (start < 0) {
    start = 0;
    width = end;
  }
  // At the top the ramp moves down instead of shrinking: threshold 250 and blend 40 give
  // 59110..69390, which becomes 55255..65535.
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
      // With blend 0 start equals end, so no entry gets here and the width is never a zero
      // divisor.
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
    // When the blur fails, the sharp mask stays in use.
    if (blurred && KimAIPxBlur(mask.Get(), 0, blurred.Get(), 0, blur, 0, 0, 0.5, 0.5, nullptr, nullptr)) {
      mask.Reset(blurred.Detach());
    }
  }
  if (bpp == 48) return mask.Detach();
  KimImageRef grey(KimCreateImageEx(KIMWidth(image), KIMHeight(image), 8, 0, 1));
  for (int i = 0; grey && i < 256; ++i) KIMSetColorToPalette(grey.Get(), static_cast<WORD>(i), RGB(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i)));
  if (grey && KimConvertColors(mask.Get(), grey.Get(), 0, 35, 0, nullptr, nullptr, 0)) return grey.Detach();
  // Still usable with a 24-bit image, since HdrBlend reads the mask's depth separately from the
  // images'.
  return mask.Detach();
}

}  // namespace kdrk
