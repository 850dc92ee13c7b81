// SPDX-License-Identifier: GPL-3.0-or-later
// The 3 x 3 sharpen and blur corrections: one symmetric kernel whose strength the caller
// chooses, run over each channel by itself, or over the luminance alone with every pixel's
// channels scaled by its new to old luminance. Edges repeat the border rows and columns.
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <vector>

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
  BYTE* bits;
  size_t stride;
  int width, height, step;
  const T* Row(int row) const { return Written(std::clamp(row, 0, height - 1)); }
  T* Written(int row) const { return reinterpret_cast<T*>(bits + static_cast<size_t>(row) * stride); }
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

// The sum rounded to the nearest whole number, ties to even, and kept within 0..maximum. Adding
// and taking away 2^52 rounds as nearbyint does in the nearest mode, for every sum between 0 and
// the maximum, without a call the loops could not vectorise.
inline double Rounded(double sum, double maximum) {
  if (!(sum > 0)) return 0;
  if (sum >= maximum) return maximum;
  constexpr double kRounder = 4503599627370496.0;  // 2^52
  return (sum + kRounder) - kRounder;
}

// One row of samples, `step` a pixel: the two border columns through KernelSum, the columns
// between them with their neighbours at fixed distances. The integer sums of four samples are
// exact, so the kernel forms each sum as KernelSum does.
template <typename T, int Step>
void ConvolveRow(const T* up, const T* mid, const T* down, T* out, int width, const AIPKernel3x3& k) {
  const double maximum = sizeof(T) == 1 ? 255 : 65535;
  for (const int x : {0, width - 1}) {
    for (int c = 0; c < Step; ++c) {
      out[x * Step + c] = static_cast<T>(Rounded(KernelSum(up, mid, down, x, c, width, Step, k), maximum));
    }
  }
  for (int i = Step; i < (width - 1) * Step; ++i) {
    const int corners = up[i - Step] + up[i + Step] + down[i - Step] + down[i + Step];
    const int edges = up[i] + down[i] + mid[i - Step] + mid[i + Step];
    const double sum = k.corner * static_cast<double>(corners) + k.edge * static_cast<double>(edges) + k.centre * mid[i];
    out[i] = static_cast<T>(Rounded(sum, maximum));
  }
}

// Rows handed to the processors between two rounds of reports: a multiple of the report step.
constexpr int kRowsPerStrip = 256;

// Runs strip(first row, end row) over the memory rows in strips, with a report (row, rows) before
// every 32nd row; a negative answer ends the pass at that row. A strip's reports come first, on
// this thread; its rows up to the first negative answer then go to the strip.
template <typename Strip>
void EveryStrip(int height, KimProgressCallback progress, void* user, Strip strip) {
  for (int start = 0; start < height; start += kRowsPerStrip) {
    int end = std::min(height, start + kRowsPerStrip);
    bool goOn = true;
    for (int row = start; row < end && progress; row += 32) {
      if (progress(row, height, user) < 0) {
        end = row;
        goOn = false;
        break;
      }
    }
    if (end > start) strip(start, end);
    if (!goOn) return;
  }
}

// Runs row(y) for the rows start..end-1 on all processors (each row writes only itself), every
// thread rounding to nearest.
template <typename Row>
void ParallelRows(int start, int end, int width, Row row) {
#pragma omp parallel if (static_cast<int64_t>(end - start) * width >= 65536)
  {
    const RoundingToNearest nearest;
#pragma omp for schedule(static)
    for (int y = start; y < end; ++y) row(y);
  }
}

// The rows of a strip as they were before the pass wrote them, with the row above the strip
// (kept from the strip before, which has written it meanwhile) and the row below it; rows
// beyond the picture repeat its border rows.
template <typename T>
class OriginalRows {
 public:
  OriginalRows(const Plane<T>& picture)
      : picture_(picture),
        samples_(static_cast<size_t>(picture.width) * picture.step),
        rows_((kRowsPerStrip + 2) * samples_) {}

  void Take(int start, int end) {
    if (start == 0) Copy(picture_.Row(0), 0);
    else std::copy_n(Slot(end_ - start_), samples_, Slot(0));
    start_ = start, end_ = end;
    for (int row = start; row <= end; ++row) Copy(picture_.Row(row), row - start + 1);
  }
  // Row -1 .. end of the strip taken last.
  const T* Row(int row) const { return rows_.data() + static_cast<size_t>(row - start_ + 1) * samples_; }

 private:
  T* Slot(int index) { return rows_.data() + static_cast<size_t>(index) * samples_; }
  void Copy(const T* row, int index) { std::copy_n(row, samples_, Slot(index)); }

  Plane<T> picture_;
  size_t samples_;
  std::vector<T> rows_;
  int start_ = 0, end_ = 0;
};

// Every sample of the image from the original rows around it: 1.
template <typename T, int Step>
int ConvolveSamples(HIMAGE image, const AIPKernel3x3& kernel, KimProgressCallback progress, void* user) {
  const Plane<T> picture = PlaneOf<T>(image, Step);
  OriginalRows<T> original(picture);
  EveryStrip(picture.height, progress, user, [&](int start, int end) {
    original.Take(start, end);
    ParallelRows(start, end, picture.width, [&](int y) {
      ConvolveRow<T, Step>(original.Row(y - 1), original.Row(y), original.Row(y + 1),
                           picture.Written(y), picture.width, kernel);
    });
  });
  return 1;
}

// The luminance pass over a grey plane of the image's luminance: each pixel brighter than the
// dark limit has its channels scaled by (new luminance / old) and fitted at the old luminance.
template <typename T, typename Fit>
void ConvolveLuminanceOf(HIMAGE image, HIMAGE grey, double darkLimit, const AIPKernel3x3& kernel,
                         KimProgressCallback progress, void* user, Fit fit) {
  const Plane<T> source = PlaneOf<T>(grey, 1);
  const Plane<T> picture = PlaneOf<T>(image, 3);
  const double maximum = sizeof(T) == 1 ? 255 : 65535;
  EveryStrip(source.height, progress, user, [&](int start, int end) {
    ParallelRows(start, end, source.width, [&](int row) {
      const T *up = source.Row(row - 1), *mid = source.Row(row), *down = source.Row(row + 1);
      T* out = picture.Written(row);
      for (int x = 0; x < source.width; ++x, out += 3) {
        const double y = mid[x];
        if (y <= darkLimit) continue;
        const double f = std::clamp(KernelSum(up, mid, down, x, 0, source.width, 1, kernel), 0.0, maximum) / y;
        int r, g, b;
        fit(out[2] * f, out[1] * f, out[0] * f, y, r, g, b);
        out[2] = static_cast<T>(r), out[1] = static_cast<T>(g), out[0] = static_cast<T>(b);
      }
    });
  });
}

bool TooSmall(HIMAGE image) { return KIMWidth(image) < 3 || KIMHeight(image) < 3; }

int AIPSharpenGrey(HIMAGE image, double amount, KimProgressCallback progress, void* user) {
  const int bits = KIMbpp(image);
  if ((bits == 8 && !KimIsGrey8(image)) || TooSmall(image)) return 0;
  const AIPKernel3x3 kernel(amount);
  return bits == 16 ? ConvolveSamples<uint16_t, 1>(image, kernel, progress, user)
                    : ConvolveSamples<BYTE, 1>(image, kernel, progress, user);
}

int AIPSharpen48(HIMAGE image, double amount, int mode, double threshold, KimProgressCallback progress, void* user) {
  if (TooSmall(image)) return 0;
  const double fraction = threshold >= 0 && threshold <= 1 ? threshold : 0.06;
  const AIPKernel3x3 kernel(amount);
  if (mode) return ConvolveSamples<uint16_t, 3>(image, kernel, progress, user);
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
  return ConvolveSamples<BYTE, 3>(image, AIPKernel3x3::From(kernel), progress, user);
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
