// SPDX-License-Identifier: GPL-3.0-or-later
// The contrast mask: an inverted, optionally blurred grey mask of the image is overlaid on every
// pixel's luminance (dark surroundings lift a pixel, bright ones lower it), weighted from the
// shadow strength at black to the highlight strength at white, bent by an optional S-curve, and
// the pixel's channels are scaled by new over old luminance, so hue and saturation stay.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/kim/image_object.h"
#include "kba/kim_local_contrast.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The per-level tables of one depth (M = 255 or 65535): tone weight and mid-tone factor.
struct MaskTables {
  std::unique_ptr<double[]> weight, midTone;

  bool Make(int maximum, int shadow, int highlight, double midToneStrength) {
    const size_t levels = static_cast<size_t>(maximum) + 1;
    weight.reset(new (std::nothrow) double[levels]);
    midTone.reset(new (std::nothrow) double[levels]);
    if (!weight || !midTone) return false;
    midTone[0] = 1;
    for (size_t l = 0; l < levels; ++l) {
      const double share = static_cast<double>(l) / maximum;
      weight[l] = (1 - share) * shadow / 100 + share * highlight / 100;
      if (l == 0) continue;
      const double curve = maximum * (1 - std::cos(kPi * share)) / 2;
      midTone[l] = 1 + (curve / l - 1) * midToneStrength / 100;
    }
    return true;
  }
};

// (19234 G + 9798 R + 3736 B) >> 15 of a blue, green, red pixel.
template <typename T>
uint32_t Luminance(const T* p) {
  return static_cast<uint32_t>((19234ull * p[1] + 9798ull * p[2] + 3736ull * p[0]) >> 15);
}

template <typename T>
T MaskValue(const T* p, int maskType, uint32_t maximum) {
  uint32_t v = 0;
  switch (maskType) {
    case 0: v = (static_cast<uint32_t>(std::max({p[0], p[1], p[2]})) + std::min({p[0], p[1], p[2]})) / 2; break;
    case 1: v = Luminance(p); break;
    case 2: v = p[2]; break;
    case 3: v = p[1]; break;
    case 4: v = p[0]; break;
    default: break;
  }
  return static_cast<T>(maximum - v);
}

// The phases of one call: mask, (blur,) apply, each counted over the image's rows.
struct Phases {
  KimAIPProgressPhase record;
  bool stopped = false;

  // Reports row of the current phase before every 32nd row; true when the answer was negative.
  bool Report(int row, int rows) {
    return row % 32 == 0 && record.callback && KimAIPPhaseProgress(row, rows, &record) < 0;
  }
};

int BlurReport(int done, int total, void* data) {
  auto* phases = static_cast<Phases*>(data);
  const int answer = KimAIPPhaseProgress(done, total, &phases->record);
  if (answer < 0) phases->stopped = true;
  return answer;
}

// The whole call at one depth. `stopsCount` lets negative answers in the mask and apply passes
// stop it (48 bits); a stop while masking answers 0, elsewhere 1, and a stop during the blur
// leaves the image unchanged (a partly blurred mask would show as bands).
template <typename T>
int ContrastMaskOf(HIMAGE image, int shadow, int highlight, int maskType, double blur, double midTone,
                   KimProgressCallback progress, void* user, bool stopsCount) {
  constexpr uint32_t kMaximum = sizeof(T) == 1 ? 255 : 65535;
  const int width = KIMWidth(image), height = KIMHeight(image);
  MaskTables tables;
  if (!tables.Make(kMaximum, shadow, highlight, midTone)) return 0;
  const KimImageRef mask(KimCreateImageEx(width, height, 8 * static_cast<int>(sizeof(T)), 0, 1));
  if (!mask || !KIMGetBits(mask.Get())) return 0;
  const bool blurred = blur > 0;
  Phases phases{{progress, user, 0, blurred ? 3u : 2u}};
  const auto row = [](HIMAGE of, int y) {
    return reinterpret_cast<T*>(KIMGetBits(of) + static_cast<size_t>(y) * KIMGetScanBytes(of));
  };
  for (int y = 0; y < height; ++y) {
    if (phases.Report(y, height) && stopsCount) return 0;
    const T* p = row(image, y);
    T* m = row(mask.Get(), y);
    for (int x = 0; x < width; ++x) m[x] = MaskValue(p + 3 * x, maskType, kMaximum);
  }
  if (blurred) {
    phases.record.phaseIndex = 1;
    if (!KimGaussianBlur(mask.Get(), mask.Get(), blur, BlurReport, &phases)) return 0;
    if (phases.stopped) return 1;
  }
  phases.record.phaseIndex = blurred ? 2 : 1;
  const RoundingToNearest nearest;
  for (int y = 0; y < height; ++y) {
    if (phases.Report(y, height) && stopsCount) return 1;
    T* p = row(image, y);
    const T* m = row(mask.Get(), y);
    for (int x = 0; x < width; ++x, p += 3) {
      const uint32_t l = Luminance(p);
      if (l == 0) continue;
      const double level = l, under = m[x];
      const double top = kMaximum;
      const double o = l < (kMaximum + 1) / 2
                           ? std::trunc(2 * level * under / top + 0.5)
                           : std::max(0.0, std::trunc(top - (top - level) * 2 * (top - under) / top + 0.5));
      const double w = tables.weight[l];
      const double f = (o / level * w + (1 - w)) * tables.midTone[l];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<T>(std::clamp(std::nearbyint(p[c] * f), 0.0, double{kMaximum}));
    }
  }
  return 1;
}

int AIPContrastMask48(HIMAGE image, int shadow, int highlight, int maskType, double blur, double midTone,
                      KimProgressCallback progress, void* user) {
  if (KIMbpp(image) != 48 || !KIMGetBits(image)) return 0;
  return ContrastMaskOf<uint16_t>(image, shadow, highlight, maskType, blur, midTone, progress, user, true);
}

}  // namespace

int CAIPWorkImage::ContrastMask(int shadow, int highlight, int maskType, double blur, double midTone,
                                KimProgressCallback progress, void* user) {
  if (!image || IsSixteenBit()) return 0;
  return ContrastMaskOf<BYTE>(image, shadow, highlight, maskType, blur, midTone, progress, user, false);
}

int KimAIPContrastMask(HIMAGE image, int shadow, int highlight, int maskType, double blur, double midTone,
                       KimProgressCallback progress, void* user) {
  try {
    if (!image || !std::isfinite(midTone) || !std::isfinite(blur)) return 0;
    if (KIMbpp(image) == 48) {
      return AIPContrastMask48(image, shadow, highlight, maskType, blur, midTone, progress, user);
    }
    CAIPWorkImage work;
    if (!work.Attach(image, 0)) return 0;
    return work.ContrastMask(shadow, highlight, maskType, blur, midTone, progress, user);
  } catch (...) {
    return 0;
  }
}
