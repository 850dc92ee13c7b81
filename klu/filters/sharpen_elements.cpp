// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/sharpen_elements.h"

#include <algorithm>

#include "kba/kim_ipl_filters.h"
#include "kba/kim_noise_reduction.h"
#include "kba/kim_sharpen.h"
#include "kba/kim_sharpen_matrix.h"
#include "kba/kim_unsharp.h"
#include "kba/kim_levels.h"
#include "kba/kim_vignetting.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"

namespace {

// Six filter elements, each running one or two image library routines on a page. A constructor
// hands its table of defaults to the base class, and Process reads the values back by name, scales
// them to the units of the routine and calls it. Apart from the Wiener element, they first copy
// the source into the target, work on that copy and return what CopyIntoTarget answered. The
// unsharp and Wiener elements share SharpenByMatrix, which reads the source itself and writes the
// target.
const sFilterIntDefault kUnsharpInts[] = {
    {L"Type", 1}, {L"Strength", 50}, {L"Treshold", 2}, {L"Luminosity", 0}, {L"HQ", 1}, {L"", 0}};
const sFilterFloatDefault kUnsharpFloats[] = {{L"Radius", 7.0f}, {L"", 0}};
// Process looks the values up by these exact names, so a key spelled differently here and there
// would no longer meet its default.
const sFilterIntDefault kNoiseInts[] = {{L"Despecle", 0}, {L"DespeckleType", 0}, {L"RemoveAdditive", 1},
                                        {L"NoiseChar", 0}, {L"Level", 50},       {L"LevelC", 50},
                                        {L"", 0}};
const sFilterFloatDefault kSoftFocusFloats[] = {
    {L"Detail1", 1.0f}, {L"Detail2", 1.0f}, {L"Detail3", 1.0f}, {L"Detail4", 1.0f}, {L"Detail5", 1.0f}, {L"", 0}};
const sFilterIntDefault kVignettingInts[] = {{L"Strength", 100}, {L"UseDiameter", 1},  {L"Diameter", 20},
                                             {L"Gamma", 100},    {L"AutoContrast", 0}, {L"PreserveColors", 0},
                                             {L"", 0}};
const sFilterIntDefault kSharpenInts[] = {{L"FineSharpen", 0}, {L"IPLBlur", 0}, {L"LumOnly", 0}, {L"", 0}};
const sFilterIntDefault kWienerInts[] = {{L"Type", 1}, {L"", 0}};
const sFilterFloatDefault kWienerFloats[] = {{L"Radius", 0.8f}, {L"Amount", 1.0f}, {L"Angle", 0.0f},
                                             {L"Corr", 0.5f},   {L"Noise", 0.25f}, {L"", 0}};

// The sharpening matrix of half size `halfSize` applied from the source into the target in two
// steps (the matrix, then the pass); the target keeps what it holds when no matrix comes back.
void SharpenByMatrix(CFilterBaseClass& element, HIMAGE source, HIMAGE target, unsigned halfSize, float gaussRadius,
                     float gaussAmount, float discRadius, float discAmount, int motion, float angle, float correlation,
                     float noise) {
  // Progress is split over two steps, since computing the matrix and applying it both report
  // through the same callback.
  CElementSteps steps(element, 2);
  float* kernel = KimComputeSharpenMatrix(halfSize, gaussRadius, gaussAmount, discRadius, discAmount, motion, angle,
                                          correlation, noise, steps.Callback(), steps.Data());
  if (!kernel) return;
  steps.Enter(2);
  // A half size of 4 gives a matrix 2 * 4 + 1 = 9 wide, always odd, so that one cell lies on the
  // pixel itself.
  KimMatrixSharpen(source, target, kernel, 2 * halfSize + 1, steps.Callback(), steps.Data());
  // The matrix was allocated by the library and goes back through its own KimDelete, once the pass
  // no longer reads it.
  KimDelete(kernel);
}

}  // namespace

CFE_Unsharp::CFE_Unsharp() : CFilterBaseClass(kUnsharpInts, kUnsharpFloats, nullptr) {}

// Type picks the method: 1 unsharp mask, 2 matrix with a Gaussian radius, 3 matrix with a disc
// radius, 4 wavelet gains, and any other value the plain sharpening.
int CFE_Unsharp::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const HIMAGE t = *target;
  const int strength = Int(L"Strength"), threshold = Int(L"Treshold"), luminosity = Int(L"Luminosity");
  const float radius = Float(L"Radius");
  const int type = Int(L"Type");
  if (type == 1) {
    // The flag is 1 up to and including a radius of 600 and 0 above it.
    const int gaussian = radius <= 600 ? 1 : 0;
    KimAIPUnsharp(t, strength, radius, threshold, luminosity, gaussian, GetProgressFn(), GetProgressData());
  } else if (type == 2 || type == 3) {
    // The matrix kinds take the radius in tenths and the strength in percent: the defaults 7.0 and
    // 50 become 0.7 and 0.5, and the half size is 3.7 rounded to 4, a 9 by 9 matrix.
    const float r = radius / 10, amount = strength / 100.0f;
    const unsigned size = static_cast<unsigned>(RoundHalfAway(r + 3));
    // Types 2 and 3 differ only in which pair of arguments gets radius and amount; the other pair
    // is 0. The threshold serves as the noise term, so 2 becomes 0.002.
    if (type == 2) SharpenByMatrix(*this, source, t, size, r, amount, 0, 0, 0, 0.0f, 0.5f, threshold / 1000.0f);
    else SharpenByMatrix(*this, source, t, size, 0, 0, r, amount, 0, 0.0f, 0.5f, threshold / 1000.0f);
  } else if (type == 4) {
    // Strength 50 gives the gains 1.5, 0.5, 0.95, 1 and 1. The floors stop the second gain at 0.4
    // from strength 60 on and the third at 0.8 from 200 on.
    const float gains[5] = {1 + strength / 100.0f, std::max(0.4f, 1 - strength / 100.0f),
                            std::max(0.8f, 1 - strength / 1000.0f), 1.0f, 1.0f};
    KimWaveletEQ(t, 0, gains, gains, GetProgressFn(), GetProgressData());
  } else {
    // The mode argument is the reverse of the setting: 1 when Luminosity is 0. Strength 50 becomes
    // an amount of 1.0.
    KimAIPSharpen(t, strength / 50.0, luminosity == 0 ? 1 : 0, 0.0, GetProgressFn(), GetProgressData());
  }
  return replaced;
}

CFE_Noise::CFE_Noise() : CFilterBaseClass(kNoiseInts, nullptr, nullptr) {}

int CFE_Noise::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const int type = Int(L"DespeckleType");
  // DespeckleType packs two choices into one number: 1 to 3 are group 1 with variants 1 to 3, and
  // 4 to 6 are group 2 with the same variants. So 5 gives group 2, variant 2, while 0 gives group
  // 0, variant 1.
  const int group = type > 3 ? 2 : type >= 1 ? 1 : 0;
  const int variant = type == 2 || type == 5 ? 2 : type == 3 || type == 6 ? 3 : 1;
  KimFilterImageNoise(*target, Int(L"Despecle"), group, Int(L"RemoveAdditive"), variant, Int(L"NoiseChar"),
                      Int(L"Level"), Int(L"LevelC"), GetProgressFn(), GetProgressData());
  return replaced;
}

CFE_SoftFocus::CFE_SoftFocus() : CFilterBaseClass(nullptr, kSoftFocusFloats, nullptr) {}

int CFE_SoftFocus::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const float gains[5] = {Float(L"Detail1"), Float(L"Detail2"), Float(L"Detail3"), Float(L"Detail4"),
                          Float(L"Detail5")};
  // One gain table serves for both gain arguments.
  KimWaveletEQ(*target, 0, gains, gains, GetProgressFn(), GetProgressData());
  return replaced;
}

CFE_Vignetting::CFE_Vignetting() : CFilterBaseClass(kVignettingInts, nullptr, nullptr) {}

int CFE_Vignetting::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const HIMAGE t = *target;
  const int strength = Int(L"Strength"), gamma = Int(L"Gamma"), autoContrast = Int(L"AutoContrast");
  // With Gamma at 100 and AutoContrast at 0 the balance pass is left out, and PreserveColors then
  // has no effect. The step count must follow this choice, as Enter(2) is called only with the
  // pass.
  const bool balance = gamma != 100 || autoContrast != 0;
  CElementSteps steps(*this, balance ? 2 : 1);
  if (strength != 0) {
    if (Int(L"UseDiameter")) KimAIPAntiVignettingCos4(t, strength, Int(L"Diameter"), steps.Callback(), steps.Data());
    else KimAIPAntiVignetting(t, strength, steps.Callback(), steps.Data());
  }
  if (balance) {
    steps.Enter(2);
    KimAIPBalanceImage(t, 1.0, 1.0, 1.0, gamma / 100.0, autoContrast, 1, 1, 0.0, Int(L"PreserveColors"),
                       steps.Callback(), steps.Data());
  }
  return replaced;
}

CFE_Sharpen::CFE_Sharpen() : CFilterBaseClass(kSharpenInts, nullptr, nullptr) {}

int CFE_Sharpen::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int replaced = CopyIntoTarget(source, target);
  const HIMAGE t = *target;
  // LumOnly is reversed on its way to the library: 0 becomes mode 1, anything else mode 0.
  const int fine = Int(L"FineSharpen"), box = Int(L"IPLBlur"), mode = Int(L"LumOnly") == 0 ? 1 : 0;
  CElementSteps steps(*this, fine != 0 && box != 0 ? 2 : 1);
  ReportProgress(0, 0);
  // The sign of FineSharpen chooses the direction: -25 blurs by 0.5, 25 sharpens by 0.5, and 0
  // does neither.
  if (fine < 0) KimAIPBlur(t, -fine / 50.0, mode, -1.0, steps.Callback(), steps.Data());
  if (fine > 0) KimAIPSharpen(t, fine / 50.0, mode, -1.0, steps.Callback(), steps.Data());
  if (box != 0) {
    // IPLBlurCenter takes no callback, so progress is reported by hand before it.
    ReportProgress(1, 1);
    IPLBlurCenter(t, t, box);
  }
  return replaced;
}

CFE_Wiener::CFE_Wiener() : CFilterBaseClass(kWienerInts, kWienerFloats, nullptr) {}

// No copy is made first: the matrix pass fills the target from the source, so *target must already
// hold an image. The handle is not changed, and the answer is 0.
int CFE_Wiener::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const float radius = Float(L"Radius"), amount = Float(L"Amount");
  const int type = Int(L"Type");
  // The radius is used as it stands, not in tenths as in CFE_Unsharp: 0.8 gives 3.8, rounded to a
  // half size of 4. Only the noise is divided, 0.25 becoming 0.025.
  const unsigned size = static_cast<unsigned>(RoundHalfAway(radius + 3));
  const float noise = Float(L"Noise") / 10, angle = Float(L"Angle"), correlation = Float(L"Corr");
  // Type 0 uses the Gaussian pair; other types use the disc pair, and 2 also turns the motion flag
  // on.
  if (type != 0) {
    SharpenByMatrix(*this, source, *target, size, 0, 0, radius, amount, type == 2, angle, correlation, noise);
  } else {
    SharpenByMatrix(*this, source, *target, size, radius, amount, 0, 0, 0, angle, correlation, noise);
  }
  return 0;
}

// The factories return objects made with new and keep no pointer to them, so the caller owns the
// element.
CFilterBaseClass* CreateFE_Unsharp() { return new CFE_Unsharp; }
CFilterBaseClass* CreateFE_Noise() { return new CFE_Noise; }
CFilterBaseClass* CreateFE_SoftFocus() { return new CFE_SoftFocus; }
CFilterBaseClass* CreateFE_Vignetting() { return new CFE_Vignetting; }
CFilterBaseClass* CreateFE_Sharpen() { return new CFE_Sharpen; }
CFilterBaseClass* CreateWienerFilterElement() { return new CFE_Wiener; }
