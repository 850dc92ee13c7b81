// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram exposure corrections: a per-level luminance gain (or one curve per channel)
// made once from the histogram, then one lookup and one gamut fit per pixel.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

#include "kba/imageops/adjust/work_image.h"
#include "kba/kim_exposure.h"

namespace {

// A 65,536-entry table between the 257 steps of a 256-entry one: v = 257 q + j.
template <typename Value>
std::unique_ptr<double[]> Widen(const AIPTable& levels, Value value) {
  std::unique_ptr<double[]> table(new (std::nothrow) double[65536]);
  if (!table) return table;
  for (int q = 0; q < 256; ++q) {
    // 257 * 255 is 65535, so the last step holds only j = 0. The value callbacks rely on that:
    // they read entry q + 1 only for j above 0 and so never reach entry 256.
    for (int j = 0; j < 257 && 257 * q + j < 65536; ++j) table[257 * q + j] = value(levels, q, j);
  }
  return table;
}

}  // namespace

// Replaces a 256-entry histogram by its curve, in place. A width below 1 gives the plain equalised
// level; a larger width fades the change out the further it would move a level.
int CAIPWorkImage::MakeSmoothCurve(double* table, int width) {
  if (!table) return 0;
  CumulateHistogram(table, 0);
  // Both values are read before the loop, which overwrites the table they come from.
  const double c = table[blackPoint];
  const double span = table[whitePoint] - c;
  for (int i = 0; i < 256; ++i) {
    // No pixel between the points leaves nothing to stretch: the identity.
    double value = i;
    if (span > 0) {
      const double e = (table[i] - c) * 255 / span;
      if (width < 1) {
        value = e;
      } else if (e != i) {
        // With width 20, a level of 100 and a target of 120 give h = exp(-0.5), about 0.61, and
        // the level moves to 112. A target of 200 gives an h near 0 and the level stays at 100.
        const double h = std::exp(-0.5 * ((e - i) / width) * ((e - i) / width));
        value = (1 - h) * i + h * e;
      }
    }
    // Levels outside the two points can land below 0 or above 255, hence the clamp.
    table[i] = std::clamp(std::trunc(value + 0.5), 0.0, 255.0);
  }
  return 1;
}

int CAIPWorkImage::ExposureByHistogram(int highlights, int shadows, int strength, int mode,
                                       KimProgressCallback progress, void* user) {
  if ((!highlights && !shadows) || !image) return 0;
  if (FindBlackWhite(0, 1) < 0) return 0;
  if (highlights && shadows) {
    toneWeight.fill(strength / 100.0);
  } else {
    SetToneWeights(strength, highlights, shadows);
  }
  // Mode 7 takes a logarithmic curve instead and leaves the histogram unsmoothed; mode 1 passes
  // width 0, which gives the full stretch.
  if (mode != 7) MakeSmoothCurve(histogram.get(), mode == 1 ? 0 : exposureLimit);
  AIPTable gain{};
  // Starts at 1 because the gain is divided by i.
  for (int i = 1; i < 256; ++i) {
    const double w = toneWeight[i];
    // In mode 7 at most a quarter of the logarithmic curve is mixed in: level 64 maps to about
    // 191.4 there, so full weight gives 0.25 * 191.4 + 0.75 * 64, about 95.9, and a gain of about
    // 1.5.
    const double level = mode == 7 ? (255 * std::log(i) / std::log(255.0)) * 0.25 * w + (1 - 0.25 * w) * i
                                   : (1 - w) * i + w * histogram[i];
    gain[i] = level / i;
  }
  if (!IsSixteenBit()) {
    const BYTE* greyBits = KIMGetBits(greyImage);
    const size_t greyStride = static_cast<size_t>(KIMGetScanBytes(greyImage));
    return ForEachRow(progress, user, [&](BYTE* row, int y) {
      // The grey rows run in the opposite order to the rows handed in here, so y is counted from
      // the other end.
      const BYTE* grey = greyBits + (height - 1 - y) * greyStride;
      for (uint32_t x = 0; x < width; ++x, row += 3) {
        const int l = grey[x];
        if (l <= darkLimit) continue;
        const double t = gain[l];
        int r, g, b;
        // The luminance to aim for is scaled by the same gain as the channels.
        FitToGamutHalfUp(row[2] * t, row[1] * t, row[0] * t, l * t, r, g, b);
        row[2] = static_cast<BYTE>(r), row[1] = static_cast<BYTE>(g), row[0] = static_cast<BYTE>(b);
      }
    });
  }
  // Gains are ratios, so they are interpolated without being scaled to the larger range.
  const auto table = Widen(gain, [](const AIPTable& g, int q, int j) {
    return j == 0 ? g[q] : ((257 - j) * g[q] + j * g[q + 1]) / 257;
  });
  if (!table) return 0;
  // The table index below comes from nearbyint, which depends on the rounding mode, so the mode is
  // set before the rows are processed.
  const RoundingToNearest nearest;
  return ForEachRow(progress, user, [&](BYTE* row, int) {
    auto* p = reinterpret_cast<uint16_t*>(row);
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      const double y = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
      const double t = table[static_cast<int>(std::nearbyint(y))];
      int r, g, b;
      AIPFitToGamut16(p[2] * t, p[1] * t, p[0] * t, t * y, r, g, b);
      p[2] = static_cast<uint16_t>(r), p[1] = static_cast<uint16_t>(g), p[0] = static_cast<uint16_t>(b);
    }
  });
}

int CAIPWorkImage::ExposureByChannels(int highlights, int shadows, int strength, int type,
                                      KimProgressCallback progress, void* user) {
  if ((!highlights && !shadows) || !image) return 0;
  const bool deep = IsSixteenBit();
  std::array<AIPTable, 3> curves{};  // red, green, blue
  ForEachRow(nullptr, nullptr, [&](BYTE* row, int) {
    for (uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Pixels are stored blue first, and 2 - c turns that into the red, green, blue order of
        // curves. Deep samples are counted by their high byte, so both depths share 256-entry
        // curves.
        const int value = deep ? reinterpret_cast<const uint16_t*>(row)[3 * x + 2 - c] >> 8 : row[3 * x + 2 - c];
        curves[c][value] += 1;
      }
    }
  });
  SetToneWeights(strength, highlights, shadows);
  const int savedBlack = blackPoint, savedWhite = whitePoint;
  // MakeSmoothCurve stretches between the two points; the channel curves need the whole range, and
  // the saved points return afterwards.
  blackPoint = 0, whitePoint = 255;
  for (auto& curve : curves) {
    // Samples at level 0 are dropped, so black areas carry no weight in the curve.
    curve[0] = 0;
    MakeSmoothCurve(curve.data(), type == 1 ? 0 : exposureLimitRGB);
  }
  blackPoint = savedBlack, whitePoint = savedWhite;
  if (!deep) {
    return ForEachRow(progress, user, [&](BYTE* row, int) {
      for (uint32_t x = 0; x < width; ++x, row += 3) {
        const double y = lumR[row[2]] + lumG[row[1]] + lumB[row[0]];
        const double f = toneWeight[static_cast<int>(y)];
        // A pixel without weight, or no brighter than the dark limit, keeps its bytes.
        if (!(f > 0) || y <= darkLimit) continue;
        int r, g, b;
        FitToGamutHalfUp(f * curves[0][row[2]] + (1 - f) * row[2], f * curves[1][row[1]] + (1 - f) * row[1],
                         f * curves[2][row[0]] + (1 - f) * row[0], y, r, g, b);
        row[2] = static_cast<BYTE>(r), row[1] = static_cast<BYTE>(g), row[0] = static_cast<BYTE>(b);
      }
    });
  }
  std::array<std::unique_ptr<double[]>, 3> tables;
  for (int c = 0; c < 3; ++c) {
    tables[c] = Widen(curves[c], [](const AIPTable& k, int q, int j) {
      // The factor 257 carries 8-bit levels to 16 bits, 255 becoming 65535. Between k[q] = 10 and
      // k[q + 1] = 12, j = 128 gives 129 * 10 + 128 * 12 = 2826.
      const double v = j == 0 ? 257 * k[q] : (257 - j) * k[q] + j * k[q + 1];
      return std::clamp(std::trunc(v + 0.5), 0.0, 65535.0);
    });
    if (!tables[c]) return 0;
  }
  const RoundingToNearest nearest;
  return ForEachRow(progress, user, [&](BYTE* row, int) {
    auto* p = reinterpret_cast<uint16_t*>(row);
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      const double y = 0.587 * p[1] + 0.299 * p[2] + 0.114 * p[0];
      // The tone weights have 256 entries, so the high byte of the luminance selects one: 51400
      // reads entry 200.
      const double f = toneWeight[static_cast<int>(y) >> 8];
      if (!(f > 0) || y <= darkLimit) continue;
      int r, g, b;
      AIPFitToGamut16(f * tables[0][p[2]] + (1 - f) * p[2], f * tables[1][p[1]] + (1 - f) * p[1],
                      f * tables[2][p[0]] + (1 - f) * p[0], y, r, g, b);
      p[2] = static_cast<uint16_t>(r), p[1] = static_cast<uint16_t>(g), p[0] = static_cast<uint16_t>(b);
    }
  });
}

int KimAIPEnhanceExposure(HIMAGE image, int highlights, int shadows, int strength, double darkFraction, int mode,
                          KimProgressCallback progress, void* user) {
  // Exceptions raised below, such as a failed allocation, end here as the answer 0.
  try {
    if (!highlights && !shadows) return 0;
    CAIPWorkImage work;
    if (!work.Attach(image, mode != 6)) return 0;
    work.SetDarkFraction(darkFraction);
    // If Analyze answers false, no curve is applied and the call still answers 1.
    if (mode == 6) return work.Analyze() ? work.ApplyAutoCurve(strength, highlights, shadows, -1, progress, user) : 1;
    return work.ExposureByHistogram(highlights, shadows, strength, mode, progress, user);
  } catch (...) {
    return 0;
  }
}

int KimAIPEnhanceExposureRGB(HIMAGE image, int highlights, int shadows, int strength, double darkFraction, int type,
                             KimProgressCallback progress, void* user) {
  try {
    CAIPWorkImage work;
    if (!work.Attach(image, 1)) return 0;
    work.SetDarkFraction(darkFraction);
    // The test that at least one tone range is chosen is made in ExposureByChannels, before it
    // counts.
    return work.ExposureByChannels(highlights, shadows, strength, type, progress, user);
  } catch (...) {
    return 0;
  }
}
