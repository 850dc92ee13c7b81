// SPDX-License-Identifier: GPL-3.0-or-later
// Histogram equalisation (of the luminance in place, of each channel in place, and into a
// destination per channel or by a luminance gain), the two fixed contrast curves and the grey
// conversion of 24-bit images.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "kba/imageops/adjust/work_image.h"
#include "kba/kim_equalize.h"

namespace {

// Each image's own rows, at the depth of Sample.
template <typename Sample>
Sample* RowOf(HIMAGE image, int row) {
  // The row offset is worked out in 64 bits, so row times stride cannot overflow an int on a large
  // image.
  return reinterpret_cast<Sample*>(KIMGetBits(image) + static_cast<int64_t>(row) * KIMGetScanBytes(image));
}

// The sample size picks the level count, so the curve tables, the cap and the counting loops agree
// on one number for both depths.
template <typename Sample>
constexpr int kLevels = sizeof(Sample) == 1 ? 256 : 65536;

// Rounded to nearest and at most the top level (the values are never negative).
template <typename Sample>
Sample Capped(double value) {
  // nearbyint follows the current rounding mode; with ties to even, 2.5 becomes 2 and 3.5 becomes
  // 4.
  return static_cast<Sample>(std::min(std::max(std::nearbyint(value), 0.0), double(kLevels<Sample> - 1)));
}

// The weights add up to 1, so the result stays between 0 and the top level and can index a table
// of kLevels entries. Counting and applying must both use this function, or a pixel would look up
// a level that was never counted.
template <typename Sample>
int LuminanceLevel(const Sample* bgr) {
  return static_cast<int>(std::nearbyint(0.587 * bgr[1] + 0.299 * bgr[2] + 0.114 * bgr[0]));
}

using Table = std::unique_ptr<double[]>;

// The empty parentheses zero the array, which the counting loops rely on. Without memory the table
// is null, and the callers test for that.
Table NewTable(int count) { return Table(new (std::nothrow) double[count]()); }

// One histogram per channel (blue, green, red) made into its curve; false without memory.
template <typename Sample>
bool AIPCountChannels(HIMAGE source, Table (&curves)[3]) {
  for (Table& curve : curves) {
    curve = NewTable(kLevels<Sample>);
    if (!curve) return false;
  }
  const int width = KIMWidth(source), height = KIMHeight(source);
  for (int y = 0; y < height; ++y) {
    const Sample* p = RowOf<Sample>(source, y);
    for (int x = 0; x < width; ++x, p += 3) {
      for (int c = 0; c < 3; ++c) curves[c][p[c]] += 1;
    }
  }
  // The final 0 asks for output levels rather than gains, since AIPApplyChannelCurves stores the
  // looked-up value itself.
  for (Table& curve : curves) AIPEqualizationCurve(curve.get(), kLevels<Sample>, width * height, 0);
  return true;
}

// Samples lie blue, green, red, so x % 3 names the curve. Each sample is read before its place is
// written, so source and destination may be the same image.
template <typename Sample>
void AIPApplyChannelCurves(HIMAGE source, HIMAGE destination, const Table (&curves)[3]) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  for (int y = 0; y < height; ++y) {
    const Sample* in = RowOf<Sample>(source, y);
    Sample* out = RowOf<Sample>(destination, y);
    for (int x = 0; x < 3 * width; ++x) out[x] = Capped<Sample>(curves[x % 3][in[x]]);
  }
}

template <typename Sample>
bool AIPCountLuminance(HIMAGE source, Table& gains) {
  gains = NewTable(kLevels<Sample>);
  if (!gains) return false;
  const int width = KIMWidth(source), height = KIMHeight(source);
  for (int y = 0; y < height; ++y) {
    const Sample* p = RowOf<Sample>(source, y);
    for (int x = 0; x < width; ++x, p += 3) gains[LuminanceLevel(p)] += 1;
  }
  // The final 1 asks for gains: new level over old level, ready to multiply all three channels.
  AIPEqualizationCurve(gains.get(), kLevels<Sample>, width * height, 1);
  return true;
}

// One gain for three channels keeps their ratios until Capped cuts one off. Blue 50, green 100,
// red 200 has luminance level 124; a gain of 1.5 there gives 75, 150 and 255, the red having been
// cut from 300.
template <typename Sample>
void AIPApplyLuminanceGain(HIMAGE source, HIMAGE destination, const Table& gains) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  for (int y = 0; y < height; ++y) {
    const Sample* in = RowOf<Sample>(source, y);
    Sample* out = RowOf<Sample>(destination, y);
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
      const double gain = gains[LuminanceLevel(in)];
      for (int c = 0; c < 3; ++c) out[c] = Capped<Sample>(in[c] * gain);
    }
  }
}

// Counting finishes before the first pixel is written, which in-place use depends on. If a table
// cannot be allocated, the destination is left unwritten.
template <typename Sample>
void Equalize(HIMAGE source, HIMAGE destination, int perChannel) {
  if (perChannel) {
    Table curves[3];
    if (AIPCountChannels<Sample>(source, curves)) AIPApplyChannelCurves<Sample>(source, destination, curves);
    return;
  }
  Table gains;
  if (AIPCountLuminance<Sample>(source, gains)) AIPApplyLuminanceGain<Sample>(source, destination, gains);
}

// The channel histograms of a bound image, blue, green, red.
void CountChannels24(const CAIPWorkImage& work, AIPTable (&histograms)[3]) {
  // Cleared here, so the caller may hand over uninitialised tables.
  for (AIPTable& h : histograms) h.fill(0);
  for (uint32_t row = 0; row < work.height; ++row) {
    const BYTE* p = work.MemoryRow(row);
    for (uint32_t x = 0; x < work.width; ++x, p += 3) {
      for (int c = 0; c < 3; ++c) histograms[c][p[c]] += 1;
    }
  }
}

int ChangeContrast(HIMAGE image, int highlights, int shadows, int strength, int decrease) {
  if (!image || KIMbpp(image) != 24) return 0;
  CAIPWorkImage work;
  if (!work.Attach(image, 0)) return 0;
  return work.AdjustContrast(highlights, shadows, strength, decrease);
}

}  // namespace

// Turns the counts in table, in place, into a curve that sends the lowest occupied level to 0 and
// the highest to count - 1. With four pixels at levels 100, 150, 150 and 200 the running shares
// are 0.25, 0.75 and 1, so 150 becomes (0.75 - 0.25) * 255 / 0.75 = 170; with perLevel it becomes
// the gain 170 / 150.
void AIPEqualizationCurve(double* table, int count, int total, int perLevel) {
  int first = 0;
  if (table[0] == 0) {
    // The start value holds when only the top level is occupied: the running sum at count - 2 is
    // then 0, the span is 1 and the top level maps to itself.
    first = count - 2;
    for (int k = 1; k <= count - 2; ++k) {
      if (table[k] != 0) {
        first = k;
        break;
      }
    }
  }
  int last = count - 1;
  if (table[count - 1] == 0) {
    // If only level 0 is occupied, last stays 1, where the running sum equals that of level 0; the
    // span is then 0 and the branch for a flat image takes over.
    last = 1;
    for (int k = count - 2; k >= 1; --k) {
      if (table[k] != 0) {
        last = k;
        break;
      }
    }
  }
  // Both ends must be found before this loop, because it overwrites the counts with running
  // shares.
  double sum = 0;
  for (int k = 0; k < count; ++k) {
    sum += table[k];
    table[k] = sum / total;
  }
  const double base = table[first], span = table[last] - base;
  // All pixels on one level give no curve to stretch: that level and every other stays put.
  if (!(span > 0)) {
    for (int k = 0; k < count; ++k) table[k] = perLevel ? 1 : k;
    return;
  }
  const double scale = (count - 1) / span;
  for (int k = 0; k < count; ++k) {
    // Levels below first have a share below base and would come out negative, so they are held at
    // 0.
    const double level = std::max(0.0, (table[k] - base) * scale);
    // Level 0 has no gain to divide out; black stays black whatever it is multiplied by.
    table[k] = !perLevel ? level : k == 0 ? 0 : level / k;
  }
}

int CAIPWorkImage::EqualizeLuminance(int highlights, int shadows, int strength) {
  if (!image || (!highlights && !shadows)) return 0;
  // A negative answer ends the call before any pixel has changed.
  if (FindBlackWhite(0, 0) < 0) return 0;
  if (highlights && shadows) {
    toneWeight.fill(strength / 100.0);
  } else {
    SetToneWeights(strength, highlights, shadows);
  }
  double* c = histogram.get();
  MakeTransferCurve(c);
  for (uint32_t row = 0; row < height; ++row) {
    BYTE* p = MemoryRow(row);
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      const double y = lumR[p[2]] + lumG[p[1]] + lumB[p[0]];
      const double t = toneWeight[static_cast<int>(y)];
      // Requiring y above darkLimit also protects the division by y below, as long as darkLimit is
      // not negative; KimAIPEqualizeHistogram sets it to 0.
      if (!(t > 0 && y > darkLimit)) continue;
      // The curve is read between its two neighbouring levels: for y = 100.4 with c[100] = 120 and
      // c[101] = 122, v is 120.8. A whole y makes low and high equal, so y = 255 does not read
      // past the table.
      const int low = static_cast<int>(std::floor(y)), high = static_cast<int>(std::ceil(y));
      const double v = c[low] + (y - low) * (c[high] - c[low]);
      const double q = (v * t + (1 - t) * y) / y;
      for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<BYTE>(std::clamp(std::trunc(p[ch] * q + 0.5), 0.0, 255.0));
    }
  }
  return 1;
}

int CAIPWorkImage::AdjustContrast(int highlights, int shadows, int strength, int decrease) {
  if (highlights && shadows) {
    toneWeight.fill(strength / 100.0);
  } else {
    SetToneWeights(strength, highlights, shadows);
  }
  // Entry 0 keeps its initial 0, as the loop starts at 1.
  std::array<BYTE, 256> map{};
  for (int i = 1; i < 256; ++i) {
    double h = 0;
    if (!decrease) {
      // A fourth power pushes levels away from the middle: 64 goes to 8 and 192 to about 247.5.
      // The tiny lower bound keeps the base of the power positive at i = 255.
      h = i < 128 ? 128 * std::pow(i / 128.0, 4) : 255 - 128 * std::pow(std::max(1e-13, (255 - i) / 128.0), 4);
      h = std::clamp(h, 0.0, 255.0);
    } else {
      // Here the dark half is lifted towards the middle: 64 goes to 111.
      h = i < 128 ? 128 * std::pow(i / 128.0, 0.2) : 255 - 128 * std::pow(std::max(1e-13, 255.0 - i) / 128, 0.8);
      h = std::clamp(std::trunc(h + 0.5), 0.0, 255.0);
    }
    const double w = toneWeight[i];
    // The weight blends old and new level: at weight 0.5, level 64 with h = 8 becomes 36.
    map[i] = static_cast<BYTE>(std::clamp(std::trunc((1 - w) * i + w * h + 0.5), 0.0, 255.0));
  }
  // Mapped values lie in range, where the gamut fit keeps them as they are.
  for (uint32_t row = 0; row < height; ++row) {
    BYTE* p = MemoryRow(row);
    for (uint32_t x = 0; x < 3 * width; ++x) p[x] = map[p[x]];
  }
  return 1;
}

int KimAIPEqualizeHistogram(HIMAGE image, int highlights, int shadows, int strength) {
  if (!highlights && !shadows) return 0;
  CAIPWorkImage work;
  if (!work.Attach(image, 0)) return 0;
  work.darkLimit = 0;
  return work.EqualizeLuminance(highlights, shadows, strength);
}

int KimAIPEqualizeHistogramRGB(HIMAGE image, int strength) {
  CAIPWorkImage work;
  if (!work.Attach(image, 0)) return 0;
  work.darkLimit = 0;
  AIPTable curves[3];
  // The histograms must be taken before the pixel loop, which rewrites the same rows.
  CountChannels24(work, curves);
  work.toneWeight.fill(strength / 100.0);
  const int black = work.blackPoint, white = work.whitePoint;
  // The points are opened to the full range only while the three channel curves are made, then put
  // back.
  work.blackPoint = 0, work.whitePoint = 255;
  for (AIPTable& curve : curves) work.MakeTransferCurve(curve.data());
  work.blackPoint = black, work.whitePoint = white;
  for (uint32_t row = 0; row < work.height; ++row) {
    BYTE* p = work.MemoryRow(row);
    for (uint32_t x = 0; x < work.width; ++x, p += 3) {
      const double y = work.lumR[p[2]] + work.lumG[p[1]] + work.lumB[p[0]];
      const double f = work.toneWeight[static_cast<int>(y)];
      if (!(f > 0 && y > 0)) continue;
      int r = 0, g = 0, b = 0;
      // The curves are ordered blue, green, red, so red reads curves[2]. At strength 50 a red of
      // 100 whose curve value is 140 enters the gamut fit as 120, together with the pixel's old
      // luminance y.
      work.FitToGamutHalfUp(f * curves[2][p[2]] + (1 - f) * p[2], f * curves[1][p[1]] + (1 - f) * p[1],
                            f * curves[0][p[0]] + (1 - f) * p[0], y, r, g, b);
      p[0] = static_cast<BYTE>(b), p[1] = static_cast<BYTE>(g), p[2] = static_cast<BYTE>(r);
    }
  }
  return 1;
}

void KimAIPxEqualizeHistogram(HIMAGE source, HIMAGE destination, int perChannel) {
  if (!source || !destination || !KIMGetBits(source) || !KIMGetBits(destination)) return;
  const int bits = KIMbpp(source);
  // The loops take their size from the source and walk both images with it, so depth, width and
  // height must match; otherwise the destination is left alone.
  if (bits != KIMbpp(destination) || (bits != 24 && bits != 48) || KIMWidth(source) != KIMWidth(destination) ||
      KIMHeight(source) != KIMHeight(destination)) {
    return;
  }
  if (bits == 24) {
    Equalize<uint8_t>(source, destination, perChannel);
  } else {
    Equalize<uint16_t>(source, destination, perChannel);
  }
}

int KimAIPIncreaseContrast(HIMAGE image, int highlights, int shadows, int strength) {
  return ChangeContrast(image, highlights, shadows, strength, 0);
}

int KimAIPDecreaseContrast(HIMAGE image, int highlights, int shadows, int strength) {
  return ChangeContrast(image, highlights, shadows, strength, 1);
}

int KimAIPMakeGrey24(HIMAGE image) {
  CAIPWorkImage work;
  if (!work.Attach(image, 0)) return 0;
  for (uint32_t row = 0; row < work.height; ++row) {
    BYTE* p = work.MemoryRow(row);
    for (uint32_t x = 0; x < work.width; ++x, p += 3) {
      // The sum is formed from the three old bytes before the chained assignment overwrites them.
      p[0] = p[1] = p[2] = static_cast<BYTE>(std::trunc(work.lumR[p[2]] + work.lumG[p[1]] + work.lumB[p[0]] + 0.5));
    }
  }
  return 1;
}
