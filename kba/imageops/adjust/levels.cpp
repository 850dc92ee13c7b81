// SPDX-License-Identifier: GPL-3.0-or-later
// The levels balance: a per-pixel kernel that moves each pixel's luminance along the curve and
// keeps its hue, a lookup-table kernel that maps the channels, and the 16-bit path of 48-bit
// images with its own 65,536-bin point search.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/ipl/tone_curves.h"
#include "kba/kim/image_object.h"
#include "kba/kim_levels.h"

namespace {

// Applies a levels change (channel gains, a gamma exponent, a black and a white point) to an
// image. Balance carries the caller's settings through the steps: KimAIPBalanceImageM builds it
// and picks the 48-bit or the 24-bit path by pixel depth. Either path settles the black and white
// points, then hands over to MapChannels in mode 0 or to a per-pixel kernel in any other mode.
// Refused must be asked before pixels are written. KimAIPGetBlackAndWhite and
// KimAIPFindBlackWhite16 only look for the two points.
struct Balance {
  double gains[3];  // red, green, blue
  double g;         // the exponent, 1 / gamma
  int autoLevels, givenWhite, givenBlack, highlights, shadows;
  double darkFraction;
  int mode;
  KimProgressCallback progress;
  void* user;

  // The comparisons are written as negated "inside" tests so that a not-a-number gain or exponent
  // is refused too. At least one of highlights and shadows must be set.
  bool Refused() const {
    const auto outside = [](double gain) { return !(gain >= 0.5 && gain <= 1.5); };
    return !(g >= 0.25 && g <= 4) || (!highlights && !shadows) || outside(gains[0]) || outside(gains[1]) ||
           outside(gains[2]);
  }
  int Report(int done, int total) const { return progress ? progress(done, total, user) : 0; }
  // The mapping of every channel through the image operations' tone tables.
  int MapChannels(HIMAGE image, double black, double rangeScale) const {
    Report(2, 2);
    // The level handed over is a whole number on the image's own scale: black 12.6 becomes 13,
    // limited to 255, or to 65535 for 48-bit images.
    const int level = std::clamp(static_cast<int>(black + 0.5), 0, KIMbpp(image) == 48 ? 65535 : 255);
    IPLColorsGammaContrast(image, gains[0], gains[1], gains[2], g, level, rangeScale, highlights, shadows);
    Report(2, 2);
    return 1;
  }
};

// Runs `pixel` over every pixel with the record's report; false when stopped.
template <typename Sample, typename Pixel>
bool ForEachPixel(const CAIPWorkImage& work, const Balance& balance, Pixel pixel) {
  return work.ForEachRow(balance.progress, balance.user, [&](BYTE* row, int) {
    auto* p = reinterpret_cast<Sample*>(row);
    for (uint32_t x = 0; x < work.width; ++x, p += 3) pixel(p);
  });
}

// One pixel (red, green, blue) of the per-pixel kernel.
void BalancePixel(const CAIPWorkImage& w, int& red, int& green, int& blue) {
  const double y = w.lumR[red] + w.lumG[green] + w.lumB[blue];
  // The two end tests come before the dark limit, so a pixel at or below black turns black even
  // where the dark limit would have left it alone.
  if (y <= w.black) {
    red = green = blue = 0;
    return;
  }
  if (y >= w.white) {
    red = green = blue = w.maxLevel;
    return;
  }
  if (y <= w.darkLimit) return;
  // The tables are indexed by whole luminance, while y itself stays unrounded in the scaling
  // below.
  const int k = static_cast<int>(std::nearbyint(y));
  const double c = w.toneWeight[k], d = w.curve[k];
  double e = w.channelR[red], f = w.channelG[green], h = w.channelB[blue];
  const double weighted = w.weightR * e + w.weightG * f + w.weightB * h;
  // Channels that all sit at the black point carry no hue to scale: the pixel stays.
  if (!(weighted > 0)) return;
  // Scaling by s brings the gain-adjusted channels back to luminance y, so the gains shift colour
  // and not brightness. mix then blends the curve's result with the plain one by tone weight c:
  // with y = 64, d = 2 and c = 0.5 the target luminance is 0.5 * 128 + 0.5 * 64 = 96.
  const double s = y / weighted;
  const auto mix = [&](double v) { return c * d * v * s + (1 - c) * v * s; };
  w.FitToGamut(mix(e), mix(f), mix(h), c * d * y + (1 - c) * y, red, green, blue);
}

int PerPixel24(CAIPWorkImage& w, const Balance& b) {
  w.SetToneWeights(100, b.highlights, b.shadows);
  // The curve holds output/input ratios, not levels, so entry 0 is set apart to avoid dividing by
  // zero. With black 0, white 255 and exponent 0.5, entry 64 is about 2.0, which lifts luminance
  // 64 to about 128. Levels under black are raised to 0 first, as pow of a negative base with a
  // fractional exponent is not a number.
  w.curve[0] = 0;
  for (int i = 1; i < 256; ++i) w.curve[i] = std::pow(std::max(0.0, i - w.black) * w.rangeScale, b.g) * 255 / i;
  w.gainR = b.gains[0], w.gainG = b.gains[1], w.gainB = b.gains[2];
  w.channelR.reset(new double[256]);
  w.channelG.reset(new double[256]);
  w.channelB.reset(new double[256]);
  for (int i = 0; i < 256; ++i) {
    // Entries below the black point are negative on purpose: with black 20 and white 220, level
    // 120 gives 127.5 and level 10 gives -12.75, before the gain. BalancePixel therefore has to
    // test the weighted sum before dividing by it.
    const double base = (i - w.black) * w.rangeScale * 255;
    w.channelR[i] = base * w.gainR, w.channelG[i] = base * w.gainG, w.channelB[i] = base * w.gainB;
  }
  // nearbyint follows the rounding mode in force, so the mode is held for the whole pass.
  const RoundingToNearest nearest;
  const bool done = ForEachPixel<BYTE>(w, b, [&w](BYTE* p) {
    int red = p[2], green = p[1], blue = p[0];
    BalancePixel(w, red, green, blue);
    p[2] = static_cast<BYTE>(red), p[1] = static_cast<BYTE>(green), p[0] = static_cast<BYTE>(blue);
  });
  // Reached after a stopped pass as well, so the tables are released either way. Rows written
  // before the stop are not restored here.
  w.FreeChannelTables();
  return done ? 1 : 0;
}

int Balance24(HIMAGE image, const Balance& b) {
  CAIPWorkImage w;
  if (!w.Attach(image, 0)) return 0;
  w.SetDarkFraction(b.darkFraction);
  // Both points must be above 0 to count as given, so -1 means "not given", and so does 0 on this
  // path. They take effect only with autoLevels, because black and white otherwise stay at the
  // full range.
  if (b.givenBlack > 0 && b.givenWhite > 0) {
    w.blackPoint = b.givenBlack, w.whitePoint = b.givenWhite, w.pointsGiven = 1;
  }
  if (b.Refused()) return 0;
  if (b.mode == 0) b.Report(1, 2);
  w.black = 0, w.white = w.maxLevel;
  if (b.autoLevels) {
    w.FindBlackWhite(1, 0);
    w.black = w.blackPoint, w.white = w.whitePoint;
  }
  w.rangeScale = 1 / (w.white - w.black);
  return b.mode ? PerPixel24(w, b) : b.MapChannels(image, w.black, w.rangeScale);
}

// The 16-bit kernel over 48-bit pixels (words blue, green, red).
int PerPixel48(HIMAGE image, const Balance& b, double black, double white, double rangeScale, double darkLimit) {
  // One allocation serves both tables: weights fill the first 65536 entries and curve the rest.
  std::unique_ptr<double[]> tables(new double[2 * 65536]);
  double* weights = tables.get();
  double* curve = weights + 65536;
  for (int i = 0; i < 65536; ++i) {
    // t is the squared distance from mid-scale, with 1073741824 = 32768 squared. For highlights
    // alone, level 49152 weighs 0.25 and everything below 32768 weighs 0; shadows alone mirror
    // this, so level 16384 weighs 0.25. With both set, the curve applies fully at every level.
    const double t = (i - 32768.0) * (i - 32768.0) / 1073741824.0;
    weights[i] = b.highlights && b.shadows ? 1 : b.highlights ? (i < 32768 ? 0 : t) : (i < 32768 ? t : 0);
    curve[i] = i == 0 ? 0 : std::pow(std::max(0.0, i - black) * rangeScale, b.g) * 65535 / i;
  }
  CAIPWorkImage w;
  w.Attach(image, 1);
  const RoundingToNearest nearest;
  return ForEachPixel<uint16_t>(w, b, [&](uint16_t* p) {
           const double y = 0.587 * p[1] + 0.299 * p[2] + 0.114 * p[0];
           if (y <= black) return void(p[0] = p[1] = p[2] = 0);
           if (y >= white) return void(p[0] = p[1] = p[2] = 65535);
           if (y <= darkLimit) return;
           const int k = static_cast<int>(std::nearbyint(y));
           const double c = weights[k], d = curve[k];
           // Same steps as BalancePixel, but the gained channels are computed per pixel instead of
           // being looked up.
           const double e = (p[2] - black) * b.gains[0] * 65535 * rangeScale;
           const double f = (p[1] - black) * b.gains[1] * 65535 * rangeScale;
           const double h = (p[0] - black) * b.gains[2] * 65535 * rangeScale;
           const double weighted = 0.587 * f + 0.299 * e + 0.114 * h;
           if (!(weighted > 0)) return;
           const double s = y / weighted;
           const auto mix = [&](double v) { return c * d * v * s + (1 - c) * v * s; };
           int red, green, blue;
           AIPFitToGamut16(mix(e), mix(f), mix(h), c * d * y + (1 - c) * y, red, green, blue);
           p[2] = static_cast<uint16_t>(red), p[1] = static_cast<uint16_t>(green), p[0] = static_cast<uint16_t>(blue);
         })
             ? 1
             : 0;
}

int Balance48(HIMAGE image, Balance b) {
  // b is a copy, so the default can be put in without touching the caller's record. The negated
  // test also replaces a not-a-number fraction.
  if (!(b.darkFraction >= 0 && b.darkFraction <= 1)) b.darkFraction = 0.06;
  if (b.Refused()) return 0;
  if (b.mode == 0) b.Report(1, 2);
  int black = 0, white = 65535;
  if (b.autoLevels) {
    const bool given = b.givenBlack >= 0 && b.givenBlack <= 65535 && b.givenWhite >= 0 && b.givenWhite <= 65535 &&
                       b.givenWhite >= b.givenBlack;
    if (given) {
      // A byte level is widened by repeating it in the high byte: 32 becomes 8224 and 255 becomes
      // 65535.
      black = b.givenBlack | (b.givenBlack << 8), white = b.givenWhite | (b.givenWhite << 8);
    } else {
      KimAIPFindBlackWhite16(image, &black, &white);
    }
  }
  const double rangeScale = 1.0 / (white - black);
  if (b.mode == 0) return b.MapChannels(image, black, rangeScale);
  return PerPixel48(image, b, black, white, rangeScale, b.darkFraction * 65535);
}

}  // namespace

int KimAIPBalanceImageM(HIMAGE image, double gainR, double gainG, double gainB, double gamma, int autoLevels,
                        int givenWhite, int givenBlack, int highlights, int shadows, double darkFraction, int mode,
                        KimProgressCallback progress, void* user) {
  try {
    // Settings that would change nothing answer 0, the same answer as for refused settings, a
    // stopped pass or an exception.
    if (gamma == 1 && !autoLevels && gainR == 1 && gainG == 1 && gainB == 1) return 0;
    // gamma must be known to be non-zero before 1 / gamma is formed below.
    if (gamma == 0 || (!highlights && !shadows) || !image) return 0;
    const Balance b{{gainR, gainG, gainB}, 1 / gamma, autoLevels, givenWhite, givenBlack, highlights, shadows,
                    darkFraction, mode, progress, user};
    return KIMbpp(image) == 48 ? Balance48(image, b) : Balance24(image, b);
  } catch (...) {
    return 0;
  }
}

int KimAIPBalanceImage(HIMAGE image, double gainR, double gainG, double gainB, double gamma, int autoLevels,
                       int highlights, int shadows, double darkFraction, int mode, KimProgressCallback progress,
                       void* user) {
  // -1 for both points fails the "given" test of the 24-bit and of the 48-bit path.
  return KimAIPBalanceImageM(image, gainR, gainG, gainB, gamma, autoLevels, -1, -1, highlights, shadows,
                             darkFraction, mode, progress, user);
}

int KimAIPGetBlackAndWhite(HIMAGE image, int* black, int* white) {
  // The defaults are written first, so they stand when the image cannot be attached, and also when
  // the search answers below -1, which still counts as success.
  if (black) *black = 0;
  if (white) *white = 255;
  CAIPWorkImage w;
  if (!w.Attach(image, 0)) return 0;
  if (w.FindBlackWhite(1, 0) < -1) return 1;
  if (black) *black = w.blackPoint;
  if (white) *white = w.whitePoint;
  return 1;
}

void KimAIPFindBlackWhite16(HIMAGE image, int* black, int* white) {
  if (black) *black = 0;
  if (white) *white = 65535;
  try {
    const KimImageRef luminance(KimAIPMakeLuminance16(image));
    if (!luminance) return;
    std::vector<double> bins(65536);
    KimAIPHistogram16(luminance.Get(), bins.data());
    // Multiplied as doubles, so a large picture cannot overflow an int.
    const double pixels = static_cast<double>(KIMWidth(image)) * KIMHeight(image);
    double count = 0;
    int bin = 0;
    for (; bin < 65535; ++bin) {
      count += bins[bin];
      // Black lies one level above the bin where the running count reaches 0.01 % of the pixels;
      // in a picture of 1,000,000 pixels that is the 100th darkest.
      if (count >= pixels * 0.0001) break;
    }
    if (black) *black = bin + 1;
    count = 0;
    for (bin = 65535; bin > 0; --bin) {
      count += bins[bin];
      // The white end tolerates fewer outliers: 0.004 %, or 40 of 1,000,000 pixels, and the result
      // is one level below the bin reached.
      if (count >= pixels * 0.00004) break;
    }
    if (white) *white = bin - 1;
  } catch (...) {
  }
}
