// SPDX-License-Identifier: GPL-3.0-or-later
// The one-click enhancement: one analysis of the image (tonal range, median, how the tones sit
// against an even spread, the colour cast of the bright pixels) classifies it twice; a colour
// matrix chosen by the cast class and a 256-level tone curve chosen by the tone class follow.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/kim/batch_resize.h"
#include "kba/kim/image_object.h"
#include "kba/kim_exposure.h"
#include "kba/kim_icm.h"

namespace {

constexpr int kSmallestSide = 24;
constexpr double kTiny = 1e-13;

// The analysis runs on a copy fitted into 320 x 240 when the image exceeds 640 x 480; 0 keeps
// the image itself (also when the copy cannot be made).
HIMAGE ReducedCopy(HIMAGE image) {
  if (KIMWidth(image) <= 640 && KIMHeight(image) <= 480) return 0;
  uint32_t width = 320, height = 240;
  if (!KimConvertResize(image, 0, width, height, 1, 1, 0, 0)) return 0;
  KimImageRef copy(KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), KIMbpp(image), 0, 1));
  if (!copy || !KimConvertResize(image, copy.Get(), width, height, 1, 1, 0, 0)) return 0;
  return copy.Detach();
}

// visit(memory row, picture row) for every row from the top with a report (picture row,
// height) before every 32nd row whose answer is not looked at.
template <typename Visit>
void ForEachRowToEnd(const CAIPWorkImage& work, KimProgressCallback progress, void* user, Visit visit) {
  const int rows = static_cast<int>(work.height);
  for (int y = 0; y < rows; ++y) {
    if (y % 32 == 0 && progress) progress(y, rows, user);
    visit(work.MemoryRow(work.height - 1 - y), y);
  }
}

// The four histograms of the analysis and the pixels they counted.
struct AnalysisCounts {
  AIPTable luminance{}, channels{}, chromaX{}, chromaY{};
  int pixels = 0, bright = 0;
};

AnalysisCounts CountPixels(HIMAGE image) {
  AnalysisCounts counts;
  const bool deep = KIMbpp(image) == 48;
  const int width = KIMWidth(image), height = KIMHeight(image);
  const RoundingToNearest nearest;
  for (int row = 0; row < height; ++row) {
    const BYTE* line = KIMGetBits(image) + static_cast<size_t>(row) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      const auto sample = [&](int c) {
        return deep ? reinterpret_cast<const uint16_t*>(line)[3 * x + c] >> 8 : line[3 * x + c];
      };
      const int b = sample(0), g = sample(1), r = sample(2);
      const double y = 0.212671 * r + 0.71516 * g + 0.072169 * b;
      counts.luminance[static_cast<int>(std::nearbyint(y))] += 1;
      counts.channels[r] += 1, counts.channels[g] += 1, counts.channels[b] += 1;
      if (y < 12) continue;
      const double xx = 0.412453 * r + 0.35758 * g + 0.180423 * b;
      const double z = 0.019334 * r + 0.119193 * g + 0.950227 * b;
      const double sum = xx + y + z;
      counts.chromaX[static_cast<int>(std::nearbyint(255 * (sum ? xx / sum : 0)))] += 1;
      counts.chromaY[static_cast<int>(std::nearbyint(255 * (sum ? y / sum : 0)))] += 1;
      ++counts.bright;
    }
  }
  counts.pixels = width * height;
  return counts;
}

// Red, green and blue of the chromaticity (x, y) at unit luminance, each at least 0.01.
void CastGains(double x, double y, AIPAnalysis& analysis) {
  const double a = x / y, c = (1 - x - y) / y;
  const auto gain = [](double value) { return std::max(value, 0.01); };
  analysis.castGainR = gain(3.0651f * a - 1.3942f - 0.4761f * c);
  analysis.castGainG = gain(1.8755f - 0.969f * a + 0.0415f * c);
  analysis.castGainB = gain(0.0679f * a - 0.229f + 1.0698f * c);
}

int SceneClass(const AIPAnalysis& analysis) {
  const double r = analysis.castGainR, g = analysis.castGainG, b = analysis.castGainB;
  const double lo = std::min({r, g, b}), hi = std::max({r, g, b});
  const double md = lo < g && g < hi ? g : lo < b && b < hi ? b : r;
  if (r > 1 && g > b && b < 1) return r / b > 8 ? 16 : 2;
  if (r < 1 && g > 1 && b < 1 && hi - lo > 0.25) return 1;
  if (hi / md > 2 && hi > 2) return 8;
  if (hi - lo < 1) return 4;
  return 255;
}

// Saturation, channel factors and diagonal terms of the cast matrix of one class.
struct CastTerms {
  double saturation = 1;
  std::array<double, 3> factor{1, 1, 1}, diagonal{1, 1, 1};
};

// Inverse gains moved towards 1 by the least of their distances from 1 (class 4).
CastTerms NeutralTerms(std::array<double, 3> inverse, double lo, double hi, double wsum) {
  const double md = lo < inverse[1] && inverse[1] < hi ? inverse[1] : lo < inverse[2] && inverse[2] < hi ? inverse[2]
                                                                                                         : inverse[0];
  double a = std::min({std::abs(inverse[0] - 1), std::abs(inverse[1] - 1), std::abs(inverse[2] - 1)});
  if (a > 0 && a < 0.05 && inverse[1] > 1 && inverse[0] < 1 && inverse[2] < 1) a = a * a / 0.05;
  double spread = 0;
  for (double& i : inverse) {
    i = i > 1 ? i - a : i + a;
    spread += std::abs(i - md);
  }
  const double c = std::clamp(spread, 0.1, 1.0);
  const double w = std::min(std::max(lo - wsum, 0.5) * (1 - c), 1.0);
  CastTerms terms;
  terms.saturation = std::max(w, 0.95);
  for (int x = 0; x < 3; ++x) {
    terms.factor[x] = 1 + w * (inverse[x] - 1);
    terms.diagonal[x] = std::min(terms.factor[x], 1.0);
  }
  return terms;
}

// The weakest channel pulled towards 1 by q, the others by 0.8 q (class 8).
CastTerms StrongCastTerms(std::array<double, 3> inverse, double lo, double hi) {
  const double q = std::clamp((1 / hi + lo) / 2, 0.2, 1.0);
  const auto pull = [&](int weakest) {
    for (int x = 0; x < 3; ++x) inverse[x] = 1 + (x == weakest ? q : 0.8 * q) * (inverse[x] - 1);
  };
  for (const int channel : {2, 0, 1}) {
    if (inverse[channel] == lo) pull(channel);
  }
  CastTerms terms;
  terms.saturation = std::max(q, 0.5);
  for (int x = 0; x < 3; ++x) {
    terms.factor[x] = 1 + 0.35 * (inverse[x] - 1);
    terms.diagonal[x] = std::min(terms.factor[x], (terms.saturation + 1) / 2);
  }
  return terms;
}

// The terms for the scene class; false for a class that gets no matrix. The colour enhancement
// moves green and blue alike for class 2 and keeps red's factor at 0.85 or more.
bool CastTermsOf(const CAIPWorkImage& work, bool colourEnhancement, CastTerms& terms) {
  const AIPAnalysis& analysis = work.analysis;
  const std::array<double, 3> inverse{std::min(1 / analysis.castGainR, 8.0), std::min(1 / analysis.castGainG, 8.0),
                                      std::min(1 / analysis.castGainB, 8.0)};
  const double wsum = work.weightR * inverse[0] + work.weightG * inverse[1] + work.weightB * inverse[2];
  const double lo = std::min({inverse[0], inverse[1], inverse[2]});
  const double hi = std::max({inverse[0], inverse[1], inverse[2]});
  const auto scaled = [&](double h, std::array<double, 3> shares) {
    terms.saturation = std::max(h, 0.8);
    for (int x = 0; x < 3; ++x) terms.factor[x] = 1 + shares[x] * h * (inverse[x] - 1);
    terms.diagonal.fill(terms.saturation);
  };
  switch (analysis.sceneClass) {
    case 1:
      terms.saturation = std::clamp(lo - wsum / 3, 0.4, 1.0);
      for (int x = 0; x < 3; ++x) terms.factor[x] = 1 + 0.05 * (inverse[x] - 1);
      terms.diagonal.fill(terms.saturation);
      return true;
    case 2:
      if (!colourEnhancement) {
        scaled(std::clamp(lo - wsum, 0.7, 1.0), {1, 0.85, 0.65});
        return true;
      }
      scaled(std::clamp(lo - wsum, 0.7, 1.0), {1, 0.65, 0.65});
      terms.factor[0] = std::max(terms.factor[0], 0.85);
      return true;
    case 16: scaled(std::clamp(lo - wsum, 0.5, 1.0), {0.5, 0.1, 0.2}); return true;
    case 4: terms = NeutralTerms(inverse, lo, hi, wsum); return true;
    case 8: terms = StrongCastTerms(inverse, lo, hi); return true;
    default: return false;
  }
}

// Rows of the matrix, (R', G', B', 1) = (R, G, B, 1) x M.
std::array<double, 16> CastMatrix(const CastTerms& terms) {
  const double t = 1 - terms.saturation;
  const double share[3] = {0.3086 * t, 0.6094 * t, 0.082 * t};
  std::array<double, 16> m{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) m[4 * row + column] = share[row];
    m[5 * row] = (share[row] + terms.diagonal[row]) * terms.factor[row];
  }
  m[15] = 1;
  return m;
}

// The curve of one tone class at level e (1..254) before the tone weight W is applied; what
// `Bend` gives is mixed with the identity by the class itself.
struct CurveShape {
  double lo, scale, exponentU, deviations;
  const AIPAnalysis* analysis;

  // The stretched power (e - lo) / 255 raised to p, in levels.
  double Stretched(int e, double p) const { return std::pow(std::max(kTiny, (e - lo) / 255), p) * 255 * scale; }
  // An S-bend of strength k around 128 of a level.
  static double SBend(double v, double k) {
    return v < 128 ? 128 * std::pow(v / 128, k) : 255 - 128 * std::pow(std::max(kTiny, (255 - v) / 128), k);
  }

  double Level(int e, double w) const {
    const double a = std::max(0.0, (e - lo) * scale);
    const double z = AIPGaussianBlend(255 * analysis->cumulativeLuminance[e], e, 64);
    const double logLift = std::log(e) / std::log(255.0);
    switch (analysis->toneClass) {
      case 2: {
        const double u = std::clamp(exponentU, 0.6, 0.9);
        const double v = 0.1 * (1 - u);
        const double bent = SBend(Stretched(e, u), 1.2);
        const double mixed = std::clamp(0.15 * z + 255 * v * logLift + 0.65 * bent + (0.2 - v) * a, 0.0, 255.0);
        return (1 - w) * e + w * mixed;
      }
      case 4: {
        const double u = std::clamp(exponentU, 0.85, 1.15);
        const double bend = std::clamp(1 - deviations / 64, 0.5, 0.9);
        const double v = (e - lo) * scale;
        const double shaped = v < 0     ? 0
                              : v < 128 ? 128 * std::pow(v / 128, bend)
                                        : 255 - 128 * std::pow(std::max(kTiny, 255 - v) / 128, 1 - (1 - bend) / 4);
        return (1 - w) * e + w * 255 * std::pow(std::max(kTiny, shaped / 255), u);
      }
      case 16: {
        const double g = std::clamp(std::pow(std::max(exponentU, 0.75), 1.2), 0.55, 1.15);
        const double bent = std::clamp(SBend(Stretched(e, g), 1.25), 0.0, 255.0);
        return (17.85 * logLift + 0.93 * bent) * w + (1 - w) * e;
      }
      default: {
        const double u = std::clamp(exponentU, 1.1, 1.5);
        return (1 - w) * a + w * (0.7 * Stretched(e, u) + 0.2 * a + 0.1 * z);
      }
    }
  }
};

}  // namespace

double AIPGaussianBlend(double proposed, double current, double width) {
  if (proposed == current) return current;
  const double d = width == 0 ? 0 : std::exp(-0.5 * ((proposed - current) / width) * ((proposed - current) / width));
  return (1 - d) * current + d * proposed;
}

int CAIPWorkImage::Analyze() {
  if (!image || width < kSmallestSide || height < kSmallestSide) return 0;
  analysis = AIPAnalysis{};
  const KimImageRef reduced(ReducedCopy(image));
  AnalysisCounts counts = CountPixels(reduced ? reduced.Get() : image);
  AIPTable& lum = counts.luminance;
  AIPTable& channels = counts.channels;
  CumulateHistogram(lum.data(), counts.pixels);
  CumulateHistogram(channels.data(), 3 * counts.pixels);

  int low = 0;
  while (low < 255 && !(lum[low] >= darkClip || channels[low] >= darkClip)) ++low;
  int high = 255;
  while (high > 0 && lum[high] > 1 - brightClip && channels[high] > 1 - brightClip) --high;
  const int end = std::min(high + 2, 255);

  const int median = std::max(AIPFindSegment(lum.data(), 0.5), 1);
  int mid = median == low ? median + 1 : median;
  const double s1 = 128.0 / (mid - low);
  double shadow = 0;
  for (int k = low; k < mid; ++k) shadow += (k - low) * s1 / 255 - lum[k];
  shadow *= s1;
  if (end - mid <= 0) mid = end - 1;
  const double s2 = 128.0 / (end - mid);
  double highlight = 0;
  for (int k = mid; k < end; ++k) highlight += (k - mid) * s2 / 255 + 0.5 - lum[k];
  highlight *= s2;

  analysis.toneClass = shadow < 0 ? (highlight < 0 ? 2 : 4) : (highlight < 0 ? 16 : 1);
  analysis.shadowDeviation = shadow;
  analysis.highlightDeviation = highlight;
  const DWORD space = KimICMGetImageColorspace(image);
  const bool unstretched = space == KIM_ICM_YCC || space == KIM_ICM_CONVERTED || space == KIM_ICM_YCBCR;
  analysis.lowLevel = unstretched ? 0 : low;
  analysis.highLevel = unstretched ? 255 : end;
  analysis.medianLevel = median;
  analysis.cumulativeLuminance = lum;

  if (counts.bright > 100) {
    CumulateHistogram(counts.chromaX.data(), counts.bright);
    CumulateHistogram(counts.chromaY.data(), counts.bright);
    analysis.medianX = AIPFindSegment(counts.chromaX.data(), 0.5) / 255.0;
    analysis.medianY = AIPFindSegment(counts.chromaY.data(), 0.5) / 255.0;
  }
  analysis.sceneClass = 255;
  // Without a median y there is no chromaticity to measure a cast by.
  if (analysis.medianY == 0) return 1;
  CastGains(analysis.medianX, analysis.medianY, analysis);
  analysis.sceneClass = SceneClass(analysis);
  return 1;
}

namespace {

// (R', G', B') = (R, G, B, 1) x M blended with the pixel by strength in percent, row by row from
// the top; false when `stoppable` and a report answered negative.
bool ApplyCastMatrix(const CAIPWorkImage& work, const std::array<double, 16>& m, int strength, bool stoppable,
                     KimProgressCallback progress, void* user) {
  const double k = strength / 100.0;
  const bool deep = work.IsSixteenBit();
  const double maximum = deep ? 65535 : 255;
  const RoundingToNearest nearest;
  const auto mix = [&](double r, double g, double b, int column, double own) {
    const double turned = r * m[column] + g * m[4 + column] + b * m[8 + column] + m[12 + column];
    return std::clamp(std::nearbyint(k * turned + (1 - k) * own), 0.0, maximum);
  };
  const auto pixels = [&](BYTE* row, int) {
    for (uint32_t x = 0; x < work.width; ++x) {
      if (deep) {
        auto* p = reinterpret_cast<uint16_t*>(row) + 3 * x;
        const double r = p[2], g = p[1], b = p[0];
        p[2] = static_cast<uint16_t>(mix(r, g, b, 0, r));
        p[1] = static_cast<uint16_t>(mix(r, g, b, 1, g));
        p[0] = static_cast<uint16_t>(mix(r, g, b, 2, b));
      } else {
        BYTE* p = row + 3 * x;
        const double r = p[2], g = p[1], b = p[0];
        p[2] = static_cast<BYTE>(mix(r, g, b, 0, r));
        p[1] = static_cast<BYTE>(mix(r, g, b, 1, g));
        p[0] = static_cast<BYTE>(mix(r, g, b, 2, b));
      }
    }
  };
  if (stoppable) return work.ForEachRow(progress, user, pixels);
  ForEachRowToEnd(work, progress, user, pixels);
  return true;
}

// The cast matrix of the analysed class, or the identity.
std::array<double, 16> CastMatrixOf(const CAIPWorkImage& work, bool enabled, bool colourEnhancement) {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CastTerms terms;
  if (enabled && CastTermsOf(work, colourEnhancement, terms)) {
    const std::array<double, 16> cast = CastMatrix(terms);
    AIPMultiplyMatrix4x4(m.data(), cast.data(), m.data());
  }
  return m;
}

}  // namespace

int CAIPWorkImage::CorrectColourCast(int strength, int enabled, KimProgressCallback progress, void* user) {
  if (!image) return 0;
  ApplyCastMatrix(*this, CastMatrixOf(*this, enabled, false), strength, false, progress, user);
  return 1;
}

int CAIPWorkImage::EnhanceColours(int strength, KimProgressCallback progress, void* user) {
  if (!image) return 0;
  return ApplyCastMatrix(*this, CastMatrixOf(*this, true, true), strength, true, progress, user) ? 1 : 0;
}

int CAIPWorkImage::ApplyAutoCurve(int strength, int highlights, int shadows, int type, KimProgressCallback progress,
                                  void* user) {
  if ((!highlights && !shadows) || !image) return 0;
  static constexpr int kForcedClass[4] = {16, 4, 2, 1};
  if (type >= 0 && type <= 3) analysis.toneClass = kForcedClass[type];
  if (highlights && shadows) {
    toneWeight.fill(strength / 100.0);
  } else {
    SetToneWeights(strength, highlights, shadows);
  }
  const double lo = analysis.lowLevel, hi = analysis.highLevel;
  // A tonal range narrower than the least distance of black and white points is a flat image:
  // stretching it would turn a grey card black and white, so it stays as it is.
  if (hi - lo < minRange) return 1;
  const double scale = 255 / (hi - lo);
  double p = 1;
  if (analysis.medianLevel > 0) {
    const double middle = std::log(std::max(std::trunc((lo + hi) / 2), 1.0));
    const double median = std::log(analysis.medianLevel);
    p = median == 0 ? (middle > 0 ? 2.3 : 1) : std::min(middle / median, 2.3);
  }
  const CurveShape shape{lo, scale, 1 / p, std::abs(analysis.shadowDeviation) + std::abs(analysis.highlightDeviation),
                         &analysis};
  curve[0] = 0;
  curve[255] = 255;
  for (int e = 1; e < 255; ++e) curve[e] = shape.Level(e, toneWeight[e]);

  const RoundingToNearest nearest;
  if (!IsSixteenBit()) {
    ForEachRowToEnd(*this, progress, user, [&](BYTE* row, int) {
      for (uint32_t x = 0; x < width; ++x, row += 3) {
        const int y = static_cast<int>(std::nearbyint(lumR[row[2]] + lumG[row[1]] + lumB[row[0]]));
        int r, g, b;
        FitToGamut(curve[row[2]], curve[row[1]], curve[row[0]], curve[std::min(y, 255)], r, g, b);
        row[2] = static_cast<BYTE>(r), row[1] = static_cast<BYTE>(g), row[0] = static_cast<BYTE>(b);
      }
    });
    return 1;
  }
  const std::unique_ptr<double[]> table(new (std::nothrow) double[65536]);
  if (!table) return 1;
  for (int q = 0; q < 256; ++q) {
    for (int j = 0; j < 257 && 257 * q + j < 65536; ++j) {
      const double v = j == 0 ? 257 * curve[q] : (257 - j) * curve[q] + j * curve[q + 1];
      table[257 * q + j] = std::clamp(std::nearbyint(v), 0.0, 65535.0);
    }
  }
  ForEachRowToEnd(*this, progress, user, [&](BYTE* row, int) {
    auto* p16 = reinterpret_cast<uint16_t*>(row);
    for (uint32_t x = 0; x < width; ++x, p16 += 3) {
      const int y = static_cast<int>(std::nearbyint(0.299 * p16[2] + 0.587 * p16[1] + 0.114 * p16[0]));
      int r, g, b;
      AIPFitToGamut16(table[p16[2]], table[p16[1]], table[p16[0]], table[std::min(y, 65535)], r, g, b);
      p16[2] = static_cast<uint16_t>(r), p16[1] = static_cast<uint16_t>(g), p16[0] = static_cast<uint16_t>(b);
    }
  });
  return 1;
}

namespace {

// The shared run of both exports once the tone flags are known to be set.
int Enhance(HIMAGE image, int highlights, int shadows, int correctColour, int strength, int type, bool noDarkLimit,
            KimProgressCallback progress, void* user) {
  CAIPWorkImage work;
  if (!work.Attach(image, 1)) return 0;
  if (noDarkLimit) work.darkLimit = 0;
  if (!work.Analyze()) return 0;
  KimAIPProgressPhase phase{progress, user, 0, correctColour ? 2u : 1u};
  if (correctColour) {
    work.CorrectColourCast(strength, 1, KimAIPPhaseProgress, &phase);
    phase.phaseIndex = 1;
  }
  return work.ApplyAutoCurve(strength, highlights, shadows, type, KimAIPPhaseProgress, &phase);
}

}  // namespace

int KimAIPAutoEnhance(HIMAGE image, int correctColour, KimProgressCallback progress, void* user) {
  try {
    if (!image) return 0;
    return Enhance(image, 1, 1, correctColour, 100, -1, false, progress, user);
  } catch (...) {
    return 0;
  }
}

int KimAIPEnhanceExposureEx(HIMAGE image, int highlights, int shadows, int correctColour, int strength, int type,
                            KimProgressCallback progress, void* user) {
  try {
    if (!highlights && !shadows) return 0;
    return Enhance(image, highlights, shadows, correctColour, strength, type, true, progress, user);
  } catch (...) {
    return 0;
  }
}
