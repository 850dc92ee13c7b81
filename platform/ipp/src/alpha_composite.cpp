// SPDX-License-Identifier: GPL-3.0-or-later
// Porter-Duff compositing of two regions with constant or per-pixel alphas, in integers:
// each result is the exactly rounded weighted sum, so full-scale alphas reproduce their
// source and a zero weight removes it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/ipp/ippi_alpha.h"
#include "platform/ipp/src/alpha_rows.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

// Sums wide enough for the weighted samples of a type.
template <typename T>
using Sum = std::conditional_t<sizeof(T) == 1, uint32_t, uint64_t>;

// One alpha type's arithmetic, fixed at compile time so that the divisions are by constants.
template <typename T, int Type>
struct Operator {
  using S = Sum<T>;
  // Largest sample value, standing for an alpha of 1. All arithmetic here is in units of it: 255
  // for 8-bit samples, 65535 for 16-bit ones.
  static constexpr S kFull = std::numeric_limits<T>::max();
  // Relies on the order of the enumerators: every premultiplied type must lie at or above
  // ippAlphaOverPremul and every plain one below it.
  static constexpr bool kPremultiplied = Type >= ippAlphaOverPremul;
  // Plain weights are a factor times an alpha, two full-scale units multiplied, so they are
  // divided by kFull squared; premultiplied weights are the bare factor. The largest sum, two
  // products of three full-scale values, is about 33 million for 8 bits and fits Sum<T>; for 16
  // bits it needs the 64-bit type.
  static constexpr S kDivisor = kPremultiplied ? kFull : kFull * kFull;

  // The Porter-Duff factors of A and B in full-scale units.
  static void Factors(S alpha_a, S alpha_b, S& fa, S& fb) {
    // Folds a premultiplied type onto its plain counterpart, which only works while the two groups
    // of six enumerators keep the same order, six apart.
    constexpr int kOp = Type % 6;
    // A is scaled by B's alpha for In and ATop, by its complement for Out and Xor, and kept whole
    // for Over and Plus.
    fa = kOp == ippAlphaIn || kOp == ippAlphaATop ? alpha_b : kOp == ippAlphaOut || kOp == ippAlphaXor ? kFull - alpha_b : kFull;
    // In and Out drop B entirely, Plus keeps it whole, and Over, ATop and Xor let it show where A
    // does not cover.
    fb = kOp == ippAlphaIn || kOp == ippAlphaOut ? 0 : kOp == ippAlphaPlus ? kFull : kFull - alpha_a;
  }
  // The weights of A's and B's samples.
  static void Weights(S alpha_a, S alpha_b, S& wa, S& wb) {
    S fa = 0, fb = 0;
    Factors(alpha_a, alpha_b, fa, fb);
    // Premultiplied samples already contain their alpha, so multiplying by it again here would
    // darken them.
    wa = kPremultiplied ? fa : fa * alpha_a;
    wb = kPremultiplied ? fb : fb * alpha_b;
  }
  // Adding half the divisor before the division rounds to nearest. Example, 8-bit Over with alphas
  // 128 and 255 and samples 200 and 100: the weights are 255 × 128 = 32640 and 127 × 255 = 32385,
  // the sum is 9766500, and (9766500 + 32512) / 65025 gives 150. The result is not divided by the
  // resulting alpha, so colours come out weighted by coverage even for the plain types.
  static T Blend(S wa, S wb, S a, S b) {
    const S value = (wa * a + wb * b + kDivisor / 2) / kDivisor;
    // The limit must be applied before narrowing: under Plus two samples can add up to 400, which
    // a cast to 8 bits would turn into 144 instead of 255.
    return static_cast<T>(value < kFull ? value : kFull);
  }
  // The resulting alpha, Fa a + Fb b.
  static T Alpha(S alpha_a, S alpha_b) {
    S fa = 0, fb = 0;
    Factors(alpha_a, alpha_b, fa, fb);
    // Alphas are never premultiplied, so they take the bare factors and a single kFull as divisor
    // for both groups of types.
    const S value = (fa * alpha_a + fb * alpha_b + kFull / 2) / kFull;
    return static_cast<T>(value < kFull ? value : kFull);
  }
};

// Steps and row_bytes are both in bytes. The size is tested first, so row_bytes is positive by the
// time the steps are compared and a zero or negative step is refused by the same test.
IppStatus CheckRegion(IppiSize size, int64_t row_bytes, std::initializer_list<int> steps) {
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  for (const int step : steps) {
    if (step < row_bytes) return ippStsStepErr;
  }
  return ippStsNoErr;
}

// Guards the row tables, which are indexed by type without a check of their own; the range must
// match the table length in Rows.
bool KnownType(int type) { return type >= ippAlphaOver && type <= ippAlphaPlusPremul; }

// Runs row(y) for every row, on several threads when the region is large.
template <typename RowFunction>
void ForRows(IppiSize size, int64_t samples_per_row, const RowFunction& row) {
  // The product is 64 bits wide because samples_per_row is, so a large region does not overflow
  // it.
  const int workers = kp::ipp::Workers(samples_per_row * size.height, size.height);
#pragma omp parallel for schedule(static) if (workers > 1) num_threads(workers)
  // Rows may run in any order and at the same time, so row(y) must write nothing but its own
  // destination row and must not depend on another row's result.
  for (int y = 0; y < size.height; ++y) row(y);
}

// Blends one row with weights worked out once, since the alphas are the same for every pixel. The
// int products width * pixel cannot overflow, because the step check has already shown that a row
// fits in an int number of bytes.
template <typename T, int Type>
void ConstantRow(const T* a, const T* b, T* d, int width, int pixel, int channels, Sum<T> alpha_a, Sum<T> alpha_b) {
  using Op = Operator<T, Type>;
  Sum<T> wa = 0, wb = 0;
  Op::Weights(alpha_a, alpha_b, wa, wb);
  // With every channel taking part the row is one unbroken run of samples, and a fourth channel is
  // blended like the others.
  if (channels == pixel) {
    for (int i = 0; i < width * pixel; ++i) d[i] = Op::Blend(wa, wb, a[i], b[i]);
    return;
  }
  // Reached for AC4 (pixel 4, channels 3): d[x + 3] is skipped and keeps its value.
  for (int x = 0; x < width * pixel; x += pixel) {
    for (int c = 0; c < channels; ++c) d[x + c] = Op::Blend(wa, wb, a[x + c], b[x + c]);
  }
}

// Per-pixel alphas, four interleaved channels: every input of a pixel is read before its
// outputs are written, so a destination that is a source reads the old values.
template <typename T, int Type>
void InterleavedRow(const T* a, const T* b, T* d, int width) {
  using Op = Operator<T, Type>;
  for (int x = 0; x < 4 * width; x += 4) {
    const Sum<T> alpha_a = a[x + 3], alpha_b = b[x + 3];
    Sum<T> wa = 0, wb = 0;
    Op::Weights(alpha_a, alpha_b, wa, wb);
    const T out[4] = {Op::Blend(wa, wb, a[x], b[x]), Op::Blend(wa, wb, a[x + 1], b[x + 1]),
                      Op::Blend(wa, wb, a[x + 2], b[x + 2]), Op::Alpha(alpha_a, alpha_b)};
    for (int c = 0; c < 4; ++c) d[x + c] = out[c];
  }
}

// The same over four planes; a colour plane may be repeated, so each pixel is read whole first.
template <typename T, int Type>
void PlanarRow(const T* const* a, const T* const* b, T* const* d, int width) {
  using Op = Operator<T, Type>;
  for (int x = 0; x < width; ++x) {
    const Sum<T> alpha_a = a[3][x], alpha_b = b[3][x];
    Sum<T> wa = 0, wb = 0;
    Op::Weights(alpha_a, alpha_b, wa, wb);
    const T out[4] = {Op::Blend(wa, wb, a[0][x], b[0][x]), Op::Blend(wa, wb, a[1][x], b[1][x]),
                      Op::Blend(wa, wb, a[2][x], b[2][x]), Op::Alpha(alpha_a, alpha_b)};
    for (int c = 0; c < 4; ++c) d[c][x] = out[c];
  }
}

// The row functions of every alpha type, indexed by type.
template <typename T, template <typename, int> typename Row, size_t... Types>
constexpr auto RowTable(std::index_sequence<Types...>) {
  // Entry k is the function compiled for type k, as the sequence counts up from 0. The entries
  // share one pointer type, which std::array needs to deduce its element type.
  return std::array{Row<T, static_cast<int>(Types)>::Run...};
}

// A function template cannot be passed as a template argument, so this wrapper and the two below
// carry each row function's address in a class template that RowTable can instantiate for every
// type.
template <typename T, int Type>
struct ConstantRows {
  static constexpr auto Run = &ConstantRow<T, Type>;
};
template <typename T, int Type>
struct InterleavedRows {
  static constexpr auto Run = &InterleavedRow<T, Type>;
};
template <typename T, int Type>
struct PlanarRows {
  static constexpr auto Run = &PlanarRow<T, Type>;
};

template <typename T, template <typename, int> typename Row>
const auto& Rows() {
  // Built at compile time with static storage, so the returned reference stays valid and threads
  // can share the table.
  static constexpr auto table = RowTable<T, Row>(std::make_index_sequence<ippAlphaPlusPremul + 1>());
  return table;
}

// Constant alphas over `channels` of every `pixel` samples.
template <typename T>
IppStatus CompositeConstant(const T* a, int a_step, T alpha_a, const T* b, int b_step, T alpha_b, T* d, int d_step,
                            IppiSize size, int type, int pixel, int channels) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  if (!KnownType(type)) return ippStsBadArgErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * pixel * static_cast<int64_t>(sizeof(T));
  if (const IppStatus status = CheckRegion(size, row_bytes, {a_step, b_step, d_step}); status != ippStsNoErr) return status;
  // Chosen once per call, after the type check; the loops over pixels then contain no test of the
  // type.
  const auto row = Rows<T, ConstantRows>()[static_cast<size_t>(type)];
  ForRows(size, static_cast<int64_t>(size.width) * pixel, [&](int y) {
    row(Row(a, a_step, y), Row(b, b_step, y), Row(d, d_step, y), size.width, pixel, channels, alpha_a, alpha_b);
  });
  return ippStsNoErr;
}

template <typename T>
IppStatus CompositeInterleaved(const T* a, int a_step, const T* b, int b_step, T* d, int d_step, IppiSize size,
                               int type) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  if (!KnownType(type)) return ippStsBadArgErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * 4 * static_cast<int64_t>(sizeof(T));
  if (const IppStatus status = CheckRegion(size, row_bytes, {a_step, b_step, d_step}); status != ippStsNoErr) return status;
  // 8-bit pixels go through AlphaCompRow8, which takes the type at run time; 16-bit pixels use the
  // table.
  if constexpr (sizeof(T) == 1) {
    ForRows(size, static_cast<int64_t>(size.width) * 4, [&](int y) {
      kp::ipp::AlphaCompRow8(Row(a, a_step, y), Row(b, b_step, y), Row(d, d_step, y), size.width, type);
    });
  } else {
    const auto row = Rows<T, InterleavedRows>()[static_cast<size_t>(type)];
    ForRows(size, static_cast<int64_t>(size.width) * 4,
            [&](int y) { row(Row(a, a_step, y), Row(b, b_step, y), Row(d, d_step, y), size.width); });
  }
  return ippStsNoErr;
}

template <typename T>
IppStatus CompositePlanes(const T* const a[4], int a_step, const T* const b[4], int b_step, T* const d[4], int d_step,
                          IppiSize size, int type) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  // The pointer arrays are tested before their entries are read, and all twelve planes must be
  // present, the alpha planes included.
  for (int c = 0; c < 4; ++c) {
    if (!a[c] || !b[c] || !d[c]) return ippStsNullPtrErr;
  }
  if (!KnownType(type)) return ippStsBadArgErr;
  // Each plane holds one sample per pixel, so a step has to cover only width samples, while
  // ForRows is given four per pixel as the amount of work.
  const int64_t row_bytes = static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T));
  if (const IppStatus status = CheckRegion(size, row_bytes, {a_step, b_step, d_step}); status != ippStsNoErr) return status;
  const auto row = Rows<T, PlanarRows>()[static_cast<size_t>(type)];
  ForRows(size, static_cast<int64_t>(size.width) * 4, [&](int y) {
    // Local to the row function, so each thread has its own set of plane pointers.
    const T* in_a[4];
    const T* in_b[4];
    T* out[4];
    for (int c = 0; c < 4; ++c) in_a[c] = Row(a[c], a_step, y), in_b[c] = Row(b[c], b_step, y), out[c] = Row(d[c], d_step, y);
    row(in_a, in_b, out, size.width);
  });
  return ippStsNoErr;
}

}  // namespace

// Composites the pixels from begin up to width, so a caller can finish a row it has partly done:
// begin 8 and width 10 skip 32 samples and handle 2 pixels. The type is not checked here and must
// already have passed KnownType.
void kp::ipp::AlphaCompRow8Scalar(const uint8_t* a, const uint8_t* b, uint8_t* d, int begin, int width, int type) {
  const int offset = 4 * begin;
  Rows<uint8_t, InterleavedRows>()[static_cast<size_t>(type)](a + offset, b + offset, d + offset, width - begin);
}

// pixel is the distance between pixels in samples and channels the number blended; they differ
// only for AC4R.
#define KELVO_IPP_ALPHA_CONSTANT(type, suffix, layout, pixel, channels)                                         \
  IppStatus ippiAlphaCompC_##suffix##_##layout(const type* pSrc1, int src1Step, type alpha1, const type* pSrc2, \
                                               int src2Step, type alpha2, type* pDst, int dstStep,              \
                                               IppiSize roiSize, IppiAlphaType alphaType) {                     \
    return CompositeConstant(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize,         \
                             alphaType, pixel, channels);                                                       \
  }
#define KELVO_IPP_ALPHA_DEFINITIONS(type, suffix)                                                               \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C1R, 1, 1)                                                             \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C3R, 3, 3)                                                             \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C4R, 4, 4)                                                             \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, AC4R, 4, 3)                                                            \
  IppStatus ippiAlphaComp_##suffix##_AC4R(const type* pSrc1, int src1Step, const type* pSrc2, int src2Step,    \
                                          type* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType) { \
    return CompositeInterleaved(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, alphaType);          \
  }                                                                                                             \
  IppStatus ippiAlphaComp_##suffix##_AP4R(const type* const pSrc1[4], int src1Step, const type* const pSrc2[4], \
                                          int src2Step, type* const pDst[4], int dstStep, IppiSize roiSize,     \
                                          IppiAlphaType alphaType) {                                            \
    return CompositePlanes(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, alphaType);               \
  }
// Sample types must be unsigned integers of at most 16 bits: the arithmetic takes the type's
// maximum as full scale, and products of three wider samples would not fit Sum<T>.
KELVO_IPP_ALPHA_DEFINITIONS(Ipp8u, 8u)
KELVO_IPP_ALPHA_DEFINITIONS(Ipp16u, 16u)
