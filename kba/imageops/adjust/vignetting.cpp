// SPDX-License-Identifier: GPL-3.0-or-later
// Vignetting: a brightness map from a blurred thumbnail flattened out of the image, or a radial
// cosine gain; and the weighted blend of two images both use.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kba/image_scaling.h"
#include "kba/imageops/filters/filter_frame.h"
#include "kba/imageops/ipl/arithmetic_exports.h"
#include "kba/imageops/ipl/neighbourhood.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"
#include "kba/kim_vignetting.h"

namespace {

// Depths of 16 and 48 bits store 16-bit samples, so this answer picks between the uint16_t and
// uint8_t template versions.
bool Deep(HIMAGE image) { return KIMbpp(image) == 48 || KIMbpp(image) == 16; }

// The row loops take their size and depth from the first image alone, so a pair that differed
// would be read out of bounds. Packed depths below 8 bits have no whole samples to work on.
bool Matches(HIMAGE a, HIMAGE b) {
  return a && b && KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b) && KIMbpp(a) == KIMbpp(b) &&
         KIMbpp(a) >= 8 && KIMbpp(a) % 8 == 0 && KIMGetBits(a) && KIMGetBits(b);
}

// visit(samples of a, samples of b, count) row by row.
template <typename Sample, typename Visit>
void ForEachRowPair(HIMAGE a, HIMAGE b, Visit visit) {
  // Samples in a row without its padding: 10 pixels of 48 bits give 10 * 48 / 8 / 2 = 30.
  const int64_t count = static_cast<int64_t>(KIMWidth(a)) * KIMbpp(a) / 8 / static_cast<int64_t>(sizeof(Sample));
  for (int y = 0; y < KIMHeight(a); ++y) {
    visit(reinterpret_cast<Sample*>(KIMGetBits(a) + static_cast<int64_t>(y) * KIMGetScanBytes(a)),
          reinterpret_cast<const Sample*>(KIMGetBits(b) + static_cast<int64_t>(y) * KIMGetScanBytes(b)), count);
  }
}

// Rounds and clamps to the range of Sample. The negated test also sends NaN to 0, which must not
// reach the integer cast.
template <typename Sample>
Sample Limited(double value) {
  // The complement is computed as an int of -1; the cast back makes it 255 or 65535.
  constexpr double kTop = static_cast<Sample>(~Sample{0});
  if (!(value > 0)) return 0;
  return static_cast<Sample>(std::min(std::nearbyint(value), kTop));
}

template <typename Sample>
void Mix(HIMAGE a, HIMAGE b, double weight) {
  // One table entry for every possible sample value (256 or 65536), so the pixel loop needs only
  // two lookups and an addition.
  constexpr int kLevels = 1 << (8 * sizeof(Sample));
  std::vector<double> ta(kLevels), tb(kLevels);
  for (int i = 0; i < kLevels; ++i) {
    ta[i] = i * weight;
    tb[i] = i * (1 - weight);
  }
  // The result replaces a. Weights outside 0..1 give sums outside the sample range, which Limited
  // clamps.
  ForEachRowPair<Sample>(a, b, [&](Sample* x, const Sample* y, int64_t n) {
    for (int64_t i = 0; i < n; ++i) x[i] = Limited<Sample>(ta[x[i]] + tb[y[i]]);
  });
}

// out = limit(k x a + offset - b) sample by sample (k 1: flattening, k 2: reflecting).
template <typename Sample>
void Difference(HIMAGE a, HIMAGE b, HIMAGE out, int k, double offset) {
  // Three samples per pixel are assumed, so only 24-bit and 48-bit images fit here. Each sample is
  // read before its own position is written, which lets out be the same image as a.
  const int64_t count = static_cast<int64_t>(KIMWidth(a)) * 3;
  for (int y = 0; y < KIMHeight(a); ++y) {
    const auto row = [&](HIMAGE image) { return KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image); };
    const auto* pa = reinterpret_cast<const Sample*>(row(a));
    const auto* pb = reinterpret_cast<const Sample*>(row(b));
    auto* po = reinterpret_cast<Sample*>(row(out));
    for (int64_t i = 0; i < count; ++i) po[i] = Limited<Sample>(k * static_cast<double>(pa[i]) + offset - pb[i]);
  }
}

// Flattening: a sample of 100 where the map has 80 and the mean is 120 becomes 100 + 120 - 80 =
// 140. Places darker than the mean gain, brighter ones lose.
void AddOffsetDifference(HIMAGE source, HIMAGE map, HIMAGE destination, double offset) {
  if (Deep(source)) Difference<uint16_t>(source, map, destination, 1, offset);
  else Difference<uint8_t>(source, map, destination, 1, offset);
}

// Mirrors other about source: source 100 and other 140 give 2 * 100 - 140 = 60.
void ReflectDifference(HIMAGE source, HIMAGE other, HIMAGE destination) {
  if (Deep(source)) Difference<uint16_t>(source, other, destination, 2, 0);
  else Difference<uint8_t>(source, other, destination, 2, 0);
}

// Turns the image grey (0.299 R + 0.587 G + 0.114 B, truncated after adding a half) and answers
// the integer mean.
template <typename Sample>
int64_t GreyWithMean(HIMAGE image) {
  int64_t sum = 0;
  for (int y = 0; y < KIMHeight(image); ++y) {
    auto* p = reinterpret_cast<Sample*>(KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image));
    for (int x = 0; x < KIMWidth(image); ++x, p += 3) {
      const auto grey = static_cast<Sample>(p[2] * 0.299 + p[1] * 0.587 + p[0] * 0.114 + 0.5);
      p[0] = p[1] = p[2] = grey;
      sum += grey;
    }
  }
  // The image must have at least one pixel, or this divides by zero. The quotient is truncated.
  return sum / (static_cast<int64_t>(KIMWidth(image)) * KIMHeight(image));
}

// The callback's answer is dropped, so a caller can't cancel AntiVignetting.
void Report(KimProgressCallback progress, void* user, int step) {
  if (progress) progress(step, 8, user);
}

int AntiVignetting(HIMAGE image, int strength, KimProgressCallback progress, void* user) {
  const int bits = KIMbpp(image), width = KIMWidth(image), height = KIMHeight(image);
  if ((bits != 24 && bits != 48) || !KIMGetBits(image) || width < 24 || height < 24) return 0;
  Report(progress, user, 0);
  // Keeps the aspect ratio at 8 columns: 3000 x 2000 gives 5.33 + 0.5, cut to 5. Very wide images
  // are held at 2 rows.
  const int thumbHeight = std::max(2, static_cast<int>(8.0 * height / width + 0.5));
  const KimImageRef thumb(KIMCreateImage(8, thumbHeight, bits));
  if (!thumb || !IPLResize(image, thumb.Get(), 8, thumbHeight, 2, 0)) return 0;
  Report(progress, user, 1);
  // Two blurs in place remove what picture detail the thumbnail still has, leaving the broad
  // fall-off of light.
  if (!IPLBlurCenter(thumb.Get(), thumb.Get(), 3) || !IPLBlurCenter(thumb.Get(), thumb.Get(), 3)) return 0;
  const int64_t mean = bits == 48 ? GreyWithMean<uint16_t>(thumb.Get()) : GreyWithMean<uint8_t>(thumb.Get());
  Report(progress, user, 2);
  const KimImageRef map(KIMCreateImage(width, height, bits)), flat(KIMCreateImage(width, height, bits)),
      product(KIMCreateImage(width, height, bits));
  // The grey thumbnail enlarged to full size is the brightness map. It has the image's depth
  // because the sample loops walk both in step.
  if (!map || !flat || !product || !IPLResize(thumb.Get(), map.Get(), width, height, 2, 0)) return 0;
  Report(progress, user, 3);
  AddOffsetDifference(image, map.Get(), flat.Get(), static_cast<double>(mean));
  Report(progress, user, 4);
  // The flattening above needs the map as it was, so the inversion must come after it. From here
  // on dark corners have high values.
  if (!KIMInvert(map.Get())) return 0;
  Report(progress, user, 5);
  if (!IPLMultiply(image, map.Get(), product.Get(), nullptr, nullptr, nullptr)) return 0;
  Report(progress, user, 6);
  // flat becomes 60% flattened image and 40% product; it is the full correction that strength then
  // scales.
  KimMixImages(flat.Get(), product.Get(), 0.6);
  Report(progress, user, 7);
  if (strength >= 0) {
    // The weight is the share of the original kept: strength 0 keeps all of it, 25 keeps 0.75, 100
    // leaves only flat.
    KimMixImages(image, flat.Get(), (100 - strength) / 100.0);
  } else {
    // A negative strength deepens the vignette: mix a copy towards flat, then reflect it about the
    // original. A copy is needed because KimMixImages overwrites its first argument and the
    // reflection still reads the untouched image.
    const KimImageRef towards(KIMCreateImage(width, height, bits));
    if (!towards) return 0;
    for (int y = 0; y < height; ++y) {
      std::copy_n(KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image), KIMGetScanBytes(image),
                  KIMGetBits(towards.Get()) + static_cast<int64_t>(y) * KIMGetScanBytes(towards.Get()));
    }
    KimMixImages(towards.Get(), flat.Get(), (100 + strength) / 100.0);
    ReflectDifference(image, towards.Get(), image);
  }
  Report(progress, user, 8);
  return 1;
}

// The gain of every pixel (g / 65536) for one quadrant, mirrored to the others.
std::vector<uint16_t> GainMap(int width, int height, int strength, int radius) {
  // Last column and row of the top left quadrant: width 6 gives n = 2. Both are at least 1 because
  // the caller turns away sides of 2 or less.
  const int n = (width + 1) / 2 - 1, o = (height + 1) / 2 - 1;
  // radius is a percentage of the longer half side; pixels within r0 of the centre get gain 0. If
  // r0 goes past the corner, the whole map is 0.
  const int r0 = static_cast<int>(std::max(n, o) * static_cast<double>(radius) / 100);
  const double reach = std::sqrt(static_cast<double>(n) * n + static_cast<double>(o) * o);
  // Scales distance so that the corner lands just short of a quarter turn. The cosine there is
  // slightly above 0, and dividing k by 1 - b makes the corner's gain exactly abs(strength) / 100.
  const double a = 1.570795 / (reach - r0);
  const double b = std::cos(a * (reach - r0));
  double k = std::abs(strength) / 100.0;
  if (b > 0) k /= 1 - b;
  std::vector<uint16_t> map(static_cast<size_t>(width) * height);
  const auto at = [&](int x, int y) -> uint16_t& { return map[static_cast<size_t>(y) * width + x]; };
  for (int y = 0; y <= o; ++y) {
    for (int x = 0; x <= n; ++x) {
      const double d = std::hypot(static_cast<double>(o - y), static_cast<double>(n - x));
      // Grows from 0 at r0 to 65535 * abs(strength) / 100 at the corner, about 32768 for strength
      // 50. Limited caps strengths over 100.
      at(x, y) = d <= r0 ? 0 : Limited<uint16_t>((1 - std::cos((d - r0) * a)) * 65535 * k);
    }
    // For width 6 this copies columns 2, 1, 0 to 3, 4, 5. It must precede the row copies below,
    // which take whole rows.
    for (int j = 1; j <= width - 1 - n; ++j) at(n + j, y) = at(n + 1 - j, y);
  }
  for (int j = 1; j <= height - 1 - o; ++j) std::copy_n(&at(0, o + 1 - j), width, &at(0, o + j));
  return map;
}

template <typename Sample>
bool ApplyGain(HIMAGE image, const std::vector<uint16_t>& map, bool brighten, KimProgressCallback progress, void* user) {
  constexpr int64_t kTop = static_cast<Sample>(~Sample{0});
  const int width = KIMWidth(image), height = KIMHeight(image);
  for (int y = 0; y < height; ++y) {
    // Asked before every 32nd row. A negative answer stops here with the rows above already
    // changed.
    if (y % 32 == 0 && progress && progress(y, height, user) < 0) return false;
    auto* p = reinterpret_cast<Sample*>(KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image));
    const uint16_t* gains = map.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        // 64 bits are needed, as 65535 * 65535 overflows a signed 32-bit int. With v = 200 and a
        // gain of 32768 the change is 100: brightening stops at 255, darkening gives 100.
        const int64_t v = p[3 * x + c], change = (v * gains[x]) >> 16;
        p[3 * x + c] = static_cast<Sample>(brighten ? std::min(v + change, kTop) : std::max<int64_t>(v - change, 0));
      }
    }
  }
  return true;
}

}  // namespace

// a becomes a * weight + b * (1 - weight). Images that don't match, or a weight that isn't finite,
// leave a as it was, with no sign to the caller.
void KimMixImages(HIMAGE a, HIMAGE b, double weight) {
  GuardedFilter([&] {
    if (!Matches(a, b) || !std::isfinite(weight)) return;
    if (Deep(a)) Mix<uint16_t>(a, b, weight);
    else Mix<uint8_t>(a, b, weight);
  });
}

int KimAIPAntiVignetting(HIMAGE image, int strength, KimProgressCallback progress, void* user) {
  try {
    return image ? AntiVignetting(image, strength, progress, user) : 0;
  } catch (...) {
    return 0;
  }
}

int KimAIPAntiVignettingCos4(HIMAGE image, int strength, int radius, KimProgressCallback progress, void* user) {
  try {
    if (!image || radius < 0) return 0;
    // Tested before the depth, so strength 0 succeeds for any image and changes nothing.
    if (strength == 0) return 1;
    const int bits = KIMbpp(image);
    if ((bits != 24 && bits != 48) || !KIMGetBits(image)) return 0;
    if (KIMWidth(image) <= 2 || KIMHeight(image) <= 2) return 1;
    const std::vector<uint16_t> map = GainMap(KIMWidth(image), KIMHeight(image), strength, radius);
    // GainMap uses only the size of strength; its sign decides here between brightening and
    // darkening.
    const bool done = bits == 48 ? ApplyGain<uint16_t>(image, map, strength > 0, progress, user)
                                 : ApplyGain<uint8_t>(image, map, strength > 0, progress, user);
    return done ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
