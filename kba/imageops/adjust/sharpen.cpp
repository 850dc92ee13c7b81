// SPDX-License-Identifier: GPL-3.0-or-later
// The 3 x 3 sharpen and blur corrections: one symmetric kernel whose strength the caller
// chooses, run over each channel by itself, or over the luminance alone with every pixel's
// channels scaled by its new to old luminance. Edges repeat the border rows and columns.
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>

#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/grey_palette.h"
#include "kba/kim/image_object.h"
#include "kba/kim_sharpen.h"

namespace {

// Amounts beyond this already push every sample of a contrast edge to its limit; larger ones
// would overflow the sums.
constexpr double kLargestAmount = 1e6;

// The kernel of strength a: corners -0.0249 a, edge neighbours -0.1079 a, centre 1 + 0.5312 a
// (the weights sum to 1, so flat areas keep their value).
struct AIPKernel3x3 {
  double corner = 0, edge = 0, centre = 1;

  explicit AIPKernel3x3(double amount)
      : corner(-0.0249 * amount), edge(-0.1079 * amount), centre(1 + 0.5312 * amount) {}

  void Into(std::array<double, 9>& nine) const {
    nine = {corner, edge, corner, edge, centre, edge, corner, edge, corner};
  }
  static AIPKernel3x3 From(const std::array<double, 9>& nine) {
    AIPKernel3x3 kernel(0);
    kernel.corner = nine[0], kernel.edge = nine[1], kernel.centre = nine[4];
    return kernel;
  }
};

// A plane of samples: `step` samples a pixel, rows `stride` bytes apart.
template <typename T>
struct Plane {
  const BYTE* bits;
  size_t stride;
  int width, height, step;
  const T* Row(int row) const {
    return reinterpret_cast<const T*>(bits + static_cast<size_t>(std::clamp(row, 0, height - 1)) * stride);
  }
};

template <typename T>
Plane<T> PlaneOf(HIMAGE image, int step) {
  return {KIMGetBits(image), static_cast<size_t>(KIMGetScanBytes(image)), KIMWidth(image), KIMHeight(image), step};
}

// The kernel sum at pixel x, sample c of the three rows (missing rows and columns repeat the
// border).
template <typename T>
double KernelSum(const T* up, const T* mid, const T* down, int x, int c, int width, int step, const AIPKernel3x3& k) {
  const int l = std::max(x - 1, 0) * step + c, m = x * step + c, r = std::min(x + 1, width - 1) * step + c;
  const double corners = static_cast<double>(up[l]) + up[r] + down[l] + down[r];
  const double edges = static_cast<double>(up[m]) + down[m] + mid[l] + mid[r];
  return k.corner * corners + k.edge * edges + k.centre * mid[m];
}

// Runs visit(row above, row, row below of the source, row of the image) for every memory row
// with a report (row, rows) before every 32nd; a negative answer stops.
template <typename T, typename Visit>
void EveryRow(const Plane<T>& source, HIMAGE image, KimProgressCallback progress, void* user, Visit visit) {
  const size_t stride = static_cast<size_t>(KIMGetScanBytes(image));
  const RoundingToNearest nearest;
  for (int row = 0; row < source.height; ++row) {
    if (row % 32 == 0 && progress && progress(row, source.height, user) < 0) return;
    visit(source.Row(row - 1), source.Row(row), source.Row(row + 1),
          reinterpret_cast<T*>(KIMGetBits(image) + row * stride));
  }
}

// Every sample of the image from a plain copy of it: 1, or 0 when the copy cannot be made.
template <typename T>
int ConvolveSamples(HIMAGE image, int step, const AIPKernel3x3& kernel, KimProgressCallback progress, void* user) {
  const KimImageRef copy(KimCreateImageFromEx(image, 1));
  if (!copy || !KIMGetBits(copy.Get())) return 0;
  const Plane<T> source = PlaneOf<T>(copy.Get(), step);
  const double maximum = sizeof(T) == 1 ? 255 : 65535;
  EveryRow(source, image, progress, user, [&](const T* up, const T* mid, const T* down, T* out) {
    for (int x = 0; x < source.width; ++x) {
      for (int c = 0; c < step; ++c) {
        const double sum = KernelSum(up, mid, down, x, c, source.width, step, kernel);
        out[x * step + c] = static_cast<T>(std::clamp(std::nearbyint(sum), 0.0, maximum));
      }
    }
  });
  return 1;
}

// The luminance pass over a grey plane of the image's luminance: each pixel brighter than the
// dark limit has its channels scaled by (new luminance / old) and fitted at the old luminance.
template <typename T, typename Fit>
void ConvolveLuminanceOf(HIMAGE image, HIMAGE grey, double darkLimit, const AIPKernel3x3& kernel,
                         KimProgressCallback progress, void* user, Fit fit) {
  const Plane<T> source = PlaneOf<T>(grey, 1);
  const double maximum = sizeof(T) == 1 ? 255 : 65535;
  EveryRow(source, image, progress, user, [&](const T* up, const T* mid, const T* down, T* out) {
    for (int x = 0; x < source.width; ++x, out += 3) {
      const double y = mid[x];
      if (y <= darkLimit) continue;
      const double f = std::clamp(KernelSum(up, mid, down, x, 0, source.width, 1, kernel), 0.0, maximum) / y;
      int r, g, b;
      fit(out[2] * f, out[1] * f, out[0] * f, y, r, g, b);
      out[2] = static_cast<T>(r), out[1] = static_cast<T>(g), out[0] = static_cast<T>(b);
    }
  });
}

bool TooSmall(HIMAGE image) { return KIMWidth(image) < 3 || KIMHeight(image) < 3; }

int AIPSharpenGrey(HIMAGE image, double amount, KimProgressCallback progress, void* user) {
  const int bits = KIMbpp(image);
  if ((bits == 8 && !KimIsGrey8(image)) || TooSmall(image)) return 0;
  const AIPKernel3x3 kernel(amount);
  return bits == 16 ? ConvolveSamples<uint16_t>(image, 1, kernel, progress, user)
                    : ConvolveSamples<BYTE>(image, 1, kernel, progress, user);
}

int AIPSharpen48(HIMAGE image, double amount, int mode, double threshold, KimProgressCallback progress, void* user) {
  if (TooSmall(image)) return 0;
  const double fraction = threshold >= 0 && threshold <= 1 ? threshold : 0.06;
  const AIPKernel3x3 kernel(amount);
  if (mode) return ConvolveSamples<uint16_t>(image, 3, kernel, progress, user);
  const KimImageRef luminance(KimAIPMakeLuminance16(image));
  if (!luminance) return 0;
  ConvolveLuminanceOf<uint16_t>(image, luminance.Get(), fraction * 65535, kernel, progress, user, AIPFitToGamut16);
  return 1;
}

int Sharpen(HIMAGE image, double amount, int mode, double threshold, KimProgressCallback progress, void* user) {
  if (!image || amount == 0 || std::isnan(amount)) return 0;
  amount = std::clamp(amount, -kLargestAmount, kLargestAmount);
  const int bits = KIMbpp(image);
  if (!KIMGetBits(image)) return 0;
  if (bits == 8 || bits == 16) return AIPSharpenGrey(image, amount, progress, user);
  if (bits == 48) return AIPSharpen48(image, amount, mode, threshold, progress, user);
  CAIPWorkImage work;
  if (!work.Attach(image, 0)) return 0;
  work.SetDarkFraction(threshold);
  if (TooSmall(image)) return 0;
  AIPKernel3x3(amount).Into(work.kernel);
  return mode ? work.ConvolveChannels(progress, user) : work.ConvolveLuminance(progress, user);
}

}  // namespace

int CAIPWorkImage::ConvolveChannels(KimProgressCallback progress, void* user) {
  return ConvolveSamples<BYTE>(image, 3, AIPKernel3x3::From(kernel), progress, user);
}

int CAIPWorkImage::ConvolveLuminance(KimProgressCallback progress, void* user) {
  if (!greyImage && !MakeGreyImage()) return 0;
  ConvolveLuminanceOf<BYTE>(image, greyImage, darkLimit, AIPKernel3x3::From(kernel), progress, user,
                            [this](double r, double g, double b, double y, int& outR, int& outG, int& outB) {
                              FitToGamut(r, g, b, y, outR, outG, outB);
                            });
  return 1;
}

int KimAIPSharpen(HIMAGE image, double amount, int mode, double threshold, KimProgressCallback progress, void* user) {
  try {
    return Sharpen(image, amount, mode, threshold, progress, user);
  } catch (...) {
    return 0;
  }
}

int KimAIPBlur(HIMAGE image, double amount, int mode, double threshold, KimProgressCallback progress, void* user) {
  return KimAIPSharpen(image, -amount, mode, threshold, progress, user);
}

int KimAIPSharpenAuto(HIMAGE image, double factor, int mode, double threshold, KimProgressCallback progress,
                      void* user) {
  if (!(factor > 0 && factor < 1)) return 0;
  const double r = 1 / factor;
  const double amount = r < 3 ? (r - 1) * 0.5 : r < 10 ? (r - 3) / 7 + 1 : 2;
  return KimAIPSharpen(image, amount, mode, threshold, progress, user);
}
