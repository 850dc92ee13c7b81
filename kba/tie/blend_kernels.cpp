// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/blend_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "kba/tie/channel_conversion.h"
#include "kba/tie/lookup_tables.h"

namespace {

// Composites rows of three-channel pixels, in bytes or floats, through one template whose pixel
// policy supplies the arithmetic. For each row a coverage kernel, chosen once per job by the
// factors present, fills the layer's coverage and the base's weight. The blend mode, if one
// applies, then fills a colour scratch row, and the last loop mixes base, layer and blended colour
// and divides by coverage plus weight. Both scratch areas belong to the job and are overwritten
// row by row. Hue, saturation, colour and luminosity work on the whole pixel, the other modes
// channel by channel.
constexpr float kRedWeight = 0.299f;
constexpr float kGreenWeight = 0.587f;
constexpr float kBlueWeight = 0.114f;

// Layer saturation as the saturation and colour modes take it: faded out below luma 0.1.
float AttenuatedSaturation(float saturation, float luma) {
  // The factor reaches 1 at luma 0.1, so there is no jump: at luma 0.05 a saturation of 0.8
  // becomes 0.4.
  return luma < 0.1f ? saturation * luma * 10.0f : saturation;
}

// The four whole-pixel modes over red, green, blue floats.
void WholePixel(ETIEImageBlendMode mode, float* out, const float* base, const float* layer) {
  float bh, bs, by, lh, ls, ly;
  BlendOp_RGBToHSY(base[0], base[1], base[2], bh, bs, by);
  // A grey base has no hue of its own; the conversion reports 0, which is red. Giving it the
  // layer's saturation would tint it red, so it is copied unchanged.
  if (mode == TIEBlend_Saturation && bs == 0.0f) {
    std::copy(base, base + 3, out);
    return;
  }
  BlendOp_RGBToHSY(layer[0], layer[1], layer[2], lh, ls, ly);
  switch (mode) {
    case TIEBlend_Hue: BlendOp_HSYToRGB(lh, bs, by, out[0], out[1], out[2]); break;
    case TIEBlend_Saturation: BlendOp_HSYToRGB(bh, AttenuatedSaturation(ls, ly), by, out[0], out[1], out[2]); break;
    case TIEBlend_Color: {
      const float saturation = ly == 0.0f ? 0.0f : AttenuatedSaturation(ls, ly);
      BlendOp_HSYToRGB(lh, saturation, by, out[0], out[1], out[2]);
      break;
    }
    default: BlendOp_HSYToRGB(bh, bs, ly, out[0], out[1], out[2]); break;
  }
}

// The same over blue, green, red bytes read as units and rounded back with ties to even.
void WholePixel8u(ETIEImageBlendMode mode, uint8_t* out, const uint8_t* base, const uint8_t* layer) {
  const float b[3] = {TIEUnit8(base[2]), TIEUnit8(base[1]), TIEUnit8(base[0])};
  const float l[3] = {TIEUnit8(layer[2]), TIEUnit8(layer[1]), TIEUnit8(layer[0])};
  float result[3];
  WholePixel(mode, result, b, l);
  out[0] = TIEFloatTo8(result[2]);
  out[1] = TIEFloatTo8(result[1]);
  out[2] = TIEFloatTo8(result[0]);
}

void PerChannel(ETIEImageBlendMode mode, float* out, const float* base, const float* layer) {
  for (int c = 0; c < 3; ++c) out[c] = TIEBlendChannel(mode, base[c], layer[c]);
}

// ---- Coverage ----

uint8_t Product(uint8_t a, uint8_t b) { return TIELookupTables.MulTable[a][b]; }
// The overload follows the pixel type, so the templates below write Product once for both the
// table lookup and the plain multiplication.
float Product(float a, float b) { return a * b; }
template <typename T>
constexpr T Full() {
  if constexpr (std::is_same_v<T, float>) {
    return 1.0f;
  } else {
    return 255;
  }
}

// Coverage c = o × (M1 × M2) × layer alpha and base weight (1 − w) × A, w being the mask
// product for replace and c for over; absent factors count as full.
template <int kSelector, typename T>
void Coverage(T* coverage, T* weight, T opacity, const T* baseAlpha, const T* layerAlpha, T uniformLayerAlpha,
              const T* mask1, const T* mask2, int width, bool replace) {
  // The bits must match the selector built in Rows: 10, for example, is base alpha (2) with the
  // first mask (8). Factors whose bit is clear are compiled out, so their pointers are not read
  // and may be null.
  constexpr bool kOpacity = kSelector & 1, kBase = kSelector & 2, kLayer = kSelector & 4;
  constexpr bool kMask1 = kSelector & 8, kMask2 = kSelector & 16;
  for (int x = 0; x < width; ++x) {
    T e = Full<T>();
    if constexpr (std::is_same_v<T, float>) {
      if constexpr (kOpacity) e = opacity;
      if constexpr (kMask1) e = e * mask1[x];
      if constexpr (kMask2) e = e * mask2[x];
    } else {
      if constexpr (kMask1 && kMask2) e = Product(mask1[x], mask2[x]);
      else if constexpr (kMask1) e = mask1[x];
      else if constexpr (kMask2) e = mask2[x];
      if constexpr (kOpacity) e = Product(opacity, e);
    }
    T c;
    if constexpr (kLayer) c = Product(e, layerAlpha[x]);
    else c = Product(e, uniformLayerAlpha);
    coverage[x] = c;
    if (!weight) continue;
    // For replace, w is e, with opacity but without the layer's alpha. With e = 0.5, layer alpha
    // 0.5 and an opaque base, c is 0.25: over keeps 0.75 of the base and the total stays 1, while
    // replace keeps 0.5 and the total drops to 0.75.
    const T w = replace ? e : c;
    if constexpr (kBase) weight[x] = Product(static_cast<T>(Full<T>() - w), baseAlpha[x]);
    else weight[x] = static_cast<T>(Full<T>() - w);
  }
}

template <typename T, std::size_t... kSelectors>
constexpr auto CoverageFamily(std::index_sequence<kSelectors...>) {
  using Kernel = void (*)(T*, T*, T, const T*, const T*, T, const T*, const T*, int, bool);
  // Entry i is the kernel for selector i, so the sequence has to run from 0 without gaps.
  return std::array<Kernel, sizeof...(kSelectors)>{Coverage<static_cast<int>(kSelectors), T>...};
}


// ---- Row compositors ----

// 8-bit pixels: every product and the final division are table lookups.
struct Bytes {
  using T = uint8_t;
  static constexpr int kPixel = 3;
  static T Opacity(float opacity) { return TIEFloatTo8(opacity); }
  static bool Reduced(T opacity) { return opacity < 255; }
  static const auto& Kernels() { return BlendOp_Coverage8u; }
  static void Blend(ETIEImageBlendMode mode, T* out, const T* base, const T* layer) {
    TIEBlendPixel8u(mode, out, base, layer);
  }
  static bool Empty(int total) { return total == 0; }
  // The total is the first index. As long as a table product never exceeds its factors, c is at
  // most w and the weight at most 255 − w, so the total stays within 255 and the sum within the
  // total.
  static T Divide(int total, int sum) { return TIELookupTables.QuotientTable[total][sum]; }
};

// Float pixels: red, green, blue and a spare value that is left alone.
struct Floats {
  using T = float;
  static constexpr int kPixel = 4;
  static T Opacity(float opacity) { return opacity; }
  static bool Reduced(T opacity) { return opacity < 1.0f; }
  static const auto& Kernels() { return BlendOp_Coverage32f; }
  static void Blend(ETIEImageBlendMode mode, T* out, const T* base, const T* layer) {
    TIEBlendPixel32f(mode, out, base, layer);
  }
  static bool Empty(float total) { return total <= 0.0f; }
  static T Divide(float total, float sum) { return sum / total; }
};

template <typename T>
T* RowOf(const STIEBlendRowView& view, int row) {
  // The stride counts bytes, so the offset is added before the cast to T, and it is multiplied as
  // ptrdiff_t so that a tall image does not overflow int. A view without a first row gives null
  // for any row, which the callers test for or pass on as an absent factor.
  return view.pFirst ? reinterpret_cast<T*>(static_cast<uint8_t*>(view.pFirst) + static_cast<ptrdiff_t>(row) *
                                                                                     view.nStride)
                     : nullptr;
}

// The alpha scratch must hold nWidth coverage values and, when the base has coverage, as many
// weights starting nAlphaRowBytes further on. The colour scratch must hold nWidth pixels when a
// blend mode applies.
template <typename P>
void Rows(const STIEBlendRowJob& job) {
  using T = typename P::T;
  using Sum = std::conditional_t<std::is_same_v<T, float>, float, int>;
  const T opacity = P::Opacity(job.fOpacity);
  const bool layer_partial = job.nLayerAlphaCoverage == 2 && job.layerAlpha.pFirst;
  // Without per-pixel alpha the layer is either absent (0) or full. A coverage of 2 that comes
  // without an alpha plane therefore counts as full.
  const T uniform_layer = job.nLayerAlphaCoverage == 0 ? T{0} : Full<T>();
  const int selector = (P::Reduced(opacity) ? 1 : 0) | (job.baseAlpha.pFirst ? 2 : 0) | (layer_partial ? 4 : 0) |
                       (job.mask1.pFirst ? 8 : 0) | (job.mask2.pFirst ? 16 : 0);
  const auto kernel = P::Kernels()[selector];
  const bool replace = job.nCompositionMode == 1;
  const auto mode = static_cast<ETIEImageBlendMode>(job.nBlendMode);
  // A mode needs both colours to work on. If either plane is missing, or the mode lies outside the
  // range, the row falls back to the plain weighted mix.
  const bool has_mode = job.bMix && mode >= TIEBlend_Darken && mode <= TIEBlend_Luminosity && job.base.pFirst &&
                        job.layer.pFirst;
  const bool base_full = job.nBaseAlphaCoverage == 1;
  auto* coverage = static_cast<T*>(job.pAlphaScratch);
  // With no base coverage there is no weight row: s is then 0 below and the total is the layer's
  // coverage alone.
  T* weight = job.nBaseAlphaCoverage != 0
                  ? reinterpret_cast<T*>(static_cast<uint8_t*>(job.pAlphaScratch) + job.nAlphaRowBytes)
                  : nullptr;
  auto* blended = static_cast<T*>(job.pColorScratch);
  for (int r = 0; r < job.nRows; ++r) {
    const T* base = RowOf<T>(job.base, r);
    const T* base_alpha = RowOf<T>(job.baseAlpha, r);
    const T* layer = RowOf<T>(job.layer, r);
    T* out = RowOf<T>(job.output, r);
    T* out_alpha = RowOf<T>(job.outputAlpha, r);
    kernel(coverage, weight, opacity, base_alpha, layer_partial ? RowOf<T>(job.layerAlpha, r) : nullptr,
           uniform_layer, RowOf<T>(job.mask1, r), RowOf<T>(job.mask2, r), job.nWidth, replace);
    if (has_mode) {
      for (int x = 0; x < job.nWidth; ++x) {
        P::Blend(mode, blended + x * P::kPixel, base + x * P::kPixel, layer + x * P::kPixel);
      }
    }
    // Each channel is computed before the same channel of the output is written, and the blended
    // row is finished by now, so the output may be the same memory as the base. Keep that order
    // when changing this loop.
    for (int x = 0; x < job.nWidth; ++x) {
      const T c = coverage[x];
      const T s = weight ? weight[x] : T{0};
      const Sum t = static_cast<Sum>(c) + static_cast<Sum>(s);
      if (job.bMix && c == 0 && base && !P::Empty(t)) {
        // Nothing of the layer here: the base stays exactly as it was (dividing a product
        // again would round it away a step at a time, commit after commit).
        for (int ch = 0; ch < 3; ++ch) out[x * P::kPixel + ch] = base[x * P::kPixel + ch];
      } else if (job.bMix) {
        T* pixel = out + x * P::kPixel;
        for (int ch = 0; ch < 3; ++ch) {
          const int i = x * P::kPixel + ch;
          Sum sum;
          // Where neither layer nor base covers the pixel the colour becomes 0, which also keeps a
          // zero total out of the division.
          if (P::Empty(t)) {
            pixel[ch] = 0;
            continue;
          }
          if (has_mode && base_full) {
            sum = static_cast<Sum>(Product(c, blended[i])) + Product(s, base[i]);
          } else if (has_mode) {
            // k is the share of the coverage that lies over the base and takes the blended colour;
            // the rest, c − k, lies over nothing and keeps the layer's own colour. With c = 0.5
            // and base alpha 0.5 in over mode, k, c − k and s are all 0.25 and the total is 0.75,
            // so the three colours count a third each. This path reads base_alpha, so a mode with
            // a base coverage other than 1 needs that plane.
            const T k = Product(c, base_alpha[x]);
            sum = static_cast<Sum>(Product(static_cast<T>(c - k), layer[i])) + Product(k, blended[i]) +
                  Product(s, base[i]);
          } else {
            // A missing plane adds no colour, but its share stays in the total, so it acts as
            // black.
            sum = (base ? static_cast<Sum>(Product(s, base[i])) : Sum{0}) +
                  (layer ? static_cast<Sum>(Product(c, layer[i])) : Sum{0});
            if (!base && !layer) {
              pixel[ch] = 0;
              continue;
            }
          }
          pixel[ch] = P::Divide(t, sum);
        }
      }
      // Alpha is written independently of bMix, so a job can update the alpha plane and leave the
      // colours alone.
      if (job.bWriteOutputAlpha) out_alpha[x] = static_cast<T>(t);
    }
  }
}

}  // namespace

const std::array<TIECoverage8u, 32> BlendOp_Coverage8u = CoverageFamily<uint8_t>(std::make_index_sequence<32>());
const std::array<TIECoverage32f, 32> BlendOp_Coverage32f = CoverageFamily<float>(std::make_index_sequence<32>());

void BlendOp_Rows8u(const STIEBlendRowJob& job) { Rows<Bytes>(job); }
void BlendOp_Rows32f(const STIEBlendRowJob& job) { Rows<Floats>(job); }

// Hue is a fraction of a turn (red 0, green 1/3, blue 2/3), saturation is (high − low) / high, and
// luma is the weighted sum. For (1, 0.5, 0), d is 1 and k is 0.5, which gives hue 0.083,
// saturation 1 and luma 0.5925.
void BlendOp_RGBToHSY(float r, float g, float b, float& hue, float& saturation, float& luma) {
  const float high = std::max({r, g, b});
  const float low = std::min({r, g, b});
  luma = kRedWeight * r + kGreenWeight * g + kBlueWeight * b;
  const float d = high - low;
  if (d == 0.0f) {
    hue = saturation = 0.0f;
    return;
  }
  float k;
  // Ties are harmless: with red and green both highest, this branch and the green one both give k
  // = 1. Only this branch can go negative, when blue exceeds green, and the wrap below handles
  // that.
  if (r == high) k = (g - b) / d;
  else if (g == high) k = (b - r) / d + 2.0f;
  else k = (r - g) / d + 4.0f;
  hue = k / 6.0f;
  if (hue < 0.0f) hue += 1.0f;
  if (hue > 1.0f) hue -= 1.0f;
  saturation = d / high;
}

// Finds the ratios of the middle and smallest channel to the largest from hue and saturation, then
// scales all three to reach the luma. The hue is wrapped once only, so it must lie within a turn
// of the range 0 to 1.
void BlendOp_HSYToRGB(float hue, float saturation, float luma, float& r, float& g, float& b) {
  if (hue < 0.0f) hue += 1.0f;
  if (hue > 1.0f) hue -= 1.0f;
  if (saturation == 0.0f) {
    r = g = b = luma;
    return;
  }
  float t = 6.0f * hue;
  if (t == 6.0f) t = 0.0f;
  int n = 0;
  // Leaves t between −1 and 1 as the distance from the nearest primary, and n as that primary: 0
  // or 3 red, 1 green, 2 blue. Hue 0.75 starts at 4.5 and ends at n = 2, t = 0.5: blue is largest
  // and red, the next primary on, is in the middle.
  while (t >= 1.0f) {
    t -= 2.0f;
    ++n;
  }
  // The channels in the roles largest, middle and smallest, with their luma weights.
  float* channel[3];
  float weight[3];
  const auto roles = [&](float* largest, float wl, float* middle, float wm, float* smallest, float ws) {
    channel[0] = largest, channel[1] = middle, channel[2] = smallest;
    weight[0] = wl, weight[1] = wm, weight[2] = ws;
  };
  if (n == 0 || n == 3) {
    if (t > 0.0f) roles(&r, kRedWeight, &g, kGreenWeight, &b, kBlueWeight);
    else roles(&r, kRedWeight, &b, kBlueWeight, &g, kGreenWeight);
  } else if (n == 1) {
    if (t < 0.0f) roles(&g, kGreenWeight, &r, kRedWeight, &b, kBlueWeight);
    else roles(&g, kGreenWeight, &b, kBlueWeight, &r, kRedWeight);
  } else {
    if (t < 0.0f) roles(&b, kBlueWeight, &g, kGreenWeight, &r, kRedWeight);
    else roles(&b, kBlueWeight, &r, kRedWeight, &g, kGreenWeight);
  }
  // e is the smallest channel divided by the largest, the inverse of the saturation formula in
  // BlendOp_RGBToHSY.
  float e = 1.0f - saturation;
  // The middle channel's ratio runs from e at a primary to 1 halfway to the next: e = 0.2 and t =
  // 0.5 give 0.6. The lambda reads e by reference, so the second call below sees the corrected
  // value.
  const auto middle_ratio = [&] { return t > 0.0f ? (1.0f - t) * e + t : (1.0f + t) * e - t; };
  float middle = middle_ratio();
  float largest = luma / (weight[0] + weight[1] * middle + weight[2] * e);
  // The luma cannot be reached at this saturation, so the largest channel is pinned to 1 and e is
  // solved again, giving up saturation to keep the luma. Pure blue at luma 0.5 would need 0.5 /
  // 0.114 = 4.39; instead e becomes 0.386 / 0.886 = 0.436 and the weighted sum is 0.5 again. The
  // divisor cannot be 0, since weight[2] is positive.
  if (largest > 1.0f) {
    largest = 1.0f;
    const float at = std::fabs(t);
    e = (luma - weight[0] - at * weight[1]) / ((1.0f - at) * weight[1] + weight[2]);
    middle = middle_ratio();
  }
  *channel[0] = largest;
  *channel[1] = middle * largest;
  *channel[2] = e * largest;
  // A luma above 1 drives e past 1 in the step above, so the channels still need limiting.
  for (float* value : {&r, &g, &b}) *value = std::clamp(*value, 0.0f, 1.0f);
}

void BlendOp_Hue8u(uint8_t* out, const uint8_t* base, const uint8_t* layer) {
  WholePixel8u(TIEBlend_Hue, out, base, layer);
}
void BlendOp_Saturation8u(uint8_t* out, const uint8_t* base, const uint8_t* layer) {
  WholePixel8u(TIEBlend_Saturation, out, base, layer);
}
void BlendOp_Color8u(uint8_t* out, const uint8_t* base, const uint8_t* layer) {
  WholePixel8u(TIEBlend_Color, out, base, layer);
}
void BlendOp_Luminosity8u(uint8_t* out, const uint8_t* base, const uint8_t* layer) {
  WholePixel8u(TIEBlend_Luminosity, out, base, layer);
}

// Each use defines one float function that writes three channels and leaves the fourth float of
// the pixel untouched.
#define KELVO_BLEND_SEPARABLE(name, mode) \
  void BlendOp_##name##32f(float* out, const float* base, const float* layer) { PerChannel(mode, out, base, layer); }
KELVO_BLEND_SEPARABLE(ColorBurn, TIEBlend_ColorBurn)
KELVO_BLEND_SEPARABLE(LinearBurn, TIEBlend_LinearBurn)
KELVO_BLEND_SEPARABLE(ColorDodge, TIEBlend_ColorDodge)
KELVO_BLEND_SEPARABLE(LinearDodge, TIEBlend_LinearDodge)
KELVO_BLEND_SEPARABLE(Overlay, TIEBlend_Overlay)
KELVO_BLEND_SEPARABLE(SoftLight, TIEBlend_SoftLight)
KELVO_BLEND_SEPARABLE(HardLight, TIEBlend_HardLight)
KELVO_BLEND_SEPARABLE(LinearLight, TIEBlend_LinearLight)
KELVO_BLEND_SEPARABLE(PinLight, TIEBlend_PinLight)
#undef KELVO_BLEND_SEPARABLE

void BlendOp_Hue32f(float* out, const float* base, const float* layer) { WholePixel(TIEBlend_Hue, out, base, layer); }
void BlendOp_Saturation32f(float* out, const float* base, const float* layer) {
  WholePixel(TIEBlend_Saturation, out, base, layer);
}
void BlendOp_Color32f(float* out, const float* base, const float* layer) {
  WholePixel(TIEBlend_Color, out, base, layer);
}
void BlendOp_Luminosity32f(float* out, const float* base, const float* layer) {
  WholePixel(TIEBlend_Luminosity, out, base, layer);
}
void BlendOp_VividLight32f(float* out, const float* base, const float* layer) {
  *out = TIEBlendChannel(TIEBlend_VividLight, *base, *layer);
}

void TIEBlendPixel32f(ETIEImageBlendMode mode, float* out, const float* base, const float* layer) {
  // Relies on the four whole-pixel modes being consecutive in the enum. Any other value goes to
  // TIEBlendChannel, whereas the byte version checks the range itself.
  if (mode >= TIEBlend_Hue && mode <= TIEBlend_Luminosity) WholePixel(mode, out, base, layer);
  else PerChannel(mode, out, base, layer);
}

void TIEBlendPixel8u(ETIEImageBlendMode mode, uint8_t* out, const uint8_t* base, const uint8_t* layer) {
  if (mode >= TIEBlend_Hue && mode <= TIEBlend_Luminosity) {
    WholePixel8u(mode, out, base, layer);
  } else if (mode >= TIEBlend_Darken && mode <= TIEBlend_Negation) {
    // Without memory for the tables the engine cannot blend, as it cannot start without the others.
    if (!STIELookupTables::BuildBlendTables()) std::abort();
    // Tables are stored from mode value 1 upwards, so a new mode has to keep enum and table order
    // in step. The base picks the row and the layer the column; swapping them would change the
    // modes that are not symmetric.
    const STIEByteTable& table = TIELookupTables.BlendTables[mode - 1];
    for (int c = 0; c < 3; ++c) out[c] = table[base[c]][layer[c]];
  } else {
    // A mode outside both ranges shows the layer's colour unchanged.
    std::copy(layer, layer + 3, out);
  }
}
