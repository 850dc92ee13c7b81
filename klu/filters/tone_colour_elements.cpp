// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/tone_colour_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/kim_channel_mixer.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_equalize.h"
#include "kba/kim_exposure.h"
#include "kba/kim_hue_saturation_map.h"
#include "kba/kim_icm.h"
#include "kba/kim_ipl_filters.h"
#include "kba/kim_levels.h"
#include "kba/kim_local_contrast.h"
#include "kba/kim_tone_filters.h"
#include "kba/kim_tone_tools.h"
#include "kba/kim_vignetting.h"
#include "klu/controls/curves_tables.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"

namespace {

// Implements picture filters for tone and colour, whose settings are looked up by name in the
// element and turned into arguments for the imaging library. A Process method reads its settings,
// maps percentages and mode numbers to factors and flags, and runs one or more library calls on
// the target. Curves, Decolorize and Equalize write from the source straight into the target they
// are given and return 0; the others first call CopyIntoTarget and hand its result back to the
// caller. Filters with several stages divide their progress through CElementSteps or
// ReportProgress, and a stop between stages leaves the work done so far in the target. The tables
// below hold the defaults that the constructors pass to the base class, and the factories at the
// end create the elements.
const sFilterIntDefault kColorInts[] = {{L"Gamma", 100},       {L"GammaTarget", 0},     {L"Red", 100},
                                        {L"Green", 100},       {L"Blue", 100},          {L"PreserveColors", 0},
                                        {L"AutoContrast", 0},  {L"Hue", 0},             {L"Lightness", 100},
                                        {L"Saturation", 100},  {L"Brightness", 0},      {L"Contrast", 0},
                                        {L"", 0}};
const sFilterIntDefault kCurvesInts[] = {{L"Linear", 0}, {L"", 0}};
const sFilterFloatDefault kCurvesFloats[] = {{L"ClipShadows", 0.5f}, {L"ClipHighlights", 0.5f}, {L"", 0}};
// With AutoEnhance at 1 by default, Process takes the automatic branch, where ExposureType,
// Intensity and ManualEnhancement have no effect until AutoEnhance is set to 0.
const sFilterIntDefault kExposureInts[] = {{L"AutoEnhance", 1}, {L"ColorCast", 0},         {L"ExposureType", 0},
                                           {L"Intensity", 1},   {L"ManualEnhancement", 0}, {L"", 0}};
const sFilterIntDefault kEnhancementInts[] = {{L"ComboIndex", 0}, {L"LightType", 0}, {L"Strength", 100}, {L"", 0}};
const sFilterIntDefault kContrastMaskInts[] = {{L"Strength", 50}, {L"Strength2", 0}, {L"Blur", 0},
                                               {L"MaskType", 0},  {L"MidTone", 0},   {L"Strong", 0},
                                               {L"AutoContrast", 0}, {L"", 0}};
// PickColor keeps red in its lowest byte, as PickedHue reads it: 0xFF8296 is red 150, green 130,
// blue 255.
const sFilterIntDefault kChromAberrInts[] = {{L"PickColor", 0xFF8296}, {L"Tolerance", 30},     {L"Saturation", 50},
                                             {L"Desaturate", 0},       {L"EdgeSmoothness", 0}, {L"RCShift", 0},
                                             {L"BYShift", 0},          {L"", 0}};
const sFilterIntDefault kDecolorizeInts[] = {{L"MethodN", 0},      {L"RedChannel", 100}, {L"GreenChannel", 0},
                                             {L"BlueChannel", 0},  {L"Normalize", 0},    {L"", 0}};
const sFilterIntDefault kEqualizeInts[] = {{L"RGB", 0}, {L"", 0}};

// The points of a stored curve: pairs of 32-bit integers (x, y); a missing block is the
// straight curve, a block shorter than one point has no points.
CCurvePoints StoredCurve(CFilterBaseClass& element, const wchar_t* name) {
  void* data = nullptr;
  int length = 0;
  element.GetBinary(name, &data, &length);
  if (!data) return IdentityCurve();
  // A negative length counts as 0, and bytes after the last whole pair are ignored: 20 bytes give
  // 2 points.
  CCurvePoints points(static_cast<size_t>(std::max(length, 0) / 8));
  for (size_t i = 0; i < points.size(); ++i) {
    int32_t xy[2];
    // Copying the bytes avoids reading the stored block through an integer pointer, which would
    // need it to be aligned for 32-bit values.
    std::memcpy(xy, static_cast<const BYTE*>(data) + 8 * i, sizeof xy);
    points[i] = POINT{xy[0], xy[1]};
  }
  return points;
}

// Builds four lookup tables from the curves and sends the picture through them. Entry and entries
// must match the sample size, 256 for bytes and 65536 for 16-bit words, so that any sample value
// is a valid index. The curves are expected in the order RGB, R, G, B, which is how
// CFE_Curves::Process fills the array.
template <typename Entry, typename Build>
void ApplyCurves(HIMAGE source, HIMAGE target, const CCurvePoints (&curves)[4], int linear, size_t entries,
                 Build build, KimProgressCallbackEx progress, void* user) {
  // One block holds all four tables one after another; it has to live until the picture has been
  // modified, because the tables are only pointers into it.
  std::vector<Entry> storage(4 * entries);
  Entry* tables[4];
  for (int i = 0; i < 4; ++i) tables[i] = storage.data() + i * entries;
  // Only a Linear setting of exactly 1 asks for linear tables; other values count as 0.
  build(curves[0], curves[1], curves[2], curves[3], tables, linear == 1 ? 1 : 0);
  KIMModifyImageUsingTables(source, target, tables[0], tables[1], tables[2], tables[3], progress, user);
}

// One channel (0 blue, 1 green, 2 red) of the target resampled from the source scaled by
// `factor` about the picture's centre, bilinearly; pixels whose source position falls outside
// 2 ... size - 2 keep their value.
template <typename Sample>
void ScaleChannel(HIMAGE source, HIMAGE target, int channel, double factor) {
  // The size is taken from the source but also governs the writes, so both pictures must agree in
  // size and sample type. They must also be separate pictures, since scaling in place would read
  // samples that were already moved.
  const int width = KIMWidth(source), height = KIMHeight(source);
  const double cx = width / 2.0, cy = height / 2.0;
  // Rows are stored bottom first, so picture row 0 is the last one in memory. The 64-bit product
  // keeps the offset from overflowing on large pictures.
  const auto row = [](HIMAGE image, int pictureRow) {
    return reinterpret_cast<Sample*>(KIMGetBits(image) +
                                     static_cast<int64_t>(KIMHeight(image) - 1 - pictureRow) * KIMGetScanBytes(image));
  };
  for (int y = 0; y < height; ++y) {
    // Goes backwards from the target row to its source position, so a factor above 1 enlarges the
    // channel and one below 1 shrinks it. With height 100 and factor 1.25, row 90 reads from 50 +
    // 40 / 1.25 = 82.
    const double sy = cy + (y - cy) / factor;
    if (sy < 2 || sy > height - 2) continue;
    // Truncation equals rounding down because sy is at least 2 here, and as sy is at most height -
    // 2, row y0 + 1 still lies in the picture.
    const int y0 = static_cast<int>(sy);
    const double fy = sy - y0;
    const Sample* above = row(source, y0);
    const Sample* below = row(source, std::min(y0 + 1, height - 1));
    Sample* out = row(target, y);
    for (int x = 0; x < width; ++x) {
      const double sx = cx + (x - cx) / factor;
      if (sx < 2 || sx > width - 2) continue;
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, width - 1);
      const double fx = sx - x0;
      const double top = above[3 * x0 + channel] * (1 - fx) + above[3 * x1 + channel] * fx;
      const double bottom = below[3 * x0 + channel] * (1 - fx) + below[3 * x1 + channel] * fx;
      // The value is a weighted mean of four samples with weights that add up to 1, so after
      // rounding it still fits the sample type.
      out[3 * x + channel] = static_cast<Sample>(std::lround(top * (1 - fy) + bottom * fy));
    }
  }
}

// Scales red and blue against green, which stays as the fixed reference. Depths other than 24 and
// 48 bits are left unchanged, because ScaleChannel relies on three interleaved samples per pixel,
// and so are pictures at most 2 pixels wide or high.
void ShiftChannels(HIMAGE source, HIMAGE target, double red, double blue) {
  const int depth = KIMbpp(target);
  if ((depth != 24 && depth != 48) || KIMWidth(target) <= 2 || KIMHeight(target) <= 2) return;
  for (const auto& [channel, factor] : {std::pair{2, red}, std::pair{0, blue}}) {
    // An unset shift arrives as exactly 1.0, so this comparison reliably skips the channel.
    if (factor == 1.0) continue;
    if (depth == 24) ScaleChannel<uint8_t>(source, target, channel, factor);
    else ScaleChannel<uint16_t>(source, target, channel, factor);
  }
}

}  // namespace

CFE_Color::CFE_Color() : CFilterBaseClass(kColorInts, nullptr, nullptr) {}

int CFE_Color::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  // The handle is read after the copy because CopyIntoTarget receives its address and may put
  // another picture there.
  const HIMAGE t = *target;
  const RECT rect = WholePage(t);
  const int gamma = Int(L"Gamma"), red = Int(L"Red"), green = Int(L"Green"), blue = Int(L"Blue");
  const int autoContrast = Int(L"AutoContrast"), hue = Int(L"Hue"), lightness = Int(L"Lightness");
  const int saturation = Int(L"Saturation"), contrast = Int(L"Contrast"), brightness = Int(L"Brightness");
  // These flags decide both how many stages are announced and which ones run, so a new stage has
  // to appear in the stages array and call next() once. Hue and lightness share a single stage.
  const bool balance = gamma != 100 || red != 100 || green != 100 || blue != 100 || autoContrast != 0;
  const bool hueLightness = hue != 0 || lightness != 100;
  const bool stages[] = {balance, hueLightness, saturation != 100, contrast != 0, brightness != 0};
  const int active = static_cast<int>(std::count(std::begin(stages), std::end(stages), true));
  // At least one step is declared even when all settings are neutral and nothing will run.
  CElementSteps steps(*this, std::max(1, active));
  int stage = 0;
  // Enters the next active stage, with a check between two stages; false to stop.
  const auto next = [&] {
    // The first stage is entered without a check; from the second on, a stop makes Process return
    // with the earlier stages already applied.
    if (stage > 0 && !steps.Check(stage)) return false;
    steps.Enter(++stage);
    return true;
  };
  if (balance && next()) {
    const int mode = Int(L"GammaMode");
    // Percentages become factors, 100 being 1.0. Mode 1 clears the second of the two mode flags,
    // mode 2 clears the first, and other values leave both set.
    KimAIPBalanceImageM(t, red / 100.0, green / 100.0, blue / 100.0, gamma / 100.0, autoContrast != 0, -1, -1,
                        mode != 2, mode != 1, 0.0, Int(L"PreserveColors") != 0, steps.Callback(), steps.Data());
  }
  if (hueLightness) {
    if (!next()) return replaced;
    if (hue != 0) IPLHLSColorBalance(t, t, rect, hue, 0, 0);
    if (lightness != 100) {
      // Lightness 80 gives v = -51 and the closing levels 0 and 204; lightness 120 gives v = 51
      // and the levels 51 and 255.
      const int v = RoundHalfAway((lightness - 100) * 255 / 100.0);
      AdjustLevels(t, t, rect, 0, 1.0, 255, v < 0 ? 0 : v, v < 0 ? 255 + v : 255, 15);
    }
  }
  if (saturation != 100) {
    if (!next()) return replaced;
    // Each row of the matrix adds up to a + 2b = 1, so greys keep their value. At saturation 0, f
    // is -2/3 and both a and b are 1/3, which turns all three channels into their mean; at 200, a
    // is 5/3 and b is -1/3.
    const double f = (saturation - 100) / 150.0, a = 1 + f, b = -f / 2;
    KimMixImageChannels(t, t, a, b, b, 0, b, a, b, 0, b, b, a, 0, rect, steps.Callback(), steps.Data());
  }
  // Maps -100 to 100 onto -127 to 127.
  const int c = RoundHalfAway(contrast / 100.0 * 127), b = RoundHalfAway(brightness / 100.0 * 127);
  if (contrast != 0 || brightness != 0) {
    // Both calls run as soon as either value is set, but only a nonzero value enters a stage,
    // which keeps the stage number in line with the count in active. Contrast comes before
    // brightness.
    if (contrast != 0 && !next()) return replaced;
    BrightnessContrast(t, t, rect, 0, c, steps.Callback(), steps.Data());
    if (brightness != 0 && !next()) return replaced;
    Brightness(t, t, rect, b, steps.Callback(), steps.Data());
  }
  return replaced;
}

CFE_Curves::CFE_Curves() : CFilterBaseClass(kCurvesInts, kCurvesFloats, nullptr) {}

int CFE_Curves::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // A channel without a stored curve gets the identity curve from StoredCurve, so an element with
  // no curves at all is still processed.
  const CCurvePoints curves[4] = {StoredCurve(*this, L"RGB"), StoredCurve(*this, L"R"), StoredCurve(*this, L"G"),
                                  StoredCurve(*this, L"B")};
  const int linear = Int(L"Linear");
  sFilterProgressAdapter adapter;
  MakeProgressAdapter(&adapter);
  // 48 bits per pixel means 16-bit samples and needs the large tables; other depths take the byte
  // tables.
  if (KIMbpp(source) == 48) {
    ApplyCurves<WORD>(source, *target, curves, linear, 65536, CurvesToTables16, FilterProgressAdapterCallback,
                      &adapter);
  } else {
    ApplyCurves<BYTE>(source, *target, curves, linear, 256, CurvesToTables8, FilterProgressAdapterCallback,
                      &adapter);
  }
  return 0;
}

CFE_Exposure::CFE_Exposure() : CFilterBaseClass(kExposureInts, nullptr, nullptr) {}

int CFE_Exposure::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  ReportProgress(0, 10);
  if (Int(L"AutoEnhance")) {
    KimAIPAutoEnhance(*target, Int(L"ColorCast"), GetProgressFn(), GetProgressData());
    return replaced;
  }
  const int type = Int(L"ExposureType"), intensity = Int(L"Intensity");
  // Intensity 0 is strength 40, 2 is 100, and anything else, including the default 1, is 70.
  const int strength = intensity == 0 ? 40 : intensity == 2 ? 100 : 70;
  // Type 1 clears the second flag, type 2 clears the first, and other types keep both.
  KimAIPEnhanceExposureEx(*target, type != 2, type != 1, Int(L"ColorCast"), strength, Int(L"ManualEnhancement"),
                          GetProgressFn(), GetProgressData());
  return replaced;
}

CFE_Enhancement::CFE_Enhancement() : CFilterBaseClass(kEnhancementInts, nullptr, nullptr) {}

int CFE_Enhancement::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const int strength = Int(L"Strength"), index = Int(L"ComboIndex"), light = Int(L"LightType");
  // Without a positive strength or with a negative index, the target stays the plain copy; an
  // index above 8 ends the same way through the default case.
  if (strength <= 0 || index < 0) return replaced;
  const HIMAGE t = *target;
  // LightType 1 leaves only s set, 2 leaves only h, and other values set both.
  const int s = light != 2, h = light != 1;
  const KimProgressCallback progress = GetProgressFn();
  void* const user = GetProgressData();
  switch (index) {
    case 0: KimAIPEnhanceExposure(t, s, h, strength, 0.0, 1, progress, user); break;
    case 1: KimAIPEnhanceExposure(t, s, h, strength, 0.0, 2, progress, user); break;
    case 2: KimAIPEnhanceExposureRGB(t, s, h, strength, 0.0, 1, progress, user); break;
    case 3: KimAIPEnhanceExposureRGB(t, s, h, strength, 0.0, 2, progress, user); break;
    case 4: {
      // Two library calls share the progress here. A stop after the first keeps its result and
      // skips the balancing.
      CElementSteps steps(*this, 2);
      KimAIPAntiVignetting(t, strength, steps.Callback(), steps.Data());
      if (!steps.Check(1)) break;
      steps.Enter(2);
      KimAIPBalanceImage(t, 1.0, 1.0, 1.0, 1.0, 1, 1, 1, 0.0, 0, steps.Callback(), steps.Data());
      break;
    }
    case 5: KimAIPEnhanceExposureEx(t, s, h, 0, strength, -1, progress, user); break;
    case 6: KimAIPEnhanceExposure(t, s, h, strength, 0.0, 7, progress, user); break;
    case 7: KimAIPIncreaseContrast(t, s, h, strength); break;
    case 8: KimAIPDecreaseContrast(t, s, h, strength); break;
    default: break;
  }
  return replaced;
}

CFE_ContrastMask::CFE_ContrastMask() : CFilterBaseClass(kContrastMaskInts, nullptr, nullptr) {}

int CFE_ContrastMask::Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const HIMAGE t = *target;
  int black = 0, white = 255;
  // The limits are measured on the source, before the mask changes the tones, and serve the
  // AutoContrast call at the end. If measuring fails, both are set back to the full range.
  if (!KimAIPGetBlackAndWhite(source, &black, &white)) black = 0, white = 255;
  const int strong = Int(L"Strong");
  CElementSteps steps(*this, strong ? 2 : 1);
  ReportProgress(0, 1);
  // The blur follows the scale of the picture being processed: Blur 20 at scale 0.5 becomes a
  // radius of 10. A scale of zero or less counts as 1.
  const double radius = Int(L"Blur") * (scale > 0 ? scale : 1.0);
  const int strength = Int(L"Strength"), strength2 = Int(L"Strength2"), type = Int(L"MaskType");
  const int midTone = Int(L"MidTone");
  KimAIPContrastMask(t, strength, strength2, type, radius, midTone, steps.Callback(), steps.Data());
  // Strong applies the same mask a second time to the result of the first pass.
  if (strong) {
    steps.Enter(2);
    KimAIPContrastMask(t, strength, strength2, type, radius, midTone, steps.Callback(), steps.Data());
  }
  if (Int(L"AutoContrast")) KimAIPBalanceImageM(t, 1.0, 1.0, 1.0, 1.0, 1, white, black, 1, 1, 0.0, 0, nullptr, nullptr);
  return replaced;
}

CFE_ChromAberr::CFE_ChromAberr() : CFilterBaseClass(kChromAberrInts, nullptr, nullptr) {}

// Finds the hue of a colour from its largest channel and the differences of the other two. A sixth
// of the circle is 42.5 units, and 127 units make 180 degrees. For the default 0xFF8296 blue is
// largest and m is 125, so h is 20 / 125 + 4 = 4.16, then 176.8 units, and the result is 250.
int CFE_ChromAberr::PickedHue(unsigned colour) {
  const double r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const double top = std::max({r, g, b}), m = top - std::min({r, g, b});
  // Greys have no hue; returning here also avoids a division by zero.
  if (m == 0) return 0;
  double h = top == r ? (g - b) / m : top == g ? (b - r) / m + 2 : (r - g) / m + 4;
  h *= 42.5;
  if (h < 0) h += 255;
  if (h > 255) h -= 255;
  return static_cast<int>(h / 127 * 180);
}

int CFE_ChromAberr::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int hue = PickedHue(UInt(L"PickColor"));
  const int tolerance = Int(L"Tolerance"), smoothness = Int(L"EdgeSmoothness");
  int from = hue - tolerance, to = hue + tolerance;
  // A range across 0 is kept as from greater than to: hue 10 with tolerance 30 gives 340 to 40.
  if (from < 0) from += 360;
  if (to > 360) to -= 360;
  // Equal ends with a nonzero tolerance mean that the range has closed the circle: hue 250 with
  // tolerance 180 gives 70 and 70. Without smoothing it is written as 0 to 360; with smoothing one
  // end moves by a degree, here to 69, so the ends stay different. At tolerance 0 equal ends are
  // meant, a single hue.
  if (tolerance != 0 && from == to) {
    if (smoothness == 0) from = 0, to = 360;
    else if (to < 1) ++from;
    else --to;
  }
  const int replaced = CopyIntoTarget(source, target);
  const HIMAGE t = *target;
  const int rc = Int(L"RCShift"), by = Int(L"BYShift"), desaturate = Int(L"Desaturate");
  const bool shift = rc != 0 || by != 0;
  const int stages = (shift ? 1 : 0) + (desaturate ? 1 : 0);
  if (shift) {
    ReportProgress(1, stages);
    const double longer = std::max(KIMWidth(t), KIMHeight(t));
    // Dividing by the longer side makes the shift at its ends about 0.025 pixels per unit whatever
    // the picture size, so 40 units move the colour by about one pixel. Positive RCShift shrinks
    // red, and positive BYShift enlarges blue. The copy made earlier supplies green and the border
    // pixels that scaling skips.
    ShiftChannels(source, t, 1 - rc * (0.05 / longer), 1 + by * (0.05 / longer));
  }
  if (desaturate) {
    ReportProgress(stages, stages);
    // After a shift the target is the input, otherwise the shifted channels would be lost. The
    // sign is turned because a positive Saturation setting means the amount to take away.
    IPLHLSDesaturateSmoothEdge(shift ? t : source, t, WholePage(t), from, to, -Int(L"Saturation"), smoothness);
  }
  return replaced;
}

CFE_Decolorize::CFE_Decolorize() : CFilterBaseClass(kDecolorizeInts, nullptr, nullptr) {}

int CFE_Decolorize::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const HIMAGE t = *target;
  const RECT rect = WholePage(source);
  const KimProgressCallback progress = GetProgressFn();
  void* const user = GetProgressData();
  switch (Int(L"MethodN")) {
    // The methods write directly from the source, so an unknown MethodN leaves the target as it
    // was handed in.
    case 0: Grayscale(source, t, rect, progress, user); break;
    case 1: Desaturate(source, t, rect, progress, user); break;
    case 2: DecolorizePhotoshop5(source, t, rect, progress, user); break;
    case 3: DecolorizeAverige(source, t, rect, progress, user); break;
    case 4: DecolorizeMaximum(source, t, rect, progress, user); break;
    case 5: DecolorizeMinimum(source, t, rect, progress, user); break;
    case 6: DecolorizeChannel(source, t, 1, 0, 0, rect, progress, user); break;
    case 7: DecolorizeChannel(source, t, 0, 1, 0, rect, progress, user); break;
    case 8: DecolorizeChannel(source, t, 0, 0, 1, rect, progress, user); break;
    case 9: {
      double r = Int(L"RedChannel") / 100.0, g = Int(L"GreenChannel") / 100.0, b = Int(L"BlueChannel") / 100.0;
      const double sum = r + g + b;
      // Weights of 100, 50 and 50 per cent become 0.5, 0.25 and 0.25. A sum of zero or less is not
      // divided, and the weights are used as they stand.
      if (Int(L"Normalize") && sum > 0) r /= sum, g /= sum, b /= sum;
      DecolorizeChannel(source, t, r, g, b, rect, progress, user);
      break;
    }
    default: break;
  }
  return 0;
}

CFE_ColorShift::CFE_ColorShift() : CFilterBaseClass(nullptr, nullptr, nullptr) {}

int CFE_ColorShift::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  KimICMTransferICMData(source, *target);
  void* data = nullptr;
  int length = 0;
  GetBinary(L"Data", &data, &length);
  // Counts whole entries only; a remainder at the end of the block is ignored. Without data the
  // count is 0 and the mapping call still runs with an empty list.
  const int count = data ? length / static_cast<int>(sizeof(sHSMapEntry)) : 0;
  std::vector<sHSMapEntry> entries(static_cast<size_t>(count));
  if (count > 0) std::memcpy(entries.data(), data, entries.size() * sizeof(sHSMapEntry));
  KimHueSatMap(source, *target, entries.data(), count, 1, GetProgressFn(), GetProgressData());
  return replaced;
}

CFE_Equalize::CFE_Equalize() : CFilterBaseClass(kEqualizeInts, nullptr, nullptr) {}

int CFE_Equalize::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  KimAIPxEqualizeHistogram(source, *target, Int(L"RGB"));
  return 0;
}

// The factories keep no pointer to what they create, so releasing the element is up to the caller.
CFilterBaseClass* CreateFE_Color() { return new CFE_Color; }
CFilterBaseClass* CreateFE_Curves() { return new CFE_Curves; }
CFilterBaseClass* CreateFE_Exposure() { return new CFE_Exposure; }
CFilterBaseClass* CreateFE_Enhancement() { return new CFE_Enhancement; }
CFilterBaseClass* CreateFE_ContrastMask() { return new CFE_ContrastMask; }
CFilterBaseClass* CreateFE_ChromAberr() { return new CFE_ChromAberr; }
CFilterBaseClass* CreateFE_Decolorize() { return new CFE_Decolorize; }
CFilterBaseClass* CreateFE_ColorShift() { return new CFE_ColorShift; }
CFilterBaseClass* CreateFE_Equalize() { return new CFE_Equalize; }
