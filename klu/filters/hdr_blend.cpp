// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/hdr_blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kba/kim_blur.h"
#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_tone_filters.h"
#include "kba/transparent_blits.h"
#include "platform/win/mul_div.h"

namespace {

// Blends the exposures in two passes: the shadows exposure is composited over the base, then the
// lights exposure over that result. For each pass the side's own luminance goes through
// HDRToneTable, is blurred and serves as the alpha. Without a base, the mean of both sides at
// contrast 50 stands in. Temporary images sit in KimImageRef holders, while helpers returning a
// plain HIMAGE hand it to their caller, with 0 for failure.
void Step(HDRBlendProgressCallback progress, void* data) {
  if (progress) progress(data, -1);
}

RECT Whole(HIMAGE image) { return RECT{0, 0, KIMWidth(image), KIMHeight(image)}; }

// A new image of the source's size and depth holding the source with brightness 0 and the
// contrast.
HIMAGE WithContrast(HIMAGE source, int contrast) {
  const HIMAGE result = KIMCreateImage(KIMWidth(source), KIMHeight(source), KIMbpp(source));
  if (result) BrightnessContrast(source, result, Whole(source), 0, contrast, nullptr, nullptr);
  return result;
}

// A full copy of the second image whose every channel value is the truncated mean of both.
HIMAGE AverageImages(HIMAGE first, HIMAGE second) {
  // The copy gives the size and depth and is also the second operand, overwritten in place. The
  // loops go by its size, so the first image must match it.
  const HIMAGE average = KIMCreateImageFrom(second, 0);
  if (!average) return 0;
  const int height = KIMHeight(second), deep = KIMbpp(second) == 48;
  const size_t values = static_cast<size_t>(KIMWidth(second)) * 3;
  for (int y = 0; y < height; ++y) {
    const uint8_t* a = KIMGetBits(first) + static_cast<size_t>(KIMGetScanBytes(first)) * y;
    uint8_t* b = KIMGetBits(average) + static_cast<size_t>(KIMGetScanBytes(average)) * y;
    for (size_t i = 0; i < values; ++i) {
      if (deep) {
        // Copying the bytes reads a 16-bit value without asking anything of the row's alignment.
        uint16_t x = 0, z = 0;
        std::memcpy(&x, a + 2 * i, 2);
        std::memcpy(&z, b + 2 * i, 2);
        // The sum is made in int, so two values of 65535 do not overflow; 10 and 13 give 11.
        const uint16_t mean = static_cast<uint16_t>((x + z) / 2);
        std::memcpy(b + 2 * i, &mean, 2);
      } else {
        b[i] = static_cast<uint8_t>((a[i] + b[i]) / 2);
      }
    }
  }
  return average;
}

// The unblurred mask: the table's opacity for each pixel's luminance (the high byte of each
// channel at 48 bits), in an 8-bit grey image.
HIMAGE LuminanceMask(HIMAGE image, const std::array<int, 256>& table) {
  const int width = KIMWidth(image), height = KIMHeight(image), deep = KIMbpp(image) == 48;
  const HIMAGE mask = KIMCreateGrayScaleImage(width, height);
  if (!mask) return 0;
  // Blue, green and red are read at offsets 0, 1 and 2 of a 3-byte pixel, or at 1, 3 and 5 of a
  // 6-byte one.
  const int step = deep ? 6 : 3, high = deep ? 1 : 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* pixel = KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * y;
    uint8_t* out = KIMGetBits(mask) + static_cast<size_t>(KIMGetScanBytes(mask)) * y;
    for (int x = 0; x < width; ++x, pixel += step) {
      const uint32_t blue = pixel[high], green = pixel[(deep ? 2 : 1) + high], red = pixel[(deep ? 4 : 2) + high];
      // The weights add up to 32768, which the shift by 15 divides out, so white gives exactly 255
      // and the index stays inside the table.
      out[x] = static_cast<uint8_t>(table[(red * 9798 + green * 19234 + blue * 3736) >> 15]);
    }
  }
  return mask;
}

// The mask blurred with the radius: 16 bits deep for a 48-bit source when that can be made,
// else 8 bits.
HIMAGE BlurredMask(HIMAGE mask, int radius, bool deep) {
  const int width = KIMWidth(mask), height = KIMHeight(mask);
  if (deep) {
    // A failure at any point here falls through to the 8-bit mask instead of failing the blend.
    KimImageRef wide(KimCreateImageEx(width, height, 16, 1, 1)), blurred(KimCreateImageEx(width, height, 16, 1, 1));
    if (wide.Get() && blurred.Get() && KimConvertColors(mask, wide.Get(), 0, 16, 0, nullptr, nullptr, 0) &&
        KimGaussianBlur(wide.Get(), blurred.Get(), radius, nullptr, nullptr)) {
      return blurred.Detach();
    }
  }
  KimImageRef blurred(KIMCreateGrayScaleImage(width, height));
  if (!blurred.Get() || !KimGaussianBlur(mask, blurred.Get(), radius, nullptr, nullptr)) return 0;
  return blurred.Detach();
}

// The mask is made from the side exposure itself, not from the base it will be laid over.
HIMAGE BuildToneMask(bool descending, HIMAGE image, int threshold, int size, int intensity, int radius) {
  const KimImageRef mask(LuminanceMask(image, HDRToneTable(descending, threshold, size, intensity)));
  return mask.Get() ? BlurredMask(mask.Get(), radius, KIMbpp(image) == 48) : 0;
}

// A full copy of the base with the source composited over it through the mask as its alpha.
HIMAGE CompositeThroughMask(HIMAGE base, HIMAGE source, HIMAGE mask) {
  KimImageRef result(KIMCreateImageFrom(base, 0));
  if (!result.Get()) return 0;
  const RECT all{0, 0, KIMWidth(base) - 1, KIMHeight(base) - 1};
  if (!IPLTransparentBlt2(source, result.Get(), mask, 0, 0, all, all, 0)) return 0;
  return result.Detach();
}

// The base taken through one side's mask (or a copy of it without that side); two steps.
HIMAGE TakeSide(HIMAGE base, HIMAGE side, bool descending, int threshold, int size, int intensity, int radius,
                HDRBlendProgressCallback progress, void* data) {
  // A missing side still reports its two steps, which keeps the count the same for the caller, and
  // still gives a new image, so the caller can release the result either way.
  if (!side) {
    Step(progress, data);
    Step(progress, data);
    return KIMCreateImageFrom(base, 0);
  }
  const KimImageRef mask(BuildToneMask(descending, side, threshold, size, intensity, radius));
  // The step is reported even when the mask could not be made.
  Step(progress, data);
  const HIMAGE result = mask.Get() ? CompositeThroughMask(base, side, mask.Get()) : 0;
  Step(progress, data);
  return result;
}

}  // namespace

// The blur values set here are per mille of the diagonal, so they must pass through ForPictureSize
// before Blend reads them as pixels.
void HDRBlendSettings::SetDefaults() {
  LightsTreshold = 158;
  LightsBlendSize = 105;
  LightsBlurDiameter = 31;
  LightsIntensity = 255;
  ShadowsTreshold = 72;
  ShadowsBlendSize = 105;
  ShadowsBlurDiameter = 31;
  ShadowsIntensity = 255;
  Contrast = 0;
}

std::array<int, 256> HDRToneTable(bool descending, int threshold, int size, int intensity) {
  // Threshold 158 and size 105 give a ramp from 106 up to 211. Ascending with intensity 255,
  // luminance 106 gets 0, 158 gets 126 and 211 gets 255.
  int start = threshold - size / 2, end = start + size;
  // A ramp that would leave the range is moved, not cut, so it keeps its slope: threshold 20 and
  // size 105 give 0 to 105, threshold 240 gives 150 to 255.
  if (start < 0) {
    start = 0;
    end = size;
  } else if (end > 255) {
    end = 255;
    start = 255 - size;
  }
  std::array<int, 256> table{};
  for (int i = 0; i < 256; ++i) {
    if (i < start) {
      table[i] = descending ? intensity : 0;
    } else if (i < end) {
      // With size 0 start equals end, so this branch is not reached and nothing is divided by 0.
      const int ramp = MulDiv(i - start, intensity, size);
      table[i] = descending ? intensity - ramp : ramp;
    } else {
      table[i] = descending ? 0 : intensity;
    }
  }
  return table;
}

int HDRBlurDiameterPixels(int perMille, int width, int height) {
  // The squares are taken in double because they could overflow an int. A 4000 x 3000 picture has
  // a diagonal of 5000, and 31 per mille of it is 155 pixels.
  const int diagonal = static_cast<int>(std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height));
  return std::max(1, diagonal * perMille / 1000);
}

HDRBlendSettings HDRBlendSettings::ForPictureSize(int width, int height) const {
  // Works on a copy, so the stored settings stay per mille. The result holds radii (a diameter of
  // 155 becomes 77) and must not be scaled again.
  HDRBlendSettings scaled = *this;
  scaled.LightsBlurDiameter = std::max(1, HDRBlurDiameterPixels(LightsBlurDiameter, width, height) / 2);
  scaled.ShadowsBlurDiameter = std::max(1, HDRBlurDiameterPixels(ShadowsBlurDiameter, width, height) / 2);
  return scaled;
}

HIMAGE HDRExposures::Blend(const HDRBlendSettings& settings, HDRBlendProgressCallback progress, void* data) const {
  // Owns a base made here until the function returns; middle only borrows it.
  KimImageRef madeBase;
  HIMAGE middle = base;
  if (!middle) {
    if (!lights || !shadows) return 0;
    const KimImageRef average(AverageImages(lights, shadows));
    if (!average.Get()) return 0;
    madeBase.Reset(WithContrast(average.Get(), 50));
    middle = madeBase.Get();
    if (!middle) return 0;
  }
  // The shadows go first, so where both masks are opaque the lights exposure, composited later,
  // wins.
  const KimImageRef first(TakeSide(middle, shadows, true, settings.ShadowsTreshold, settings.ShadowsBlendSize,
                             settings.ShadowsIntensity, settings.ShadowsBlurDiameter, progress, data));
  if (!first.Get()) return 0;
  KimImageRef second(TakeSide(first.Get(), lights, false, settings.LightsTreshold, settings.LightsBlendSize,
                        settings.LightsIntensity, settings.LightsBlurDiameter, progress, data));
  if (!second.Get() || settings.Contrast == 0) return second.Detach();
  // This makes another image, so the one in second is released on return and only the result
  // passes to the caller.
  const HIMAGE result = WithContrast(second.Get(), settings.Contrast);
  Step(progress, data);
  return result;
}
