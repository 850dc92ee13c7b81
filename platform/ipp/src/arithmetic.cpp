// SPDX-License-Identifier: GPL-3.0-or-later
// Per-pixel sums, differences and products of image regions, in place.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/ipp/ippi_arithmetic.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

// Integers saturate to their range; floats are kept as computed.
template <typename T>
T Fit(double value) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);
  } else {
    return static_cast<T>(std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<T>::max())));
  }
}

// target = op(target, operand) over `channels` samples per pixel; the operand comes from the
// source row, or from the per-channel constants when `source_step` is 0.
template <typename T, typename Op>
IppStatus Apply(const T* source, int source_step, T* target, int target_step, IppiSize size, int channels,
                int scale, Op op) {
  if (!source || !target) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row = static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(T));
  if (target_step < row || (source_step != 0 && source_step < row)) return ippStsStepErr;
  if (scale != 0) return ippStsBadArgErr;
  for (int y = 0; y < size.height; ++y) {
    const T* in = source_step ? Row(source, source_step, y) : source;
    T* out = Row(target, target_step, y);
    for (int i = 0; i < size.width * channels; ++i) {
      const T operand = source_step ? in[i] : in[i % channels];
      if constexpr (std::is_floating_point_v<T>) out[i] = op(out[i], operand);
      else out[i] = Fit<T>(op(static_cast<double>(out[i]), static_cast<double>(operand)));
    }
  }
  return ippStsNoErr;
}

constexpr auto kAdd = [](auto a, auto b) { return a + b; };
constexpr auto kSubtract = [](auto a, auto b) { return a - b; };
constexpr auto kMultiply = [](auto a, auto b) { return a * b; };

}  // namespace

#define KELVO_IPP_IMAGE_OP(name, op, type, suffix, layout, channels)                                         \
  IppStatus ippi##name##_##suffix##_##layout##IRSfs(const type* pSrc, int srcStep, type* pSrcDst,             \
                                                    int srcDstStep, IppiSize roiSize, int scaleFactor) {      \
    if (srcStep == 0) return ippStsStepErr;                                                                  \
    return Apply(pSrc, srcStep, pSrcDst, srcDstStep, roiSize, channels, scaleFactor, op);                    \
  }
#define KELVO_IPP_CONSTANT_OP_C1(name, op, type, suffix)                                                     \
  IppStatus ippi##name##_##suffix##_C1IRSfs(type value, type* pSrcDst, int srcDstStep, IppiSize roiSize,     \
                                            int scaleFactor) {                                               \
    return Apply(&value, 0, pSrcDst, srcDstStep, roiSize, 1, scaleFactor, op);                               \
  }
#define KELVO_IPP_CONSTANT_OP_C3(name, op, type, suffix)                                                     \
  IppStatus ippi##name##_##suffix##_C3IRSfs(const type value[3], type* pSrcDst, int srcDstStep,              \
                                            IppiSize roiSize, int scaleFactor) {                             \
    return Apply(value, 0, pSrcDst, srcDstStep, roiSize, 3, scaleFactor, op);                                \
  }
#define KELVO_IPP_INTEGER_OPS(type, suffix)                        \
  KELVO_IPP_IMAGE_OP(Add, kAdd, type, suffix, C1, 1)               \
  KELVO_IPP_IMAGE_OP(Add, kAdd, type, suffix, C3, 3)               \
  KELVO_IPP_IMAGE_OP(Sub, kSubtract, type, suffix, C1, 1)          \
  KELVO_IPP_IMAGE_OP(Sub, kSubtract, type, suffix, C3, 3)          \
  KELVO_IPP_CONSTANT_OP_C1(AddC, kAdd, type, suffix)               \
  KELVO_IPP_CONSTANT_OP_C1(SubC, kSubtract, type, suffix)          \
  KELVO_IPP_CONSTANT_OP_C1(MulC, kMultiply, type, suffix)          \
  KELVO_IPP_CONSTANT_OP_C3(AddC, kAdd, type, suffix)               \
  KELVO_IPP_CONSTANT_OP_C3(SubC, kSubtract, type, suffix)          \
  KELVO_IPP_CONSTANT_OP_C3(MulC, kMultiply, type, suffix)
KELVO_IPP_INTEGER_OPS(Ipp8u, 8u)
KELVO_IPP_INTEGER_OPS(Ipp16u, 16u)

#define KELVO_IPP_FLOAT_IMAGE_OP(name, op, layout, channels)                                                 \
  IppStatus ippi##name##_32f_##layout##IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,  \
                                          IppiSize roiSize) {                                                \
    if (srcStep == 0) return ippStsStepErr;                                                                  \
    return Apply(pSrc, srcStep, pSrcDst, srcDstStep, roiSize, channels, 0, op);                              \
  }
KELVO_IPP_FLOAT_IMAGE_OP(Add, kAdd, C1, 1)
KELVO_IPP_FLOAT_IMAGE_OP(Add, kAdd, C4, 4)
KELVO_IPP_FLOAT_IMAGE_OP(Sub, kSubtract, C1, 1)
KELVO_IPP_FLOAT_IMAGE_OP(Sub, kSubtract, C4, 4)
KELVO_IPP_FLOAT_IMAGE_OP(Mul, kMultiply, C1, 1)

#define KELVO_IPP_FLOAT_CONSTANT_OPS(name, op)                                                               \
  IppStatus ippi##name##_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) {         \
    return Apply(&value, 0, pSrcDst, srcDstStep, roiSize, 1, 0, op);                                         \
  }                                                                                                          \
  IppStatus ippi##name##_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize) { \
    return Apply(value, 0, pSrcDst, srcDstStep, roiSize, 4, 0, op);                                          \
  }
KELVO_IPP_FLOAT_CONSTANT_OPS(AddC, kAdd)
KELVO_IPP_FLOAT_CONSTANT_OPS(SubC, kSubtract)
KELVO_IPP_FLOAT_CONSTANT_OPS(MulC, kMultiply)
