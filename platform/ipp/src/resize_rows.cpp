// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the scalar forms and the
// dispatching entry points.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/ipp/src/resize_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/ipp/src/resize_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kp::ipp {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <typename T>
void SumRowsVector(const T* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high, int32_t* out) {
  const hn::ScalableTag<int32_t> d32;
  const hn::Rebind<T, decltype(d32)> dt;
  const int lanes = static_cast<int>(hn::Lanes(d32));
  const auto rounding = hn::Set(d32, shift > 0 ? 1 << (shift - 1) : 0);
  const auto zero = hn::Zero(d32);
  const auto limit = hn::Set(d32, high);
  int x = 0;
  for (; x + lanes <= length; x += lanes) {
    auto sum = rounding;
    for (int t = 0; t < taps; ++t) {
      const auto samples = hn::PromoteTo(d32, hn::LoadU(dt, rows[t] + x));
      sum = hn::Add(sum, hn::Mul(samples, hn::Set(d32, weights[t])));
    }
    hn::StoreU(hn::Min(hn::Max(hn::ShiftRightSame(sum, shift), zero), limit), d32, out + x);
  }
  if constexpr (sizeof(T) == 1) {
    SumRows8Scalar(rows, weights, taps, x, length, shift, high, out);
  } else {
    SumRows16Scalar(rows, weights, taps, x, length, shift, high, out);
  }
}

void SumRows8Target(const uint8_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high,
                    int32_t* out) {
  SumRowsVector(rows, weights, taps, length, shift, high, out);
}

void SumRows16Target(const uint16_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high,
                     int32_t* out) {
  SumRowsVector(rows, weights, taps, length, shift, high, out);
}

}  // namespace HWY_NAMESPACE
}  // namespace kp::ipp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <algorithm>

namespace kp::ipp {

namespace {

template <typename T>
void SumRowsScalar(const T* const* rows, const int32_t* weights, int taps, int begin, int length, int shift,
                   int32_t high, int32_t* out) {
  const int32_t rounding = shift > 0 ? 1 << (shift - 1) : 0;
  for (int x = begin; x < length; ++x) {
    int32_t sum = rounding;
    for (int t = 0; t < taps; ++t) sum += static_cast<int32_t>(rows[t][x]) * weights[t];
    out[x] = std::clamp(sum >> shift, 0, high);
  }
}

}  // namespace

void SumRows8Scalar(const uint8_t* const* rows, const int32_t* weights, int taps, int begin, int length, int shift, int32_t high,
                    int32_t* out) {
  SumRowsScalar(rows, weights, taps, begin, length, shift, high, out);
}

void SumRows16Scalar(const uint16_t* const* rows, const int32_t* weights, int taps, int begin, int length, int shift, int32_t high,
                     int32_t* out) {
  SumRowsScalar(rows, weights, taps, begin, length, shift, high, out);
}

HWY_EXPORT(SumRows8Target);
HWY_EXPORT(SumRows16Target);

void SumRows8(const uint8_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high, int32_t* out) {
  HWY_DYNAMIC_DISPATCH(SumRows8Target)(rows, weights, taps, length, shift, high, out);
}

void SumRows16(const uint16_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high, int32_t* out) {
  HWY_DYNAMIC_DISPATCH(SumRows16Target)(rows, weights, taps, length, shift, high, out);
}

}  // namespace kp::ipp
#endif
