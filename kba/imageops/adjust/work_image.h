// SPDX-License-Identifier: GPL-3.0-or-later
// The working record of the in-place corrections: the bound 24- or 48-bit image, its luminance
// histogram with the black and white point search, the tone weights that confine a correction
// to shadows or highlights, the fit of out-of-range colours back into the pixel range at the
// same luminance, and the phase adaptor that lets several passes share one progress bar.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// What the image analysis of the automatic enhancement finds; zero until it runs.
struct AIPAnalysis {
  int32_t sceneClass = 0;
  int32_t toneClass = 0;
  double medianX = 0, medianY = 0;
  double castGainR = 0, castGainG = 0, castGainB = 0;
  int32_t lowLevel = 0, highLevel = 0, medianLevel = 0;
  double shadowDeviation = 0, highlightDeviation = 0;
  std::array<double, 256> cumulativeLuminance{};
};

using AIPTable = std::array<double, 256>;

// Sets round-to-nearest for its lifetime and restores the caller's mode.
class RoundingToNearest {
 public:
  RoundingToNearest();
  ~RoundingToNearest();
  RoundingToNearest(const RoundingToNearest&) = delete;
  RoundingToNearest& operator=(const RoundingToNearest&) = delete;

 private:
  unsigned saved_;
};

class CAIPWorkImage {
 public:
  CAIPWorkImage();
  ~CAIPWorkImage() { Free(); }
  CAIPWorkImage(const CAIPWorkImage&) = delete;
  CAIPWorkImage& operator=(const CAIPWorkImage&) = delete;

  // Binds a 24-bit image (or a 48-bit one with allow48) with the whole image as the rectangle;
  // 0 for anything else. Clears the thread's last error.
  int Attach(HIMAGE image, int allow48);
  // Frees the owned tables and grey image and clears the thread's last error.
  void Free();
  void FreeChannelTables();
  // The 256-bin luminance histogram (with makeGrey also the 8-bit grey image of the bins):
  // 0, or -3 no image, -2 no memory for the histogram, -1 no grey image; also the last error.
  int BuildHistogram(int makeGrey);
  // greyImage alone: the 8-bit luminance of every pixel, rounded to nearest; 0 when it cannot
  // be created.
  int MakeGreyImage();
  // The black and white points from the histogram's tails: 0, or -1 when they lie closer than
  // minRange (stored anyway), or the histogram's failure.
  int FindBlackWhite(int freeHistogram, int makeGrey);
  // Running sums of the table divided by count (pixelCount for 0); 0 for no table.
  int CumulateHistogram(double* table, int count);
  // The histogram turned in place into the cumulative curve stretched from the black point
  // (0) to the white point (255), clamped and not rounded; 0 for no table.
  int MakeTransferCurve(double* table);
  int SetToneWeights(int percent, int highlights, int shadows);
  // The dark limit from the caller's fraction of the levels; fractions outside 0..1 (or not a
  // number) keep the default.
  void SetDarkFraction(double fraction) {
    if (fraction >= 0 && fraction < 1) darkLimit = fraction * 256;
  }
  // The colour brought into 0..255 at luminance y, rounded by the current rounding mode, or
  // by adding one half and truncating.
  void FitToGamut(double r, double g, double b, double y, int& outR, int& outG, int& outB) const;
  void FitToGamutHalfUp(double r, double g, double b, double y, int& outR, int& outG, int& outB) const;

  AIPAnalysis analysis;
  HIMAGE image = 0;
  int32_t maxLevel = 0;
  int32_t levels = 0;
  uint32_t width = 0, height = 0;
  int32_t pixelCount = 0;
  BYTE* bits = nullptr;
  uint32_t stride = 0;
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  int32_t histogramStart = 0;
  double weightR = 0.299, weightG = 0.587, weightB = 0.114;
  double darkClip = 0.0001;
  double brightClip = 0.00004;
  int32_t minRange = 16;
  double defaultDarkFraction = 0.06;
  int32_t exposureLimit = 80, exposureLimitRGB = 80;
  std::unique_ptr<double[]> histogram;
  int32_t blackPoint = 0, whitePoint = 0;
  int32_t pointsGiven = 0;
  double black = 0, white = 0;
  double rangeScale = 0;
  HIMAGE greyImage = 0;
  std::array<double, 9> kernel{};
  double darkLimit = 0;
  double gainR = 1, gainG = 1, gainB = 1;
  AIPTable lumR{}, lumG{}, lumB{};
  AIPTable curve{};
  AIPTable toneWeight{};
  std::unique_ptr<double[]> channelR, channelG, channelB;

  // The histogram exposure corrections (defined with them).
  int MakeSmoothCurve(double* table, int width);
  int ExposureByHistogram(int highlights, int shadows, int strength, int mode, KimProgressCallback progress,
                          void* user);
  int ExposureByChannels(int highlights, int shadows, int strength, int type, KimProgressCallback progress,
                         void* user);

  // The automatic enhancement (defined with it): the analysis into `analysis` (0 for no image or
  // one under 24 x 24 pixels), the colour-cast matrix pass and the tone-curve pass (0 when both
  // tone flags are 0); progress answers never stop them.
  int Analyze();
  int CorrectColourCast(int strength, int enabled, KimProgressCallback progress, void* user);
  int ApplyAutoCurve(int strength, int highlights, int shadows, int type, KimProgressCallback progress, void* user);
  // The colour enhancement after Analyze: the matrix of the cast class (the identity when no cast
  // was found) blended in by strength in percent. 1 done; 0 when a progress answer was negative
  // (the rows done stay changed).
  int EnhanceColours(int strength, KimProgressCallback progress, void* user);

  // The 3 x 3 `kernel` over each channel (from a plain copy), or over greyImage (made when
  // missing) scaling every pixel above darkLimit by its new to old luminance: 1, or 0 when a
  // working image cannot be made. A negative progress answer stops the pass.
  int ConvolveChannels(KimProgressCallback progress, void* user);
  int ConvolveLuminance(KimProgressCallback progress, void* user);

  // The luminance equalisation and the contrast curves of a bound 24-bit image (defined with the
  // equalisation): 1 done, 0 when nothing was changed.
  int EqualizeLuminance(int highlights, int shadows, int strength);
  int AdjustContrast(int highlights, int shadows, int strength, int decrease);

  // The contrast mask of a bound 24-bit image (defined with it).
  int ContrastMask(int shadow, int highlight, int maskType, double blur, double midTone, KimProgressCallback progress,
                   void* user);

  // The unsharp mask of a bound 24-bit image (defined with it).
  int Unsharp(double amount, double radius, int threshold, int luminance, int gaussian, KimProgressCallback progress,
              void* user);

  bool IsSixteenBit() const;
  // Runs visit(memory row, picture row) from the top row down with a report (picture row,
  // height) before every 32nd row; false when a report answered negative.
  template <typename Visit>
  bool ForEachRow(KimProgressCallback progress, void* user, Visit visit) const {
    const int rows = static_cast<int>(height);
    for (int y = 0; y < rows; ++y) {
      if (y % 32 == 0 && progress && progress(y, rows, user) < 0) return false;
      visit(MemoryRow(height - 1 - y), y);
    }
    return true;
  }
  // Pixel x of memory row `row`; 48-bit images as words.
  BYTE* MemoryRow(uint32_t row) const { return bits + static_cast<size_t>(row) * stride; }

 private:
  // The histogram bin of a pixel; the depth is asked once by the caller, not for every pixel.
  int LuminanceBin(const BYTE* pixel, bool sixteenBit) const;
};

// On a non-decreasing 256-entry table: the last index i >= 1 below the first entry that
// reaches x (the whole table when none does) where the table rises; 0 when there is none.
int AIPFindSegment(const double* table, double x);
// current when proposed equals it, else their mix by d = exp(-((proposed - current) / width)^2 / 2)
// (0 for width 0): small moves are kept, large ones fade back to current.
double AIPGaussianBlend(double proposed, double current, double width);
// A histogram of count bins over total pixels made in place into the equalisation curve that
// maps the first occupied level to 0 and the last to count - 1, or with perLevel into the gain
// of each level (0 for level 0). One occupied level gives the identity (gains of 1).
void AIPEqualizationCurve(double* table, int count, int total, int perLevel);
// out = b x a for 4 x 4 matrices stored row by row; out may be a.
void AIPMultiplyMatrix4x4(const double* a, const double* b, double* out);

// The 16-bit twin of FitToGamut, into 0..65535 with the fixed weights.
void AIPFitToGamut16(double r, double g, double b, double y, int& outR, int& outG, int& outB);

// The user data of KimAIPPhaseProgress.
struct KimAIPProgressPhase {
  KimProgressCallback callback = nullptr;
  void* userData = nullptr;
  uint32_t phaseIndex = 0;
  uint32_t phaseCount = 1;
};

// Passes (done + total x phaseIndex, total x phaseCount) to the caller and answers its answer;
// 0 without a record or callback.
int KimAIPPhaseProgress(int done, int total, void* phase);

// A new 16-bit grey image of the luminance of a 48-bit image, rounded to nearest; 0 on failure.
HIMAGE KimAIPMakeLuminance16(HIMAGE image);
// Counts the grey image's values into 2^bpp bins of the caller's array, zeroed first.
void KimAIPHistogram16(HIMAGE grey, double* bins);
