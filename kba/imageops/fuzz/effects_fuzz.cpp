// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the artistic effects, the borders, the radial distortion, the Droste effect and the
// line, spin and zoom blurs with
// small pictures of every depth, arbitrary rectangles, sizes, shifts, band widths, frames,
// coefficients, ring settings and tone levels (not numbers too), destinations of other sizes or the source
// itself, and progress that stops. No call may touch memory outside an image.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/kim/image_object.h"
#include "kba/kim_artistic_effects.h"
#include "kba/kim_barrel.h"
#include "kba/kim_blur.h"
#include "kba/kim_borders.h"
#include "kba/kim_droste.h"
#include "kba/kim_tone_filters.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Byte 16 gives 16 % 9 = 7, the NaN. The divisor has to follow the length of the table.
double Number(Input& in) {
  const double numbers[] = {0.0, -0.3, 0.25, 1.0, 3.5, -40.0, 1e9, kNaN, std::numeric_limits<double>::infinity()};
  return numbers[in.Byte() % 9];
}

// A report of 0 lets the work begin and the first one above 0 ends it, so an effect is cut off
// with part of its target written.
int StopSoon(int done, int, void*) { return done > 0 ? -1 : 0; }
// The barrel distortion takes a callback of another shape, with the user pointer first. This one
// refuses on code 0 and lets other codes pass.
int StopSoonEx(void*, int code, int, int) { return code == 0 ? -1 : 0; }

// Progress, rectangle and effect are drawn before the effect's own settings, so the same leading
// bytes keep their meaning whichever effect is chosen.
void Effects(Input& in, HIMAGE source, HIMAGE target) {
  const KimProgressCallback progress = in.Byte() & 1 ? StopSoon : nullptr;
  const RECT r = in.Rect();
  switch (in.Byte() % 5) {
    case 0: return OilifyRGB(source, target, r, in.Between(-2, 9), progress, nullptr);
    case 1: return OilifyIntensity(source, target, r, in.Between(-2, 9), progress, nullptr);
    case 2:
      return Wave(source, target, r, Number(in), Number(in), Number(in), in.Byte() & 1, in.Byte() & 1, progress,
                  nullptr);
    // Sizes from -1 to 30 cover negative, zero and blocks larger than the picture, which is at
    // most 17 pixels each way.
    case 3: return KimPixelize(source, target, r, in.Between(-1, 30), in.Between(-1, 30), progress, nullptr);
    default: return Explosion(source, target, r, in.Between(-40, 40), progress, nullptr);
  }
}

// The widths reach 20, more than a whole picture, so opposite borders can overlap. Only Envelope
// uses frame.
void Borders(Input& in, HIMAGE source, HIMAGE target, HIMAGE frame) {
  const COLORREF colour = RGB(in.Byte(), in.Byte(), in.Byte());
  switch (in.Byte() % 3) {
    case 0:
      return Border3DButton(source, target, in.Between(-2, 20), in.Between(-2, 20), in.Between(-10, 110),
                            in.Byte() & 1, colour, in.Between(-1, 4), nullptr, nullptr);
    case 1:
      return BorderFade(source, target, in.Between(-2, 20), in.Between(-2, 20), in.Between(-2, 20),
                        in.Between(-2, 20), in.Between(-10, 110), colour, nullptr, nullptr);
    default:
      return Envelope(source, target, frame, in.Rect(), colour, in.Between(-1, 5), in.Byte() & 1, nullptr, nullptr);
  }
}

void Distortions(Input& in, HIMAGE source, HIMAGE target, HIMAGE mask) {
  // The distortion returns a new picture, held here only so that it is released; the Droste effect
  // below starts from the source again.
  const KimImageRef barrel(KIMBarrelDistortion(source, Number(in), in.Between(0, 5), in.Byte() & 1,
                                               in.Byte() & 1 ? StopSoonEx : nullptr, nullptr));
  HIMAGE destination = target;
  // Adding 0.5 or 0.0 turns each int into a double, which the braces require because they refuse
  // that narrowing. They also fix the order in which the bytes are read, left to right.
  const KimDrosteSettings settings{in.Between(-5, 25) + 0.5, in.Between(-5, 25) + 0.0, in.Between(-5, 25) + 0.0,
                                   in.Between(-5, 25) + 0.5, Number(in), Number(in), Number(in), Number(in)};
  KimDroste(source, destination, mask, settings, nullptr, nullptr);
}

void ToneFilters(Input& in, HIMAGE source, HIMAGE target) {
  const RECT r = in.Rect();
  switch (in.Byte() % 4) {
    case 0: return BrightnessContrast(source, target, r, in.Between(-200, 200), in.Between(-200, 200), nullptr, nullptr);
    case 1: return Brightness(source, target, r, in.Between(-400, 400), nullptr, nullptr);
    // The number can be zero, negative, infinite or NaN, and this call takes no progress callback.
    case 2: return GammaCorrection(source, target, r, Number(in));
    default:
      return AdjustLevels(source, target, r, in.Between(-300, 300), Number(in), in.Between(-300, 300),
                          in.Between(-300, 300), in.Between(-300, 300), static_cast<BYTE>(in.Byte()));
  }
}

// Lengths, angles, amounts and centres of every kind, with or without a mask of any size.
void PointBlurs(Input& in, HIMAGE source, HIMAGE target, HIMAGE mask) {
  // Gives 2, 3 or 4: byte 5 makes 2 + 5 % 3 = 4.
  const int kind = 2 + in.Byte() % 3;
  // Half the runs pass no mask. When there is one, its size is drawn apart from the source's, so
  // it may be smaller than the picture it weighs.
  const HIMAGE weights = in.Byte() & 1 ? mask : 0;
  const int highQuality = in.Byte() & 1;
  const KimProgressCallback progress = in.Byte() & 1 ? StopSoon : nullptr;
  KimAIPxBlur(source, weights, target, kind, Number(in), Number(in), highQuality, Number(in), Number(in), progress,
              nullptr);
}

}  // namespace

// Steps come in pairs where a filter may work in place: first source into target, then one picture
// as both. The second call meets pixels the earlier steps have left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const KimImageRef source(Picture(in));
  const KimImageRef target(Picture(in, source.Get()));
  Effects(in, source.Get(), target.Get());
  Effects(in, source.Get(), source.Get());
  // Made without a model picture, so its depth is independent of the source's; the mask below
  // mostly follows the source.
  const KimImageRef frame(Picture(in));
  Borders(in, source.Get(), target.Get(), frame.Get());
  Borders(in, target.Get(), target.Get(), frame.Get());
  const KimImageRef mask(Picture(in, source.Get()));
  Distortions(in, source.Get(), target.Get(), mask.Get());
  ToneFilters(in, source.Get(), target.Get());
  ToneFilters(in, target.Get(), target.Get());
  PointBlurs(in, source.Get(), target.Get(), mask.Get());
  PointBlurs(in, target.Get(), target.Get(), mask.Get());
  return 0;
}
