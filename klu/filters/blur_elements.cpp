// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/blur_elements.h"

#include <string>

#include "kba/kim_artistic_effects.h"
#include "kba/kim_blur.h"
#include "kba/kim_convolutions.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_sharpen.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"

namespace {

// Runs five neighbourhood effects, each a filter element whose constructor hands its table of
// named defaults to the base class and whose Process reads the settings back by those names.
// Process turns the page's numbers into the units the kim routines take and passes them the source
// and the target handle. The blur first copies the source into the target and may also replace the
// alpha mask in the process info; the other four pass the source straight to their operation and
// answer 0.
const sFilterIntDefault kBlurInts[] = {{L"Type", 1}, {L"Blur", 3}, {L"Angle", 0},         {L"HQ", 0},
                                       {L"X", 50},   {L"Y", 50},   {L"SelectionOnly", 0}, {L"", 0}};
const sFilterIntDefault kConvolveInts[] = {{L"AutoScale", 1}, {L"", 0}};
// With only the centre weight E22 at 1, the default kernel gives each pixel back unchanged.
const sFilterFloatDefault kConvolveFloats[] = {
    {L"Scale", 1.0f}, {L"Offset", 0.0f}, {L"E00", 0}, {L"E01", 0}, {L"E02", 0}, {L"E03", 0}, {L"E04", 0},
    {L"E10", 0},      {L"E11", 0},       {L"E12", 0}, {L"E13", 0}, {L"E14", 0}, {L"E20", 0}, {L"E21", 0},
    {L"E22", 1.0f},   {L"E23", 0},       {L"E24", 0}, {L"E30", 0}, {L"E31", 0}, {L"E32", 0}, {L"E33", 0},
    {L"E34", 0},      {L"E40", 0},       {L"E41", 0}, {L"E42", 0}, {L"E43", 0}, {L"E44", 0}, {L"", 0}};
const sFilterIntDefault kEmbossInts[] = {
    {L"EmbossAmount", 100}, {L"EmbossLightSource", 0}, {L"EmbossCoatingColor", 0x808080}, {L"EmbossDesaturate", 0},
    {L"", 0}};
const sFilterIntDefault kEdgeInts[] = {{L"EdgeAmount", 20}, {L"EdgeWrap", 0}, {L"", 0}};
const sFilterIntDefault kExplosionInts[] = {{L"ExplosionShift", 15}, {L"", 0}};

// Relief kernels by light direction (rows from the top); direction 4 has none.
constexpr int kEmbossKernels[9][3][3] = {
    {{1, 1, 0}, {1, 0, -1}, {0, -1, -1}},  {{1, 1, 1}, {0, 0, 0}, {-1, -1, -1}}, {{0, 1, 1}, {-1, 0, 1}, {-1, -1, 0}},
    {{1, 0, -1}, {1, 0, -1}, {1, 0, -1}},  {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},    {{-1, 0, 1}, {-1, 0, 1}, {-1, 0, 1}},
    {{0, -1, -1}, {1, 0, -1}, {1, 1, 0}},  {{-1, -1, -1}, {0, 0, 0}, {1, 1, 1}}, {{-1, -1, 0}, {-1, 0, 1}, {0, 1, 1}}};

// Border modes of the 3 x 3 operations.
constexpr int kWrapRound = 0, kRepeatEdge = 1, kBlackBeyond = 2;

}  // namespace

CFE_Blur::CFE_Blur() : CFilterBaseClass(kBlurInts, nullptr, nullptr) {}

// Type 0 blurs the copy in the target in place, while the other types read the source again and
// write the target. Either way the answer is what CopyIntoTarget returned.
int CFE_Blur::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int replaced = CopyIntoTarget(source, target);
  // Read only after the copy, since CopyIntoTarget gets the handle's address and can change it.
  const HIMAGE t = *target;
  const int type = Int(L"Type"), strength = Int(L"Blur");
  const HIMAGE limit = Int(L"SelectionOnly") && info ? info->selectionMask : 0;
  if (GetProgressFn()) ReportProgress(0, 0);
  // Strength 0 leaves the plain copy as the result and the alpha mask as it was.
  if (strength == 0) return replaced;
  const HIMAGE alpha = info ? info->alphaMask : 0;
  if (type != 0) {
    // Type 2 ignores the angle setting. X and Y are percentages, with Y counted from the opposite
    // edge: X 50 and Y 20 become 0.5 and 0.8.
    const double angle = type == 2 ? 0 : Int(L"Angle"), x = Int(L"X") / 100.0, y = (100 - Int(L"Y")) / 100.0;
    const int hq = Int(L"HQ");
    KimAIPxBlur(source, limit, t, type - 1, strength, angle, hq, x, y, GetProgressFn(), GetProgressData());
    // The mask gets the same blur as the picture so that both soften alike. It runs without
    // progress, and if no image can be made the old mask stays in place.
    if (alpha) {
      const HIMAGE blurred = KimCreateImageEx(KIMWidth(alpha), KIMHeight(alpha), KIMbpp(alpha), 1, 1);
      if (blurred) {
        KimInitAlphaPalette(blurred);
        KimAIPxBlur(alpha, limit, blurred, type - 1, strength, angle, hq, x, y, nullptr, nullptr);
        info->alphaMask = blurred;
      }
    }
    return replaced;
  }
  // The default strength of 3 becomes 0.06 here, whereas the other types take the number unscaled.
  KimAIPBlur(t, strength / 50.0, 1, 0, GetProgressFn(), GetProgressData());
  if (alpha) {
    const HIMAGE blurred = KIMCreateImageFrom(alpha, 0);
    if (blurred) {
      KimAIPBlur(blurred, strength / 50.0, 1, 0, nullptr, nullptr);
      info->alphaMask = blurred;
    }
  }
  return replaced;
}

CFE_Convolve::CFE_Convolve() : CFilterBaseClass(kConvolveInts, kConvolveFloats, nullptr) {}

int CFE_Convolve::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // The operation's kernel row r weighs the line r - 2 scan lines up in memory, that is two
  // picture rows below for row 0: the page's top row goes to the operation's last.
  float kernel[5][5];
  double sum = 0;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      const std::wstring name = L"E" + std::to_wstring(row) + std::to_wstring(column);
      kernel[4 - row][column] = Float(name.c_str());
      sum += kernel[4 - row][column];
    }
  }
  // Automatic scaling divides by the sum of the weights, which keeps the brightness: 25 weights of
  // 1 give 25, a plain average. Weights that cancel out, such as 8 amid eight of -1, sum to 0 and
  // use 1 instead.
  const float divisor = Int(L"AutoScale") ? (sum == 0 ? 1.0f : static_cast<float>(sum)) : Float(L"Scale");
  KimConvolve5x5(source, *target, WholePage(source), kernel, Float(L"Offset"), divisor, GetProgressFn(),
                 GetProgressData());
  return 0;
}

CFE_Emboss::CFE_Emboss() : CFilterBaseClass(kEmbossInts, nullptr, nullptr) {}

int CFE_Emboss::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int light = Int(L"EmbossLightSource");
  const unsigned coating = UInt(L"EmbossCoatingColor");
  const RECT rect = WholePage(source);
  // The range test keeps the index inside the nine kernels, and direction 4 is skipped because its
  // kernel is all zeros.
  if (light >= 0 && light <= 8 && light != 4) {
    // Each kernel used here sums to zero, so even areas give no relief of their own. The coating
    // colour is split into bytes, lowest first, and the default amount of 100 becomes a factor of
    // 2.0.
    KimConvolve3x3(source, *target, rect, kEmbossKernels[light], coating & 0xFF, (coating >> 8) & 0xFF,
                   (coating >> 16) & 0xFF, Int(L"EmbossAmount") / 50.0f, kBlackBeyond, nullptr, nullptr);
  }
  // Works in place on the finished relief, so it has to follow the convolution, which writes the
  // target.
  if (Int(L"EmbossDesaturate")) Desaturate(*target, *target, rect, nullptr, nullptr);
  return 0;
}

CFE_Edge::CFE_Edge() : CFilterBaseClass(kEdgeInts, nullptr, nullptr) {}

int CFE_Edge::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // The amount is in tenths: the default 20 becomes 2.0.
  Edge(source, *target, WholePage(source), Int(L"EdgeAmount") / 10.0f, Int(L"EdgeWrap") ? kWrapRound : kRepeatEdge,
       GetProgressFn(), GetProgressData());
  return 0;
}

CFE_Explosion::CFE_Explosion() : CFilterBaseClass(kExplosionInts, nullptr, nullptr) {}

int CFE_Explosion::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  Explosion(source, *target, WholePage(source), Int(L"ExplosionShift"), GetProgressFn(), GetProgressData());
  return 0;
}

// Each factory returns a new object that the caller owns.
CFilterBaseClass* CreateFE_Blur() { return new CFE_Blur; }
CFilterBaseClass* CreateFE_Convolve() { return new CFE_Convolve; }
CFilterBaseClass* CreateFE_Emboss() { return new CFE_Emboss; }
CFilterBaseClass* CreateFE_Edge() { return new CFE_Edge; }
CFilterBaseClass* CreateFE_Explosion() { return new CFE_Explosion; }
