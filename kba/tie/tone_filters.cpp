// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/tone_filters.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/ipp/ippi_colour_models.h"
#include "platform/ipp/ippi_sample_ops.h"

// ---- CTIEFilter_LUTBase ----

CTIEFilter_LUTBase::CTIEFilter_LUTBase(STIEManagers managers, ITIETiled* source, int32_t parameter)
    : CTIEFilterSimpleBase(managers, source), parameter_(parameter) {
  CreateStorage();
}

// Has to run before Apply: working_type_ decides whether the table holds 257 or 65537 entries, and
// Apply refuses a tile whose type needs the other size.
HRESULT CTIEFilter_LUTBase::Prepare() {
  switch (TIEBytesPerChannel(working_type_)) {
    case 1: return BuildTable8();
    case 2: return BuildTable16();
    default: return E_INVALIDARG;
  }
}

HRESULT CTIEFilter_LUTBase::BuildTable8() { return BuildTable(255); }

HRESULT CTIEFilter_LUTBase::BuildTable16() { return BuildTable(65535); }

// Levels i = i for i up to maximum + 1 (the last bounds the last interval and is never looked
// up); value i is the transfer of i / maximum, truncated and clamped to 0 .. maximum.
HRESULT CTIEFilter_LUTBase::BuildTable(int32_t maximum) {
  // 255 gives 257 entries and 65535 gives 65537, the two counts that Apply tests for.
  const int32_t count = maximum + 2;
  try {
    levels_.resize(static_cast<size_t>(count));
    values_.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (int32_t i = 0; i < count; ++i) {
    levels_[i] = i;
    const float value = Transfer(static_cast<float>(i) / static_cast<float>(maximum), static_cast<float>(maximum));
    // NaN is caught first because std::clamp would pass it through and casting it to an integer is
    // undefined. The clamp also brings back the extra last entry, whose t is just above 1.
    const float bounded = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, static_cast<float>(maximum));
    values_[i] = static_cast<int32_t>(bounded);
  }
  // Set only after both arrays are filled, so until a first build succeeds the count stays 0 and
  // Apply returns E_FAIL.
  levels_count_ = count;
  return S_OK;
}

HRESULT CTIEFilter_LUTBase::Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) {
  if (levels_count_ == 0) return E_FAIL;
  // The width counts samples, not pixels: the lookup is single-channel, so a 64 pixel wide BGR row
  // is passed as 192 samples and every channel goes through the same table.
  const IppiSize region{source.nWidth * TIEChannels(source.eType), source.nHeight};
  switch (source.eType) {
    case TIEImageBufferType_Gray8:
    case TIEImageBufferType_BGR8:
      if (levels_count_ != 257) return E_FAIL;
      ippiLUT_8u_C1R(static_cast<const Ipp8u*>(source.pData), source.nStride, static_cast<Ipp8u*>(destination.pData),
                     destination.nStride, region, values_.data(), levels_.data(), levels_count_);
      return S_OK;
    case TIEImageBufferType_Gray16:
    case TIEImageBufferType_BGR16:
      if (levels_count_ != 65537) return E_FAIL;
      ippiLUT_16u_C1R(static_cast<const Ipp16u*>(source.pData), source.nStride,
                      static_cast<Ipp16u*>(destination.pData), destination.nStride, region, values_.data(),
                      levels_.data(), levels_count_);
      return S_OK;
    default:
      return E_FAIL;
  }
}

// ---- Brightness, contrast, gamma ----

CTIEFilter_Brightness::CTIEFilter_Brightness(STIEManagers managers, ITIETiled* source, int32_t parameter)
    : CTIEFilter_LUTBase(managers, source, parameter) {}

// The added 0.5 turns BuildTable's truncation into rounding. With parameter 50, level 101 of 255
// has t = 0.396, y = 0.698 and a result of 178.5, stored as 178; with -50, level 100 gives 50.5,
// stored as 50.
float CTIEFilter_Brightness::Transfer(float t, float maximum) const {
  const float b = static_cast<float>(parameter_) / 100.0f;
  const float y = b < 0.0f ? (b + 1.0f) * t : (1.0f - t) * b + t;
  return y * maximum + 0.5f;
}

CTIEFilter_Contrast::CTIEFilter_Contrast(STIEManagers managers, ITIETiled* source, int32_t parameter)
    : CTIEFilter_LUTBase(managers, source, parameter) {}

// Bends the lower half with a power and mirrors it for the upper half, so 0, the middle and 1 stay
// put for parameters above -100. Parameter 50 gives the exponent 2: t = 0.25 becomes 0.125 and t =
// 0.75 becomes 0.875.
float CTIEFilter_Contrast::Transfer(float t, float maximum) const {
  const float b = static_cast<float>(parameter_) / 100.0f;
  // The extra table entry has t above 1, which makes 1 - t negative; a negative base with a
  // fractional exponent would give NaN.
  const float x = std::max(t <= 0.5f ? t : 1.0f - t, 0.0f);
  // At -100 the exponent is 0, so the power is 1 and y is 0.5 for every t. At 100 the formula
  // would divide by zero, so 127 stands in.
  const double e = b < 0.0f ? b + 1.0 : b == 1.0f ? 127.0 : 1.0 / (1.0 - b);
  const double y = std::pow(2.0 * x, e) * 0.5;
  const double r = t <= 0.5f ? y : 1.0 - y;
  return static_cast<float>(r * maximum + 0.5);
}

CTIEFilter_Gamma::CTIEFilter_Gamma(STIEManagers managers, ITIETiled* source, int32_t parameter)
    : CTIEFilter_LUTBase(managers, source, parameter) {}

// Parameter 50 gives the exponent 1 / 5.5: t = 0.25 rises to about 0.777, or 198 of 255. No half
// is added here, so the table value is truncated, not rounded.
float CTIEFilter_Gamma::Transfer(float t, float maximum) const {
  const float p = static_cast<float>(parameter_);
  const float g = p > 0.0f ? 1.0f / (1.0f + 9.0f * p / 100.0f) : 1.0f + 9.0f * -p / 100.0f;
  if (t <= 0.0f) return 0.0f;
  return std::exp(g * std::log(t)) * maximum;
}

// ---- CTIEFilter_ColorTwistBase ----

CTIEFilter_ColorTwistBase::CTIEFilter_ColorTwistBase(STIEManagers managers, ITIETiled* source, int32_t parameter)
    : CTIEFilterSimpleBase(managers, source), parameter_(parameter) {
  CreateStorage();
}

// Prepare must have filled matrix_, which starts as all zeros. The region is in pixels here, since
// the three-channel calls read a pixel's channels together.
HRESULT CTIEFilter_ColorTwistBase::Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) {
  const IppiSize region{source.nWidth, source.nHeight};
  switch (source.eType) {
    case TIEImageBufferType_BGR8:
      ippiColorTwist32f_8u_C3R(static_cast<const Ipp8u*>(source.pData), source.nStride,
                               static_cast<Ipp8u*>(destination.pData), destination.nStride, region, matrix_);
      return S_OK;
    case TIEImageBufferType_BGR16:
      ippiColorTwist32f_16u_C3R(static_cast<const Ipp16u*>(source.pData), source.nStride,
                                static_cast<Ipp16u*>(destination.pData), destination.nStride, region, matrix_);
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

CTIEFilter_Saturation::CTIEFilter_Saturation(STIEManagers managers, ITIETiled* source, int32_t parameter)
    : CTIEFilter_ColorTwistBase(managers, source, parameter) {}

// Each row sums to 1 (1 + x minus twice x / 2), so grey pixels keep their value. Parameter 75
// gives x = 0.5, a diagonal of 1.5 and -0.25 elsewhere: (100, 100, 200) becomes (75, 75, 250).
HRESULT CTIEFilter_Saturation::BuildMatrix() {
  const float x = static_cast<float>(parameter_) / 150.0f;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) matrix_[r][c] = c == 3 ? 0.0f : r == c ? 1.0f + x : x * -0.5f;
  }
  return S_OK;
}
