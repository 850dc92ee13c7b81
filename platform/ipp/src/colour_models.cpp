// SPDX-License-Identifier: GPL-3.0-or-later
// RGB to and from HLS, RGB to HSV, channel reordering and the colour twist, pixel by pixel (the
// models in double precision, the twist in single precision as its matrix is given).
// The destination may be the source (the same region). Rows run in parallel.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ipp/ippi_colour_models.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;
using Triple = std::array<double, 3>;

template <typename T>
IppStatus Check(const T* source, int source_step, const T* target, int target_step, IppiSize size) {
  if (!source || !target) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row = static_cast<int64_t>(size.width) * 3 * static_cast<int64_t>(sizeof(T));
  if (source_step < row || target_step < row) return ippStsStepErr;
  return ippStsNoErr;
}

// Every pixel through `convert` (fractions 0..1 in, fractions 0..1 out).
template <typename T, typename Convert>
IppStatus Each(const T* source, int source_step, T* target, int target_step, IppiSize size, Convert convert) {
  const IppStatus status = Check(source, source_step, target, target_step, size);
  if (status != ippStsNoErr) return status;
  constexpr double kFull = std::numeric_limits<T>::max();
#pragma omp parallel for schedule(static) if (static_cast<int64_t>(size.width) * size.height >= 65536)
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(source, source_step, y);
    T* out = Row(target, target_step, y);
    for (int x = 0; x < size.width; ++x) {
      const Triple result = convert(Triple{in[3 * x] / kFull, in[3 * x + 1] / kFull, in[3 * x + 2] / kFull});
      for (int c = 0; c < 3; ++c) out[3 * x + c] = static_cast<T>(std::lround(std::clamp(result[c], 0.0, 1.0) * kFull));
    }
  }
  return ippStsNoErr;
}

// The hue of a colour as a fraction of a turn, from its largest and smallest channel.
double Hue(const Triple& rgb, double largest, double spread) {
  const auto [r, g, b] = rgb;
  double h = r == largest ? (g - b) / spread : g == largest ? 2 + (b - r) / spread : 4 + (r - g) / spread;
  h /= 6;
  return h < 0 ? h + 1 : h;
}

Triple ToHls(const Triple& rgb) {
  const double largest = std::max({rgb[0], rgb[1], rgb[2]}), smallest = std::min({rgb[0], rgb[1], rgb[2]});
  const double l = (largest + smallest) / 2, spread = largest - smallest;
  if (spread == 0) return {0, l, 0};
  const double s = l <= 0.5 ? spread / (largest + smallest) : spread / (2 - largest - smallest);
  return {Hue(rgb, largest, spread), l, s};
}

Triple ToHsv(const Triple& rgb) {
  const double largest = std::max({rgb[0], rgb[1], rgb[2]}), smallest = std::min({rgb[0], rgb[1], rgb[2]});
  const double spread = largest - smallest;
  if (spread == 0) return {0, 0, largest};
  return {Hue(rgb, largest, spread), spread / largest, largest};
}

double Channel(double m1, double m2, double h) {
  h -= std::floor(h);
  if (h < 1.0 / 6) return m1 + (m2 - m1) * h * 6;
  if (h < 0.5) return m2;
  if (h < 2.0 / 3) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

Triple FromHls(const Triple& hls) {
  const auto [h, l, s] = hls;
  if (s == 0) return {l, l, l};
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
  return {Channel(m1, m2, h + 1.0 / 3), Channel(m1, m2, h), Channel(m1, m2, h - 1.0 / 3)};
}

template <typename T>
IppStatus Swap(const T* source, int source_step, T* target, int target_step, IppiSize size, const int* order) {
  const IppStatus status = Check(source, source_step, target, target_step, size);
  if (status != ippStsNoErr) return status;
  if (!order) return ippStsNullPtrErr;
  std::array<bool, 3> seen{};
  for (int c = 0; c < 3; ++c) {
    if (order[c] < 0 || order[c] > 2 || seen[order[c]]) return ippStsChannelOrderErr;
    seen[order[c]] = true;
  }
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(source, source_step, y);
    T* out = Row(target, target_step, y);
    for (int x = 0; x < size.width; ++x) {
      const std::array<T, 3> pixel = {in[3 * x], in[3 * x + 1], in[3 * x + 2]};
      for (int c = 0; c < 3; ++c) out[3 * x + c] = pixel[order[c]];
    }
  }
  return ippStsNoErr;
}

template <typename T>
IppStatus Twist(const T* source, int source_step, T* target, int target_step, IppiSize size, const Ipp32f m[3][4]) {
  if (!m) return ippStsNullPtrErr;
  const IppStatus status = Check(source, source_step, target, target_step, size);
  if (status != ippStsNoErr) return status;
  constexpr float kFull = std::numeric_limits<T>::max();
#pragma omp parallel for schedule(static) if (static_cast<int64_t>(size.width) * size.height >= 65536)
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(source, source_step, y);
    T* out = Row(target, target_step, y);
    for (int x = 0; x < size.width; ++x) {
      const float a = in[3 * x], b = in[3 * x + 1], c = in[3 * x + 2];
      for (int k = 0; k < 3; ++k) {
        const float v = m[k][0] * a + m[k][1] * b + m[k][2] * c + m[k][3];
        out[3 * x + k] = static_cast<T>(std::nearbyint(std::clamp(v, 0.0f, kFull)));
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

#define KELVO_IPP_COLOUR_MODELS(type, suffix)                                                                   \
  IppStatus ippiRGBToHLS_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst, int dstStep, IppiSize size) { \
    return Each(pSrc, srcStep, pDst, dstStep, size, ToHls);                                                     \
  }                                                                                                             \
  IppStatus ippiHLSToRGB_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst, int dstStep, IppiSize size) { \
    return Each(pSrc, srcStep, pDst, dstStep, size, FromHls);                                                   \
  }                                                                                                             \
  IppStatus ippiRGBToHSV_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst, int dstStep, IppiSize size) { \
    return Each(pSrc, srcStep, pDst, dstStep, size, ToHsv);                                                     \
  }                                                                                                             \
  IppStatus ippiSwapChannels_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst, int dstStep,            \
                                            IppiSize size, const int dstOrder[3]) {                             \
    return Swap(pSrc, srcStep, pDst, dstStep, size, dstOrder);                                                  \
  }                                                                                                             \
  IppStatus ippiColorTwist32f_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst, int dstStep,           \
                                             IppiSize size, const Ipp32f twist[3][4]) {                         \
    return Twist(pSrc, srcStep, pDst, dstStep, size, twist);                                                    \
  }
KELVO_IPP_COLOUR_MODELS(Ipp8u, 8u)
KELVO_IPP_COLOUR_MODELS(Ipp16u, 16u)
