// SPDX-License-Identifier: GPL-3.0-or-later
// Clarity: every pixel's luma moves along a raised-cosine S-curve in proportion to how far it
// differs from the mean of a wide box around it. The work is done in a luma, hue and saturation
// picture of 16-bit channels, so that hue and saturation stay and the luma lands where it is
// moved to.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kba/imageops/adjust/clarity.h"
#include "kba/kim/image_object.h"
#include "kba/kim_blur.h"
#include "kba/kim_local_contrast.h"

namespace {

constexpr float kWeightR = 0.299f, kWeightG = 0.587f, kWeightB = 0.114f;
constexpr int kBoxRadius = 30;

struct LumaHueSat {
  float luma, hue, saturation;
};

// Rounds halves up by adding 0.5 and truncating; 1.0 gives 65535.5 and so 65535. Anything above is
// held at 65535 before the cast.
uint16_t Store16(float value) {
  if (value < 0) return 0;
  return static_cast<uint16_t>(std::min(std::trunc(value * 65535 + 0.5f), 65535.0f));
}

template <typename T>
T StoreSample(float value) {
  constexpr float kMaximum = sizeof(T) == 1 ? 255 : 65535;
  if (value < 0) return 0;
  return static_cast<T>(std::min(std::trunc(value * kMaximum + 0.5f), kMaximum));
}

// The hexcone hue over 6 in [0, 1), saturation (max - min) / max and the luma of a colour in 0..1.
LumaHueSat ToLumaHueSat(float r, float g, float b) {
  const float top = std::max({r, g, b}), bottom = std::min({r, g, b});
  const float d = top - bottom;
  LumaHueSat out{kWeightR * r + kWeightG * g + kWeightB * b, 0, 0};
  // Greys leave with hue and saturation 0. This also keeps black away from the divisions below:
  // with d above 0, top is above 0 as well.
  if (d == 0) return out;
  // The largest channel picks the third of the colour circle and the other two the place in it.
  // For (1, 0, 0.5) this is -0.5, which after the division by 6 and the wrap becomes about 0.917.
  float hue = top == r ? (g - b) / d : top == g ? (b - r) / d + 2 : (r - g) / d + 4;
  hue /= 6;
  if (hue < 0) hue += 1;
  if (hue > 1) hue -= 1;
  out.hue = hue;
  out.saturation = d / top;
  return out;
}

}  // namespace

// Finds the colour with largest channel 1 that has this hue and saturation, then scales it until
// its weighted sum is y. If that would lift the largest channel above 1, it is pinned at 1 and the
// other two are raised instead.
void AIPLumaHueSatToRGB(float h, float s, float y, float rgb[3]) {
  if (h < 0) h += 1;
  if (s == 0) {
    rgb[0] = rgb[1] = rgb[2] = y;
    return;
  }
  // Six steps make one turn. The loop below takes off 2 at a time, leaving p in -1..1 around the
  // primary that n counts: red, green, blue, red. Hue 0.25 starts at 1.5 and ends at -0.5 with n =
  // 1, which is green leaning towards red.
  float p = h > 1 ? 6 * (h - 1) : 6 * h;
  if (p == 6) p = 0;
  int n = 0;
  while (p >= 1) p -= 2, ++n;
  // Roles by sextant: the largest, middle and smallest channel (0 red, 1 green, 2 blue).
  static constexpr int kRoles[2][4][3] = {{{0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {0, 2, 1}},   // p below 0
                                          {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 1, 2}}};  // p from 0
  // At p = 0 the middle and smallest channels are equal, so either table describes the same colour
  // there.
  const bool upper = n == 1 || n == 2 ? p >= 0 : p > 0;
  const int* roles = kRoles[upper][std::min(n, 3)];
  const float weights[3] = {kWeightR, kWeightG, kWeightB};
  const float wMax = weights[roles[0]], wMid = weights[roles[1]], wMin = weights[roles[2]];
  // The distance from the primary says how far the middle channel has risen from the smallest (0)
  // to the largest (1).
  const float a = std::abs(p);
  float smallest = 1 - s;
  float middle = smallest * (1 - a) + a;
  float largest = 1;
  // The divisor is the luma of the colour at largest channel 1, so m is the largest channel that
  // gives luma y. Pure red has a divisor of 0.299: y = 0.2 gives m of about 0.67, while y = 0.5
  // gives about 1.67 and takes the other branch.
  const float m = y / (wMax + wMid * middle + wMin * smallest);
  if (m <= 1) {
    largest = m, middle *= m, smallest *= m;
  } else {
    // Solves the luma equation for the smallest channel with the largest at 1 and the hue position
    // a kept. Pure red at y = 0.5 gives (0.5 - 0.299) / 0.701, about 0.287, for green and blue
    // alike; the luma is then 0.5 again.
    smallest = (y - wMax - wMid * a) / (wMid * (1 - a) + wMin);
    middle = smallest * (1 - a) + a;
  }
  rgb[roles[0]] = std::clamp(largest, 0.0f, 1.0f);
  rgb[roles[1]] = std::clamp(middle, 0.0f, 1.0f);
  rgb[roles[2]] = std::clamp(smallest, 0.0f, 1.0f);
}

namespace {

// Here y counts rows as they lie in memory. That suffices because the images used together have
// equal heights and each row is handled on its own.
template <typename T>
const T* PixelRow(HIMAGE image, int y) {
  return reinterpret_cast<const T*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
}
template <typename T>
T* MutableRow(HIMAGE image, int y) {
  return reinterpret_cast<T*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
}

bool SameGeometry(HIMAGE a, HIMAGE b) { return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b); }
bool Colour(HIMAGE image) { return (KIMbpp(image) == 24 || KIMbpp(image) == 48) && KIMGetBits(image); }

template <typename T>
void IntoLumaHueSat(HIMAGE image, HIMAGE lhs) {
  constexpr float kScale = sizeof(T) == 1 ? 1 / 255.0f : 1 / 65535.0f;
  const int width = KIMWidth(image), height = KIMHeight(image);
#pragma omp parallel for schedule(dynamic)
  for (int y = 0; y < height; ++y) {
    const T* p = PixelRow<T>(image, y);
    uint16_t* out = MutableRow<uint16_t>(lhs, y);
    for (int x = 0; x < width; ++x, p += 3, out += 3) {
      // Pixels lie as blue, green, red, hence the reversed indices; the picture written to lhs
      // lies as luma, hue, saturation.
      const LumaHueSat v = ToLumaHueSat(p[2] * kScale, p[1] * kScale, p[0] * kScale);
      out[0] = Store16(v.luma), out[1] = Store16(v.hue), out[2] = Store16(v.saturation);
    }
  }
}

template <typename T>
void FromLumaHueSatInto(HIMAGE lhs, HIMAGE image) {
  constexpr float kScale = 1 / 65535.0f;
  const int width = KIMWidth(image), height = KIMHeight(image);
#pragma omp parallel for schedule(dynamic)
  for (int y = 0; y < height; ++y) {
    const uint16_t* in = PixelRow<uint16_t>(lhs, y);
    T* p = MutableRow<T>(image, y);
    for (int x = 0; x < width; ++x, p += 3, in += 3) {
      float rgb[3];
      AIPLumaHueSatToRGB(in[1] * kScale, in[2] * kScale, in[0] * kScale, rgb);
      p[2] = StoreSample<T>(rgb[0]), p[1] = StoreSample<T>(rgb[1]), p[0] = StoreSample<T>(rgb[2]);
    }
  }
}

// Moves each luma towards its S-curve value by |luma - blurred| / 65535.
void Clarify(HIMAGE lhs, HIMAGE blurred, double strength) {
  // A factor for each high byte of the luma, so that the loop below needs no cosine. At strength 1
  // entry 64 is about 0.588 and entry 192 about 1.138: shadows go down and highlights up. Strength
  // 0 makes every factor 1, and a negative one turns the effect round.
  double curve[256];
  // Set by hand because s / i would be 0 / 0.
  curve[0] = 1;
  for (int i = 1; i < 256; ++i) {
    const double s = 255 * (1 - std::cos(3.14159265358979323846 * i / 255)) / 2;
    curve[i] = 1 + (s / i - 1) * strength;
  }
  const int width = KIMWidth(lhs), height = KIMHeight(lhs);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    uint16_t* p = MutableRow<uint16_t>(lhs, y);
    const uint16_t* b = PixelRow<uint16_t>(blurred, y);
    for (int x = 0; x < width; ++x, p += 3) {
      const double l = p[0];
      // The share of the move to apply: 0 where the pixel equals its surroundings, so flat areas
      // stay as they are. Luma 16384 against a mean of 49152 gives about 0.5, which moves it half
      // way from 16384 to its curve value near 9631, to about 13007.
      const double o = std::abs(l - b[x]) / 65535;
      const double moved = std::trunc(std::trunc(l * curve[p[0] >> 8]) * o + (1 - o) * l);
      // Strengths beyond -1..1 can carry the luma out of range: it is held at the ends.
      p[0] = static_cast<uint16_t>(std::clamp(moved, 0.0, 65535.0));
    }
  }
}

}  // namespace

int AIPToLumaHueSat(HIMAGE image, HIMAGE lhs) {
  if (!image || !lhs || !Colour(image) || KIMbpp(lhs) != 48 || !KIMGetBits(lhs) || !SameGeometry(image, lhs)) return 0;
  KIMbpp(image) == 48 ? IntoLumaHueSat<uint16_t>(image, lhs) : IntoLumaHueSat<BYTE>(image, lhs);
  return 1;
}

int AIPFromLumaHueSat(HIMAGE lhs, HIMAGE image) {
  if (!image || !lhs || !Colour(image) || KIMbpp(lhs) != 48 || !KIMGetBits(lhs) || !SameGeometry(image, lhs)) return 0;
  KIMbpp(image) == 48 ? FromLumaHueSatInto<uint16_t>(lhs, image) : FromLumaHueSatInto<BYTE>(lhs, image);
  return 1;
}

// Only the luma channel of the intermediate picture is changed between the two conversions. If the
// blur image cannot be created, the destination still receives the colours converted there and
// back, but the result is 0.
int KimClarify(HIMAGE source, HIMAGE destination, double strength, KimProgressCallback, void*) {
  try {
    // The null tests come first because the later ones query the images. A strength that is not
    // finite is refused before it can reach the curve.
    if (!source || !destination || !Colour(source) || KIMbpp(source) != KIMbpp(destination) ||
        !KIMGetBits(destination) || !SameGeometry(source, destination) || !std::isfinite(strength)) {
      return 0;
    }
    const int width = KIMWidth(source), height = KIMHeight(source);
    const KimImageRef lhs(KimCreateImageEx(width, height, 48, 0, 1));
    if (!lhs || !AIPToLumaHueSat(source, lhs.Get())) return 0;
    const KimImageRef blurred(KimCreateImageEx(width, height, 16, 0, 1));
    if (blurred && KIMGetBits(blurred.Get())) {
      for (int y = 0; y < height; ++y) {
        const uint16_t* in = PixelRow<uint16_t>(lhs.Get(), y);
        uint16_t* out = MutableRow<uint16_t>(blurred.Get(), y);
        // Copies every third sample, the luma, into a one-channel image, which is why Clarify
        // steps by 3 in one row and by 1 in the other.
        for (int x = 0; x < width; ++x) out[x] = in[3 * x];
      }
      // The blur works in place on the copy, while lhs keeps the sharp luma that Clarify compares
      // with it.
      KimAIPxBlur(blurred.Get(), 0, blurred.Get(), 1, kBoxRadius, 0, 0, 0, 0, nullptr, nullptr);
      Clarify(lhs.Get(), blurred.Get(), strength);
    }
    const int converted = AIPFromLumaHueSat(lhs.Get(), destination);
    return converted && blurred ? 1 : 0;
  } catch (...) {
    // Exceptions end here and are reported as a plain 0.
    return 0;
  }
}
