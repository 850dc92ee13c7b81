// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/blend_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Blends single pixels of 8 or 16-bit channels under 8 or 16-bit alpha. A kernel turns the two
// alphas into weights through a replaceable weighting function, computes a blended colour, and
// mixes it with the backdrop by those weights, divided by their sum. Modes below 29 treat each
// channel alone, while 29 to 32 exchange hue, saturation or luma between whole pixels. Kernels are
// instantiated per sample format and looked up by mode in constant tables. A row loop for 8-bit
// pictures and integer versions for opaque backdrops stand beside them.
template <typename T>
constexpr uint32_t kFull = static_cast<uint32_t>(static_cast<T>(~T{0}));

// Separable blend functions in exact integer arithmetic: F the full scale, H half of
// F + 1, D = F + 1.
float SeparableBlend(int mode, int64_t s, int64_t b, int64_t f) {
  const int64_t d = f + 1;
  const int64_t h = d / 2;
  switch (mode) {
    case 12: return static_cast<float>(std::min(s, b));
    case 13: return static_cast<float>(s) * static_cast<float>(b) * (1.0f / static_cast<float>(f));
    case 14: return static_cast<float>(std::max<int64_t>(0, f - (f - b) * d / (s + 1)));
    // The s + 1 keeps a black source from dividing by zero. With f = 255, s = 127 and b = 200: 255
    // - 55 * 256 / 128 = 145.
    case 15: return static_cast<float>(std::max<int64_t>(0, s + b - f));
    case 16: return static_cast<float>(std::max(s, b));
    case 17: return static_cast<float>(f - (f - s) * (f - b) / d);
    // A source at full scale divides by 1 instead of 0, so any backdrop above 0 reaches f and a
    // backdrop of 0 stays 0.
    case 18: return static_cast<float>(std::min(f, b * f / (s == f ? 1 : f - s)));
    case 19: return static_cast<float>(std::min(f, s + b));
    // The backdrop picks the half: b = 64 and s = 100 give 64 * 100 / 128 = 50. Mode 22 is the
    // same formula with the source picking.
    case 20: return static_cast<float>(b < h ? b * s / h : f - (f - b) * (f - s) / h);
    // Slides from the product m to its inverted counterpart t as the backdrop brightens. For s = b
    // = 128: m = 64, t = 192, and the result is 64 + 128 * 128 / 256 = 128.
    case 21: {
      const int64_t m = s * b / d;
      const int64_t t = f - (f - s) * (f - b) / d;
      return static_cast<float>(m + (t - m) * b / d);
    }
    case 22: return static_cast<float>(s < h ? b * s / h : f - (f - b) * (f - s) / h);
    // Darkens for s up to h and brightens above it. Both ends are handled apart because their
    // divisors would be 0. With b = 200, s = 64 gives 255 - 55 * 255 / 128 = 146.
    case 23: {
      int64_t v = 0;
      if (s == f) {
        v = f;
      } else if (s > h) {
        v = b * f / (2 * f - 2 * s);
      } else if (s != 0) {
        v = f - (f - b) * f / (2 * s);
      }
      return static_cast<float>(std::clamp<int64_t>(v, 0, f));
    }
    case 24: return static_cast<float>(std::clamp<int64_t>(s <= h ? b + 2 * s - f : b + 2 * s - d, 0, f));
    // The offset changes from f to d above the middle: for b = 100, s = 128 gives 101 and s = 129
    // gives 102.
    case 25: return static_cast<float>(std::clamp<int64_t>(s <= h ? std::min(b, 2 * s) : std::max(b, 2 * s - d), 0, f));
    case 26: return static_cast<float>(std::llabs(s - b));
    case 27: return static_cast<float>(s + b - s * b / h);
    case 28: return static_cast<float>(f - std::llabs(f - s - b));
    default: return static_cast<float>(s);
  }
}

// Maps an alpha sample to 0 to 1, whatever its width.
template <typename A>
float AlphaOf(const void* sample) {
  return static_cast<float>(*static_cast<const A*>(sample)) * (1.0f / static_cast<float>(kFull<A>));
}

// The common frame: weights from the alphas, the normaliser, each channel and the alpha.
struct Frame {
  float ws;
  float wb;
  float sum;
  float k;
};

// A null backdrop alpha stands for an opaque backdrop. The weighting rewrites ws and wb in place,
// so the sum must be taken after it: alphas of 0.5 and 0.5 under the over weighting become 0.5 and
// 0.25, with a sum of 0.75.
template <typename A>
Frame MakeFrame(const void* source_alpha, const void* backdrop_alpha, KimAlphaWeight weight) {
  Frame f{AlphaOf<A>(source_alpha), backdrop_alpha ? AlphaOf<A>(backdrop_alpha) : 1.0f, 0, 1};
  weight(f.ws, f.wb);
  f.sum = f.ws + f.wb;
  // When both weights are 0 the factor is 1, which avoids a division by zero and yields a colour
  // of 0.
  f.k = f.sum == 0.0f ? 1.0f : 1.0f / f.sum;
  return f;
}

// Separable kernels. Mode 0 is the normal kernel (the source colour, truncated, the alpha at
// most full scale); the blend modes add one half in double precision, then truncate.
template <typename T, typename A, int Mode>
void Separable(const void* source, const void* backdrop, void* destination, const void* source_alpha,
               const void* backdrop_alpha, void* destination_alpha, int32_t channels, KimAlphaWeight weight) {
  const Frame f = MakeFrame<A>(source_alpha, backdrop_alpha, weight);
  const auto* s = static_cast<const T*>(source);
  const auto* b = static_cast<const T*>(backdrop);
  auto* d = static_cast<T*>(destination);
  const double half = Mode == 0 ? 0.0 : 0.5;
  for (int c = 0; c < channels; ++c) {
    // Read before the write, so the destination may be the backdrop itself.
    const T backdrop_value = b[c];
    const float blended = SeparableBlend(Mode, s[c], backdrop_value, kFull<T>);
    const float value = (blended * f.ws + static_cast<float>(backdrop_value) * f.wb) * f.k;
    d[c] = static_cast<T>(static_cast<double>(value) + half);
  }
  if (destination_alpha) {
    const float full = static_cast<float>(kFull<A>);
    // The additive weighting can bring the sum to 2, hence the cap in mode 0. The blend modes have
    // none and rely on a weighting whose sum stays within 1, as over and atop do.
    const float alpha = Mode == 0 ? std::min(f.sum * full, full) : f.sum * full;
    *static_cast<A*>(destination_alpha) = static_cast<A>(static_cast<double>(alpha) + half);
  }
}

}  // namespace

template <typename T, typename A>
void KimBlendNormal(const void* source, const void* backdrop, void* destination, const void* source_alpha,
                    const void* backdrop_alpha, void* destination_alpha, int32_t channels, KimAlphaWeight weight) {
  Separable<T, A, 0>(source, backdrop, destination, source_alpha, backdrop_alpha, destination_alpha, channels, weight);
}

namespace {

// Hue, saturation and luma of a pixel stored blue, green, red.
template <typename T>
std::array<double, 3> HsyOf(const T* pixel) {
  const double scale = 1.0 / kFull<T>;
  std::array<double, 3> hsy{};
  KimRGBToHSY(pixel[2] * scale, pixel[1] * scale, pixel[0] * scale, hsy[0], hsy[1], hsy[2]);
  return hsy;
}

// Near black, tiny differences count as strong saturation, so it is faded out below a luma of 0.1.
// An 8-bit red of 3 alone has saturation 1 and luma 0.0035, damped to 0.035.
double Damped(const std::array<double, 3>& hsy) { return hsy[2] < 0.1 ? hsy[1] * (10.0 * hsy[2]) : hsy[1]; }

// Modes 29 to 32 on whole pixels.
template <typename T, typename A, int Mode>
void NonSeparable(const void* source, const void* backdrop, void* destination, const void* source_alpha,
                  const void* backdrop_alpha, void* destination_alpha, int32_t, KimAlphaWeight weight) {
  const Frame f = MakeFrame<A>(source_alpha, backdrop_alpha, weight);
  const auto* s = static_cast<const T*>(source);
  // A copy, since the destination may be the backdrop and all three channels are needed while it
  // is being written.
  const std::array<T, 3> b = {static_cast<const T*>(backdrop)[0], static_cast<const T*>(backdrop)[1],
                              static_cast<const T*>(backdrop)[2]};
  auto* d = static_cast<T*>(destination);
  const std::array<double, 3> bh = HsyOf(b.data());
  // A grey backdrop has no hue, only the placeholder 0, which is red; giving it the source's
  // saturation would tint it. Such a pixel is copied, as is one with no source weight.
  if (f.ws == 0.0f || (Mode == 30 && bh[1] == 0.0)) {
    std::copy(b.begin(), b.end(), d);
  } else {
    const std::array<double, 3> sh = HsyOf(s);
    // Whatever the mode does not replace stays the backdrop's, so modes 29 to 31 keep its luma and
    // mode 32 keeps its hue and saturation.
    double hue = bh[0], saturation = bh[1], luma = bh[2];
    if (Mode == 29) hue = sh[0];
    if (Mode == 30) saturation = Damped(sh);
    if (Mode == 31) hue = sh[0], saturation = Damped(sh);
    if (Mode == 32) luma = sh[2];
    double red = 0, green = 0, blue = 0;
    KimHSYToRGB(hue, saturation, luma, red, green, blue);
    const std::array<double, 3> x = {blue, green, red};
    const double full = kFull<T>;
    for (int c = 0; c < 3; ++c) d[c] = static_cast<T>((x[c] * full * f.ws + b[c] * f.wb) * f.k + 0.5);
  }
  if (destination_alpha) {
    *static_cast<A*>(destination_alpha) = static_cast<A>(static_cast<double>(f.sum) * kFull<A> + 0.5);
  }
}

}  // namespace

// Puts the source beneath what the destination already holds, whose alpha is both read and
// updated. With a source alpha of 1 and a destination alpha of 0.2, the source weighs 0.8 and the
// new alpha is 1; an opaque destination gives the source no weight.
template <typename T, typename A>
void KimBlendFinish(const void* source, const void*, void* destination, const void* source_alpha, const void*,
                    void* destination_alpha, int32_t channels, KimAlphaWeight) {
  const float as = AlphaOf<A>(source_alpha);
  if (as == 0.0f) return;
  const float ad = AlphaOf<A>(destination_alpha);
  const float w = as * (1.0f - ad);
  const float sum = ad + w;
  *static_cast<A*>(destination_alpha) = static_cast<A>(sum * static_cast<float>(kFull<A>));
  const float k = sum == 0.0f ? 1.0f : 1.0f / sum;
  const auto* s = static_cast<const T*>(source);
  auto* d = static_cast<T*>(destination);
  for (int c = 0; c < channels; ++c) {
    d[c] = static_cast<T>((static_cast<float>(s[c]) * w + static_cast<float>(d[c]) * ad) * k);
  }
}

namespace {

template <typename T, typename A, int Mode>
constexpr KimBlendKernel kModeKernel = Mode < 29 ? Separable<T, A, Mode> : NonSeparable<T, A, Mode>;

template <typename T, typename A, int... Modes>
constexpr std::array<KimBlendKernel, sizeof...(Modes)> ModeTable(std::integer_sequence<int, Modes...>) {
  // Entry i belongs to mode i + kKimFirstBlendMode, the same shift that the lookup subtracts.
  return {kModeKernel<T, A, Modes + kKimFirstBlendMode>...};
}

constexpr auto kModes = std::make_integer_sequence<int, kKimLastBlendMode - kKimFirstBlendMode + 1>();
constexpr auto k24A8 = ModeTable<uint8_t, uint8_t>(kModes);
constexpr auto k48A8 = ModeTable<uint16_t, uint8_t>(kModes);
constexpr auto k48A16 = ModeTable<uint16_t, uint16_t>(kModes);

}  // namespace

// The source weight stays its own alpha; the backdrop gets what the source leaves uncovered.
void KimAlphaWeightOver(float& source_weight, float& backdrop_weight) {
  backdrop_weight = (1.0f - source_weight) * backdrop_weight;
}

void KimAlphaWeightAtop(float& source_weight, float& backdrop_weight) {
  // Saved because the next line overwrites it. The two weights add up to the backdrop's alpha,
  // which therefore comes out unchanged.
  const float source = source_weight;
  source_weight = source * backdrop_weight;
  backdrop_weight = (1.0f - source) * backdrop_weight;
}

// Leaves both alphas as weights, so their sum may exceed 1.
void KimAlphaWeightPlus(float&, float&) {}

template void KimBlendNormal<uint8_t, uint8_t>(const void*, const void*, void*, const void*, const void*, void*,
                                               int32_t, KimAlphaWeight);
template void KimBlendNormal<uint16_t, uint8_t>(const void*, const void*, void*, const void*, const void*, void*,
                                                int32_t, KimAlphaWeight);
template void KimBlendNormal<uint16_t, uint16_t>(const void*, const void*, void*, const void*, const void*, void*,
                                                 int32_t, KimAlphaWeight);
template void KimBlendFinish<uint8_t, uint8_t>(const void*, const void*, void*, const void*, const void*, void*,
                                               int32_t, KimAlphaWeight);
template void KimBlendFinish<uint16_t, uint8_t>(const void*, const void*, void*, const void*, const void*, void*,
                                                int32_t, KimAlphaWeight);
template void KimBlendFinish<uint16_t, uint16_t>(const void*, const void*, void*, const void*, const void*, void*,
                                                 int32_t, KimAlphaWeight);

// Over an opaque backdrop: source × a + backdrop × (1 - a), rounded to nearest, in integers, so
// that a 48-bit picture composites as its 24-bit form does.
void KimBlendNormalFast16A8(const void* source, const void* backdrop, void* destination, const void* source_alpha,
                            const void*, void*, int32_t channels, KimAlphaWeight) {
  const uint32_t a = *static_cast<const uint8_t*>(source_alpha);
  const auto* s = static_cast<const uint16_t*>(source);
  const auto* b = static_cast<const uint16_t*>(backdrop);
  auto* d = static_cast<uint16_t*>(destination);
  // Adding 127, half the divisor, rounds to nearest: white over black at a = 128 gives 65535 * 128
  // / 255 = 32896.
  for (int c = 0; c < channels; ++c) d[c] = static_cast<uint16_t>((s[c] * a + b[c] * (255 - a) + 127) / 255);
}

void KimBlendNormalFast16A16(const void* source, const void* backdrop, void* destination, const void* source_alpha,
                             const void*, void*, int32_t channels, KimAlphaWeight) {
  // Unsigned and wide on purpose: 65535 * 65535 would overflow a signed 32-bit product.
  const uint64_t a = *static_cast<const uint16_t*>(source_alpha);
  const auto* s = static_cast<const uint16_t*>(source);
  const auto* b = static_cast<const uint16_t*>(backdrop);
  auto* d = static_cast<uint16_t*>(destination);
  for (int c = 0; c < channels; ++c) {
    d[c] = static_cast<uint16_t>((s[c] * a + b[c] * (65535 - a) + 32767) / 65535);
  }
}

namespace {

// The common frame of every 8-bit alpha value under the over weighting without backdrop alpha.
std::array<Frame, 256> OverFrames() {
  std::array<Frame, 256> frames{};
  for (int a = 0; a < 256; ++a) {
    const auto sample = static_cast<uint8_t>(a);
    frames[static_cast<size_t>(a)] = MakeFrame<uint8_t>(&sample, nullptr, KimAlphaWeightOver);
  }
  return frames;
}

}  // namespace

// The pointers address the start of the row, not pixel `begin`; the pixels from `begin` up to but
// excluding `width` are written. The backdrop counts as opaque and no alpha is stored.
void KimBlendRow8Scalar(int mode, const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop,
                        uint8_t* destination, int begin, int width) {
  if (mode != 0) {
    // A non-zero mode must be one that the lookup knows, because its result is called without a
    // null test.
    const KimBlendKernel kernel = KimBlendModeKernel(mode, KimBlendFormat::k24A8);
    for (int x = begin; x < width; ++x) {
      kernel(source + 3 * x, backdrop + 3 * x, destination + 3 * x, source_alpha + x, nullptr, nullptr, 3,
             KimAlphaWeightAtop);
    }
    return;
  }
  static const std::array<Frame, 256> frames = OverFrames();
  for (int x = begin; x < width; ++x) {
    const Frame& f = frames[source_alpha[x]];
    for (int c = 3 * x; c < 3 * x + 3; ++c) {
      destination[c] = static_cast<uint8_t>((static_cast<float>(source[c]) * f.ws + static_cast<float>(backdrop[c]) * f.wb) * f.k);
    }
  }
}

KimBlendKernel KimBlendModeKernel(int mode, KimBlendFormat format) {
  if (mode < kKimFirstBlendMode || mode > kKimLastBlendMode) return nullptr;
  const auto index = static_cast<size_t>(mode - kKimFirstBlendMode);
  switch (format) {
    case KimBlendFormat::k24A8: return k24A8[index];
    case KimBlendFormat::k48A8: return k48A8[index];
    case KimBlendFormat::k48A16: return k48A16[index];
  }
  return nullptr;
}

// The bare formula without alpha or rounding. Modes 29 to 32 have no single-channel form and
// return the source.
float KimBlendChannel(int mode, uint32_t source, uint32_t backdrop, uint32_t full_scale) {
  return SeparableBlend(mode, source, backdrop, full_scale);
}

void KimRGBToHSY(double red, double green, double blue, double& hue, double& saturation, double& luma) {
  luma = 0.299 * red + 0.587 * green + 0.114 * blue;
  const double largest = std::max({red, green, blue});
  const double c = largest - std::min({red, green, blue});
  // Greys, black included, leave here, so neither c nor `largest` is 0 in the divisions below.
  if (c == 0.0) {
    hue = saturation = 0.0;
    return;
  }
  double h = 0.0;
  if (red == largest) {
    h = (green - blue) / c;
  } else if (green == largest) {
    h = (blue - red) / c + 2.0;
  } else {
    h = (red - green) / c + 4.0;
  }
  // Six sectors make one turn of 0 to 1. Red 0, green 0.5, blue 1 give 3.5 / 6 = 0.583; red 1,
  // green 0, blue 0.5 give -0.083, wrapped to 0.917.
  hue = h / 6.0;
  if (hue < 0.0) hue += 1.0;
  if (hue > 1.0) hue -= 1.0;
  saturation = c / largest;
}

// Inverts KimRGBToHSY by fixing the ratios between the channels from hue and saturation, then
// scaling them to meet the luma.
void KimHSYToRGB(double hue, double saturation, double luma, double& red, double& green, double& blue) {
  if (hue < 0.0) hue += 1.0;
  if (saturation == 0.0) {
    red = green = blue = luma;
    return;
  }
  if (hue > 1.0) hue -= 1.0;
  double z = 6.0 * hue;
  if (z == 6.0) z = 0.0;
  // Channels 0 red, 1 green, 2 blue; the sector's primary and its lean d toward the next
  // primary (positive) or the previous one (negative).
  int primary = 0;
  double d = z;
  if (z >= 1.0 && z < 3.0) {
    primary = 1, d = z - 2.0;
  } else if (z >= 3.0 && z < 5.0) {
    primary = 2, d = z - 4.0;
  } else if (z >= 5.0) {
    d = z - 6.0;
  }
  constexpr std::array<double, 3> kWeights = {0.299, 0.587, 0.114};
  const int neighbour = d < 0.0 ? (primary + 2) % 3 : (primary + 1) % 3;
  // The three channel numbers add up to 3, so the remaining one follows by subtraction.
  const int far = 3 - primary - neighbour;
  const double lean = std::fabs(d);
  // Here e and n are the far and neighbouring channels as fractions of the primary; n climbs from
  // e to 1 as the hue leans fully toward the neighbour.
  double e = 1.0 - saturation;
  double n = (1.0 - lean) * e + lean;
  std::array<double, 3> rgb{};
  // Solves the luma sum for the primary. Hue 0.583, saturation 1 and luma 0.4075 give e = 0, n =
  // 0.5 and a blue of 0.4075 / (0.114 + 0.2935) = 1.
  rgb[primary] = luma / (kWeights[primary] + kWeights[neighbour] * n + kWeights[far] * e);
  rgb[neighbour] = n * rgb[primary];
  rgb[far] = e * rgb[primary];
  if (rgb[primary] > 1.0) {
    // A primary above 1 cannot be shown, so it is held at 1 and e is solved again from the luma,
    // giving up saturation instead. Pure red at luma 0.5 would need 1.67; it becomes red 1 with
    // green and blue at 0.201 / 0.701 = 0.287.
    e = (luma - kWeights[primary] - kWeights[neighbour] * lean) / (kWeights[neighbour] * (1.0 - lean) + kWeights[far]);
    n = (1.0 - lean) * e + lean;
    rgb[primary] = 1.0;
    rgb[neighbour] = n;
    rgb[far] = e;
  }
  red = std::clamp(rgb[0], 0.0, 1.0);
  green = std::clamp(rgb[1], 0.0, 1.0);
  blue = std::clamp(rgb[2], 0.0, 1.0);
}
