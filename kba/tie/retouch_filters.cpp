// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/retouch_filters.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ipp/ippi_filter_pattern.h"
#include "platform/ipp/ippi_rank_filters.h"

namespace {

// How strongly (0 .. 255) the replacement covers one pixel; 0 leaves it.
struct RedEyeTest {
  bool colour_mode;
  int32_t threshold;  // T
  int32_t darkness;   // D
  int32_t target_b, target_g, target_r, target_luma;

  int32_t Opacity(int32_t b, int32_t g, int32_t r, int32_t luma) const {
    const int32_t t = threshold;
    if (colour_mode) {
      const int32_t d = target_luma - luma;  // the target moved to the pixel's luma
      const int32_t s = std::abs(b + d - target_b) + std::abs(g + d - target_g) + std::abs(r + d - target_r);
      if (s >= 2 * t) return 0;
      if (s < t) return 255;
      return std::max((2 * t - s) * 255 / t, 0);
    }
    const int32_t redness = r > g && r > b ? r - g : 0;
    if (redness <= t) return 0;
    if (redness > 2 * t) return 255;
    return (redness - t) * 255 / t;
  }
};

int32_t Luma(int32_t b, int32_t g, int32_t r) { return (19234 * g + 9798 * r + 3736 * b) >> 15; }

}  // namespace

// ---- CTIEFilter_RER ----

CTIEFilter_RER::CTIEFilter_RER(STIEManagers managers, ITIETiled* source, int32_t mode, int32_t target,
                               int32_t tolerance, int32_t strength)
    : CTIEFilterSimpleBase(managers, source), mode_(mode), target_(target), tolerance_(tolerance), strength_(strength) {
  output_type_ = working_type_ = TIEImageBufferType_BGR8;
  CreateStorage();
}

HRESULT CTIEFilter_RER::Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) {
  RedEyeTest test{mode_ != 0, 25, 160, 0, 0, 0, 0};
  if (test.colour_mode) {
    test.target_r = target_ & 0xFF;
    test.target_g = (target_ >> 8) & 0xFF;
    test.target_b = (target_ >> 16) & 0xFF;
    test.threshold = tolerance_ + 10;
    test.target_luma = Luma(test.target_b, test.target_g, test.target_r);
    test.darkness = (100 - strength_) * 235 / 100 + 20;
  }
  for (int y = 0; y < source.nHeight; ++y) {
    const uint8_t* in = static_cast<const uint8_t*>(source.pData) + ptrdiff_t{y} * source.nStride;
    uint8_t* out = static_cast<uint8_t*>(destination.pData) + ptrdiff_t{y} * destination.nStride;
    for (int x = 0; x < source.nWidth; ++x, in += 3, out += 3) {
      const int32_t b = in[0], g = in[1], r = in[2];
      const int32_t luma = Luma(b, g, r);
      const int32_t o = test.Opacity(b, g, r, luma);
      if (o <= 0) {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
        continue;
      }
      const int32_t v = test.darkness * luma / 255;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(o == 255 ? v : (o * v + (255 - o) * in[c]) / 255);
    }
  }
  return S_OK;
}

// ---- CTIEFilter_SmoothSharpen ----

CTIEFilter_SmoothSharpen::CTIEFilter_SmoothSharpen(STIEManagers managers, ITIETiled* source, int32_t radius)
    : CTIEFilterSimpleBase(managers, source), radius_(radius), window_(radius < 1 ? 1 : 2 * radius + 1) {
  const int32_t margin = radius < 1 ? 1 : radius;
  margin_left_ = margin_top_ = margin_right_ = margin_bottom_ = margin;
  if (radius < 1 && source_) {
    output_type_ = working_type_ = static_cast<TIEImageBufferType>((source_->GetBufferType() & 0xFF) | 0x800);
  }
  CreateStorage();
}

HRESULT CTIEFilter_SmoothSharpen::Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) {
  const int32_t m = margin_left_;
  const uint8_t* first = static_cast<const uint8_t*>(source.pData) + ptrdiff_t{m} * source.nStride +
                         ptrdiff_t{m} * TIEBytesPerPixel(source.eType);
  const IppiSize region{destination.nWidth, destination.nHeight};
  if (radius_ < 1) {
    const auto* in = reinterpret_cast<const Ipp8u*>(first);
    auto* out = static_cast<Ipp8u*>(destination.pData);
    switch (source.eType) {
      case TIEImageBufferType_Gray8: ippiFilterSharpen_8u_C1R(in, source.nStride, out, destination.nStride, region); return S_OK;
      case TIEImageBufferType_BGR8: ippiFilterSharpen_8u_C3R(in, source.nStride, out, destination.nStride, region); return S_OK;
      default: return E_INVALIDARG;
    }
  }
  const IppiSize mask{window_, window_};
  const IppiPoint anchor{m, m};
  const auto* in8 = reinterpret_cast<const Ipp8u*>(first);
  const auto* in16 = reinterpret_cast<const Ipp16u*>(first);
  auto* out8 = static_cast<Ipp8u*>(destination.pData);
  auto* out16 = static_cast<Ipp16u*>(destination.pData);
  const int s = source.nStride, d = destination.nStride;
  switch (source.eType) {
    case TIEImageBufferType_Gray8: ippiFilterMedian_8u_C1R(in8, s, out8, d, region, mask, anchor); return S_OK;
    case TIEImageBufferType_BGR8: ippiFilterMedian_8u_C3R(in8, s, out8, d, region, mask, anchor); return S_OK;
    case TIEImageBufferType_Gray16: ippiFilterMedian_16u_C1R(in16, s, out16, d, region, mask, anchor); return S_OK;
    case TIEImageBufferType_BGR16: ippiFilterMedian_16u_C3R(in16, s, out16, d, region, mask, anchor); return S_OK;
    default: return E_INVALIDARG;
  }
}
