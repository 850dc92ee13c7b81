// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/adjust/work_image.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kba/kim_settings.h"
#include "kba/runtime/last_error.h"

namespace {

// The 16-bit luminance of a 48-bit pixel (words blue, green, red), rounded by the current mode.
int Luminance16(const uint16_t* pixel) {
  // The weights add up to 1, so a grey pixel keeps its value.
  return static_cast<int>(std::nearbyint(0.587 * pixel[1] + 0.299 * pixel[2] + 0.114 * pixel[0]));
}

// The gamut fit shared by both depths: `round` turns a double into an integer.
template <typename Round>
void FitInto(double maximum, const double weights[3], const double colour[3], double y, int out[3], Round round,
             bool allAboveIsMaximum) {
  // The range test uses rounded values, so 255.4 still counts as inside 0..255 and the colour is
  // not refitted.
  const double rounded[3] = {static_cast<double>(round(colour[0])), static_cast<double>(round(colour[1])),
                             static_cast<double>(round(colour[2]))};
  const int above = (rounded[0] > maximum) + (rounded[1] > maximum) + (rounded[2] > maximum);
  if (above == 0) {
    for (int i = 0; i < 3; ++i) out[i] = std::max(0, static_cast<int>(rounded[i]));
    return;
  }
  int largest = rounded[1] > rounded[0] ? 1 : 0;
  if (rounded[2] > rounded[largest]) largest = 2;
  const double top = rounded[largest];
  // k is the weighted brightness of the colour once its largest component is scaled to 1. At k = 1
  // the division below would have a zero divisor.
  double k = weights[largest];
  for (int i = 0; i < 3; ++i) {
    if (i != largest) k += weights[i] * rounded[i] / top;
  }
  // Three equal components above the range have no hue to keep: they become white.
  if ((allAboveIsMaximum && above == 3) || k >= 1) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(maximum);
    return;
  }
  // Solves grey + (maximum - grey) * k = y, so the largest component lands on maximum and
  // brightness y is kept. For (300, 100, 100) with y 159.8 and weights 0.299, 0.587, 0.114: k is
  // 0.5327, grey 51.3, and the result (255, 119, 119).
  const double grey = (y - k * maximum) / (1 - k);
  const double scale = maximum - grey;
  for (int i = 0; i < 3; ++i) {
    const double value = i == largest ? grey + scale : grey + scale * rounded[i] / top;
    out[i] = std::clamp(static_cast<int>(round(value)), 0, static_cast<int>(maximum));
  }
}

constexpr double kWeights[3] = {0.299, 0.587, 0.114};

}  // namespace

// Holds the previous floating-point mode for the life of the object, so every way out of the scope
// restores it. The mode belongs to a thread, so each thread needs its own object.
RoundingToNearest::RoundingToNearest() : saved_(KimSetFPmodeToRounding()) {}
RoundingToNearest::~RoundingToNearest() { KimRestoreFPmode(saved_); }

CAIPWorkImage::CAIPWorkImage() {
  darkLimit = defaultDarkFraction * 256;
  // Products for all 8-bit values, so the luminance of a 24-bit pixel costs three lookups and two
  // additions.
  for (int i = 0; i < 256; ++i) {
    lumR[i] = i * weightR;
    lumG[i] = i * weightG;
    lumB[i] = i * weightB;
  }
}

bool CAIPWorkImage::IsSixteenBit() const { return KIMbpp(image) == 48; }

// Results derived from the previous image go first, even if the new one is then refused. After a
// refusal, image and its measures keep their earlier values.
int CAIPWorkImage::Attach(HIMAGE target, int allow48) {
  histogram.reset();
  KIMDeleteImage(greyImage);
  greyImage = 0;
  KbaSetLastError(0);
  const int depth = KIMbpp(target);
  if (!target || !(depth == 24 || (allow48 && depth == 48)) || !KIMGetBits(target)) return 0;
  image = target;
  width = static_cast<uint32_t>(KIMWidth(target));
  height = static_cast<uint32_t>(KIMHeight(target));
  pixelCount = static_cast<int32_t>(width * height);
  // These hold for 48-bit images too, because LuminanceBin reduces their luminance to 0..255.
  maxLevel = 255;
  levels = 256;
  bits = KIMGetBits(target);
  stride = static_cast<uint32_t>(KIMGetScanBytes(target));
  left = 0, right = static_cast<int32_t>(width) - 1, top = 0, bottom = static_cast<int32_t>(height) - 1;
  gainR = gainG = gainB = 1;
  return 1;
}

void CAIPWorkImage::FreeChannelTables() {
  channelR.reset();
  channelG.reset();
  channelB.reset();
}

// Deletes what the object made itself. The attached image belongs to the caller and is left alone.
void CAIPWorkImage::Free() {
  FreeChannelTables();
  histogram.reset();
  KIMDeleteImage(greyImage);
  greyImage = 0;
  KbaSetLastError(0);
}

// Pixels are stored blue, green, red. The 16-bit luminance loses its low byte (51200 goes to bin
// 200); the 8-bit one is rounded half up whatever the current mode.
int CAIPWorkImage::LuminanceBin(const BYTE* pixel, bool sixteenBit) const {
  if (sixteenBit) return Luminance16(reinterpret_cast<const uint16_t*>(pixel)) >> 8;
  return static_cast<int>(lumR[pixel[2]] + lumG[pixel[1]] + lumB[pixel[0]] + 0.5);
}

int CAIPWorkImage::BuildHistogram(int makeGrey) {
  // Also used for success: code 0 clears the last error. -3 means no image, -2 no memory for the
  // bins, -1 no grey image.
  const auto fail = [](int code) {
    KbaSetLastError(code);
    return code;
  };
  if (!image) return fail(-3);
  // The trailing parentheses zero the bins; without them the counts would start from garbage.
  histogram.reset(new (std::nothrow) double[levels]());
  if (!histogram) return fail(-2);
  const bool sixteenBit = IsSixteenBit();
  const int pixelBytes = sixteenBit ? 6 : 3;
  if (!makeGrey) {
    for (uint32_t row = 0; row < height; ++row) {
      const BYTE* pixel = MemoryRow(row);
      for (uint32_t x = 0; x < width; ++x, pixel += pixelBytes) histogram[LuminanceBin(pixel, sixteenBit)] += 1;
    }
    return fail(0);
  }
  if (!MakeGreyImage()) return fail(-1);
  // Clears and fills 256 bins for the 8-bit grey image, which is exactly what levels allocated.
  KimAIPHistogram16(greyImage, histogram.get());
  return fail(0);
}

// Replaces any earlier grey image, which this object owns. On failure greyImage is 0.
int CAIPWorkImage::MakeGreyImage() {
  KIMDeleteImage(greyImage);
  greyImage = KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), 8, 0, 1);
  if (!greyImage) return 0;
  // nearbyint below follows the current mode, so it is set to nearest for the whole loop.
  const RoundingToNearest nearest;
  BYTE* greyBits = KIMGetBits(greyImage);
  const size_t greyStride = static_cast<size_t>(KIMGetScanBytes(greyImage));
  const bool sixteenBit = IsSixteenBit();
  const int pixelBytes = sixteenBit ? 6 : 3;
  for (uint32_t row = 0; row < height; ++row) {
    const BYTE* pixel = MemoryRow(row);
    BYTE* grey = greyBits + row * greyStride;
    for (uint32_t x = 0; x < width; ++x, pixel += pixelBytes) {
      grey[x] = static_cast<BYTE>(sixteenBit ? LuminanceBin(pixel, true)
                                             : std::nearbyint(lumR[pixel[2]] + lumG[pixel[1]] + lumB[pixel[0]]));
    }
  }
  return 1;
}

int CAIPWorkImage::FindBlackWhite(int freeHistogram, int makeGrey) {
  // Usable points set beforehand win, and no histogram is built.
  if (pointsGiven && whitePoint >= 0 && blackPoint < 256 && whitePoint >= blackPoint) return 0;
  if (!image) {
    KbaSetLastError(-3);
    return -3;
  }
  // An existing histogram is reused as it is, so after changing pixels it must be reset for the
  // new ones to count.
  if (!histogram) {
    const int built = BuildHistogram(makeGrey);
    if (built < 0) return built;
  }
  // The number of pixels to clip at the dark end: 10,000 pixels with darkClip 0.01 give 100.
  const int64_t darkTarget = static_cast<int64_t>(pixelCount * darkClip + 0.5);
  int64_t count = 0;
  int bin = histogramStart;
  // Adds bins upwards until the target is met. The stop at maxLevel ends the loop even if the
  // target is never reached.
  for (;; ++bin) {
    count += static_cast<int64_t>(histogram[bin]);
    if (count >= darkTarget || bin == maxLevel) break;
  }
  blackPoint = bin + 1;
  const int64_t brightTarget = static_cast<int64_t>(pixelCount * brightClip + 0.5);
  count = 0;
  for (bin = maxLevel;; --bin) {
    count += static_cast<int64_t>(histogram[bin]);
    if (count >= brightTarget || bin == 0) break;
  }
  whitePoint = bin - 1;
  if (freeHistogram) histogram.reset();
  // A range narrower than minRange answers -1, but both points stay stored.
  const int result = whitePoint - blackPoint < minRange ? -1 : 0;
  KbaSetLastError(result);
  return result;
}

int CAIPWorkImage::CumulateHistogram(double* table, int count) {
  if (!table) return 0;
  // A count of 0 stands for all pixels of the image. Each entry becomes the share of pixels at or
  // below its level.
  const double divisor = count ? count : pixelCount;
  double sum = 0;
  for (int i = 0; i < 256; ++i) {
    sum += table[i];
    table[i] = sum / divisor;
  }
  return 1;
}

// Expects counts in table and leaves output levels there. Both points index it, so they must lie
// in 0..255. With shares 0.2 at blackPoint and 0.8 at whitePoint, a level at 0.5 maps to 0.3 * 255
// / 0.6 = 127.5; levels outside the points are clamped.
int CAIPWorkImage::MakeTransferCurve(double* table) {
  if (!table) return 0;
  CumulateHistogram(table, 0);
  const double base = table[blackPoint];
  const double span = table[whitePoint] - base;
  for (int i = 0; i < 256; ++i) {
    // No pixel between the points leaves nothing to stretch: the identity.
    const double value = span > 0 ? (table[i] - base) * 255 / span : i;
    table[i] = std::clamp(value, 0.0, 255.0);
  }
  return 1;
}

int AIPFindSegment(const double* table, double x) {
  int reached = 0;
  while (reached < 256 && !(table[reached] >= x)) ++reached;
  // Steps back over equal entries to the start of their run. For 0, 0, 10, 10, 20, ... and x = 15,
  // reached is 4 and the answer is 2. An x at or below the first entry gives 0.
  for (int i = reached - 1; i >= 1; --i) {
    if (table[i] != table[i - 1]) return i;
  }
  return 0;
}

void AIPMultiplyMatrix4x4(const double* a, const double* b, double* out) {
  // Computes b times a in row-major order. The local array lets out be the same matrix as a or b.
  double product[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += b[4 * i + k] * a[4 * k + j];
      product[4 * i + j] = sum;
    }
  }
  std::copy(product, product + 16, out);
}

int CAIPWorkImage::SetToneWeights(int percent, int highlights, int shadows) {
  const double w = percent / 100.0;
  for (int i = 0; i < 256; ++i) {
    // A parabola that is 0 at level 128 and w at level 0: with 50 percent, level 64 gets 4096 *
    // 0.5 / 16384 = 0.125.
    const double curved = (i - 128.0) * (i - 128.0) * w / 16384;
    const bool highHalf = i >= 128;
    // Both flags together give a flat weight; with neither, the parabola covers both halves. A
    // single flag keeps the parabola on its own half and zeroes the other.
    if (highlights && shadows) {
      toneWeight[i] = w;
    } else if (highlights) {
      toneWeight[i] = highHalf ? curved : 0;
    } else if (shadows) {
      toneWeight[i] = highHalf ? 0 : curved;
    } else {
      toneWeight[i] = curved;
    }
  }
  return 1;
}

void CAIPWorkImage::FitToGamut(double r, double g, double b, double y, int& outR, int& outG, int& outB) const {
  const double weights[3] = {weightR, weightG, weightB};
  const double colour[3] = {r, g, b};
  int out[3];
  // Rounds by the current mode, so callers wanting nearest must have set it. Three unequal
  // components above 255 are still fitted by hue unless k reaches 1.
  FitInto(255, weights, colour, y, out, [](double v) { return static_cast<int>(std::nearbyint(v)); }, false);
  outR = out[0], outG = out[1], outB = out[2];
}

void CAIPWorkImage::FitToGamutHalfUp(double r, double g, double b, double y, int& outR, int& outG, int& outB) const {
  const double weights[3] = {weightR, weightG, weightB};
  const double colour[3] = {r, g, b};
  int out[3];
  // Unlike FitToGamut this doesn't depend on the rounding mode: 2.5 becomes 3, where rounding to
  // nearest even gives 2.
  FitInto(255, weights, colour, y, out, [](double v) { return static_cast<int>(v + 0.5); }, false);
  outR = out[0], outG = out[1], outB = out[2];
}

void AIPFitToGamut16(double r, double g, double b, double y, int& outR, int& outG, int& outB) {
  const double colour[3] = {r, g, b};
  int out[3];
  // Here any colour with all three components above 65535 turns white, even when they differ.
  FitInto(65535, kWeights, colour, y, out, [](double v) { return static_cast<int>(std::nearbyint(v)); }, true);
  outR = out[0], outG = out[1], outB = out[2];
}

int KimAIPPhaseProgress(int done, int total, void* record) {
  const auto* phase = static_cast<const KimAIPProgressPhase*>(record);
  // Without a callback the answer is 0, which callers take as leave to go on.
  if (!phase || !phase->callback) return 0;
  // Places this phase within the whole: 50 of 100 in phase 1 of 2 is reported as 150 of 200.
  // Unsigned arithmetic makes large totals wrap instead of overflowing a signed int.
  const auto position = static_cast<int32_t>(static_cast<uint32_t>(done) + static_cast<uint32_t>(total) * phase->phaseIndex);
  const auto range = static_cast<int32_t>(static_cast<uint32_t>(total) * phase->phaseCount);
  return phase->callback(position, range, phase->userData);
}

// The caller owns the returned 16-bit image. 0 means the input wasn't 48-bit or the image could
// not be created.
HIMAGE KimAIPMakeLuminance16(HIMAGE image) {
  if (KIMbpp(image) != 48) return 0;
  const int width = KIMWidth(image), height = KIMHeight(image);
  const HIMAGE grey = KimCreateImageEx(width, height, 16, 0, 1);
  if (!grey) return 0;
  // Each row of the grey image reads only its own row of the picture; every thread rounds to
  // nearest, whatever mode it had.
#pragma omp parallel if (static_cast<int64_t>(width) * height >= 65536)
  {
    const RoundingToNearest nearest;
#pragma omp for schedule(static)
    for (int row = 0; row < height; ++row) {
      const auto* pixel =
          reinterpret_cast<const uint16_t*>(KIMGetBits(image) + static_cast<size_t>(row) * KIMGetScanBytes(image));
      auto* out = reinterpret_cast<uint16_t*>(KIMGetBits(grey) + static_cast<size_t>(row) * KIMGetScanBytes(grey));
      for (int x = 0; x < width; ++x, pixel += 3) out[x] = static_cast<uint16_t>(std::clamp(Luminance16(pixel), 0, 65535));
    }
  }
  return grey;
}

void KimAIPHistogram16(HIMAGE grey, double* bins) {
  const int depth = KIMbpp(grey);
  if (!bins || (depth != 8 && depth != 16)) return;
  // bins must have room for 256 doubles at 8 bits and 65536 at 16. Earlier counts are cleared, not
  // added to.
  std::fill(bins, bins + (size_t{1} << depth), 0.0);
  const int width = KIMWidth(grey), height = KIMHeight(grey);
  for (int row = 0; row < height; ++row) {
    const BYTE* line = KIMGetBits(grey) + static_cast<size_t>(row) * KIMGetScanBytes(grey);
    for (int x = 0; x < width; ++x) {
      bins[depth == 16 ? reinterpret_cast<const uint16_t*>(line)[x] : line[x]] += 1;
    }
  }
}
